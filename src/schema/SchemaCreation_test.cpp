// The schema created on each engine: its catalogue against the descriptions, the seed rows
// as stored, what the keys and indexes refuse, and a failed creation leaving nothing.
#include "schema/SchemaCreation.h"

#include <gtest/gtest.h>

#include "lib/SearchText.h"
#include "platform/db/Transaction.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"
#include "schema/TestCatalogue.h"
#include "testing/DbFixture.h"

namespace tallyra::schema {
namespace {

using tallyra::testing::EngineParam;
using tallyra::testing::TestDatabase;
using namespace schema::testing;

// The TEST_P cases on this fixture run once for each engine that the macro at the end of the file
// names; Conn() and Engine() then belong to that run.
class SchemaCreation : public tallyra::testing::DbTest {};

// Compares in both directions: each described table must be found as described, and the final
// count of tables reveals one that no description names.
TEST_P(SchemaCreation, CatalogueMatchesTheDescriptions) {
    CreateSchema(Conn());
    const Catalogue catalogue = ReadCatalogue(Conn());
    size_t expectedTables = 0, schemaIndexes = 0, uniqueIndexes = 0;
    for (const TableDef& t : Tables()) {
        if (!CreatedOn(t, Engine())) {
            // A table of the other engine must be absent, not merely ignored.
            EXPECT_FALSE(catalogue.count(LowerAscii(t.name))) << t.name;
            continue;
        }
        ++expectedTables;
        auto found = catalogue.find(LowerAscii(t.name));
        // Has to stop the test, because the next line reads through the iterator.
        ASSERT_NE(found, catalogue.end()) << t.name;
        EXPECT_EQ(found->second, Expected(t)) << t.name;
        for (const auto& [name, index] : found->second.indexes) {
            // Tuning indexes are left out, so one can be added without touching the totals below.
            // Of the two declared for Purchase_b, ix_Purchase_b_Item_id is skipped and
            // Purchase_b_Key_1 counts once in each total.
            if (StartsWithText(name, "ix_")) continue;
            ++schemaIndexes;
            uniqueIndexes += index.unique;
        }
    }
    EXPECT_EQ(catalogue.size(), expectedTables);
    // The three more on Postgres are the tables whose scope is the server only. The index totals
    // below are the same for both engines, so these three must bring no index that is counted
    // here.
    EXPECT_EQ(expectedTables, IsPostgres() ? 118u : 115u);
    EXPECT_EQ(schemaIndexes, 170u);
    EXPECT_EQ(uniqueIndexes, 22u);
}

// Both engines hold the same tables, columns, types, keys and indexes, but for the change
// logs the server alone keeps.
TEST(SchemaOnBothEngines, CataloguesAgree) {
    // This test needs both engines at once, so it is a plain TEST with databases of its own and is
    // skipped where no server is configured.
    if (!TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
    TestDatabase fileDb(EngineParam::Sqlite), serverDb(EngineParam::Postgres);
    auto file = fileDb.Connect();
    auto server = serverDb.Connect();
    CreateSchema(*file);
    CreateSchema(*server);
    Catalogue onFile = ReadCatalogue(*file), onServer = ReadCatalogue(*server);
    for (const TableDef& t : Tables()) {
        // Removes what the file engine is not meant to have, so that the rest can be compared one
        // to one.
        if (t.scope == EngineScope::ServerOnly) onServer.erase(LowerAscii(t.name));
    }
    // Equal sizes together with the loop below prove that the names agree both ways. The size has
    // to be checked first, because onServer[name] adds an empty entry for a name that is missing;
    // such an entry then fails the comparison.
    ASSERT_EQ(onFile.size(), onServer.size());
    for (const auto& [name, table] : onFile) EXPECT_EQ(table, onServer[name]) << name;
}

// Every seed row is stored as written, blanks, tabs and Arabic letters included, and the
// flags read back as flags.
TEST_P(SchemaCreation, SeedRowsAsStored) {
    CreateSchema(Conn());
    size_t total = 0;
    for (const TableDef& t : Tables()) {
        const auto blocks = SeedsOf(t.name);
        if (blocks.empty() || !CreatedOn(t, Engine())) continue;
        SCOPED_TRACE(t.name);
        // The columns of the first block serve for all blocks of the table, so blocks that seed
        // the same table must list the same columns in the same order.
        const auto& columns = blocks.front()->columns;
        std::string select = "SELECT ";
        for (size_t i = 0; i < columns.size(); ++i) select += (i ? ", " : "") + columns[i];
        // The first column alone must give a definite order, except in tables of more than four
        // columns whose second is Item_Id, where that column breaks ties. A seeded table with
        // repeated values in its first column and another layout would come back in an order the
        // database is free to choose.
        db::RecordSet rs = Conn().Query(select + " FROM " + t.name + " ORDER BY " + columns[0] +
                                        (columns.size() > 4 && columns[1] == "Item_Id" ? ", Item_Id" : ""));
        std::vector<std::vector<Variant>> expected;
        for (const SeedRows* s : blocks) expected.insert(expected.end(), s->rows.begin(), s->rows.end());
        // Matches the ORDER BY above by comparing the first two values as integers. It reads a[1]
        // in each row, so a seed row needs at least two values.
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            return std::make_pair(a[0].AsInt(), a[1].AsInt()) < std::make_pair(b[0].AsInt(), b[1].AsInt());
        });
        // Must stop the test on a difference, since the loop uses the row number of the result as
        // an index into expected.
        ASSERT_EQ(rs.RowCount(), expected.size());
        total += rs.RowCount();
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            for (int f = 0; f < rs.FieldCount(); ++f) {
                const Variant& want = expected[r][size_t(f)];
                const Variant& got = rs.Value(r, f);
                if (want.kind() == Variant::Kind::Text) {
                    EXPECT_EQ(got.AsString(), want.AsString()) << columns[size_t(f)];
                } else {
                    EXPECT_EQ(got.AsInt(), want.AsInt()) << columns[size_t(f)] << " row " << r;
                }
                // The column is used without a null check: a seed block may name only columns that
                // its table describes.
                const Column* c = t.FindColumn(columns[size_t(f)]);
                if (c->type.kind == SqlTypeKind::Bit) {
                    // The integer comparison above would pass for a plain number as well, so the
                    // type of the field is checked separately.
                    EXPECT_EQ(rs.Field(f).type, db::FieldType::Flag);
                }
            }
        }
    }
    // Guards against seeds that drop out unnoticed: a block whose table name matches no
    // description is not visited by the loop, and only this total shows it.
    EXPECT_EQ(total, 481u);
    // One list that allows adding and one that does not, so that a flag reading the same for all
    // rows is noticed.
    EXPECT_TRUE(Conn().Scalar("SELECT Can_Add FROM List_Names WHERE List_Id = 1").AsBool());
    EXPECT_FALSE(Conn().Scalar("SELECT Can_Add FROM List_Names WHERE List_Id = 6").AsBool());
    // The cash customer and the general vendor are added by the settings screen, not here.
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Customers").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Vendors").AsInt(), 0);
    // LUnit is likewise created empty.
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM LUnit").AsInt(), 0);
}

// What the keys, unique indexes and defaults accept and refuse.
TEST_P(SchemaCreation, KeysIndexesAndDefaults) {
    CreateSchema(Conn());
    auto& c = Conn();
    // Returns true when the database refuses the statement. An accepted one is committed, so its
    // row is there for the cases that follow.
    auto refused = [&c](const std::string& sql) {
        // Each statement in a unit of its own, so a refusal on the server spoils no later one.
        db::TransactionGuard unit(c);
        try {
            c.Execute(sql);
        } catch (const db::DbError&) {
            return true;
        }
        unit.Commit();
        return false;
    };
    // These two run outside the helper, so that a failure ends the test at once; the later cases
    // for barcodes and names need A1 and A2. Only four columns are given, which leaves the others
    // to their defaults.
    c.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('A1', 'صنف', 'Item one', 1)");
    c.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('A2', 'صنف ٢', 'Item two', 1)");
    db::RecordSet item = c.Query(
        "SELECT Use_date, Can_buy, Has_VAT, Country_Of_Origin_id, Qty_order FROM Items "
        "WHERE Item_id = 'A1'");
    // The defaults are not all alike: Use_date starts off, Can_buy and Has_VAT start on, the
    // country stays null rather than 0, and the quantity is 0.
    EXPECT_FALSE(item.Value(0, "Use_date").AsBool());
    EXPECT_TRUE(item.Value(0, "Can_buy").AsBool());
    EXPECT_TRUE(item.Value(0, "Has_VAT").AsBool());
    EXPECT_TRUE(item.Value(0, "Country_Of_Origin_id").IsNull());
    EXPECT_EQ(item.Value(0, "Qty_order").AsCurrency(), Currency(0));

    struct Case {
        const char* what;
        const char* sql;
        bool refused;
    };
    // The order matters, because many cases rest on a row accepted before them. Barcode 111 is
    // first stored for A1, and only then can it be refused for A2; ab1 has to be there before AB1
    // can clash with it. The two Purchase_a rows with number 7 are both accepted since they differ
    // in Trans_Type, which is part of the key. The value 40,000 lies above 32,767, the limit of a
    // 16-bit integer, so it fails on Postgres if one of those columns is narrowed to SMALLINT.
    const Case cases[] = {
        {"item names are unique",
         "INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('A3', 'x', 'Item one', 1)", true},
        {"a barcode", "INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A1', '111')", false},
        {"the barcode of another item", "INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A2', '111')", true},
        {"the same barcode twice", "INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A1', '111')", true},
        {"a barcode in other letter case", "INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A1', 'ab1')", false},
        {"is the same barcode", "INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A2', 'AB1')", true},
        {"item names are unique without case",
         "INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('A3', 'y', 'ITEM ONE', 1)", true},
        {"a group without a key takes 0", "INSERT INTO Table_02 (Name_a) VALUES ('أ')", false},
        {"but only once", "INSERT INTO Table_02 (Name_a) VALUES ('ب')", true},
        {"a null in a key column",
         "INSERT INTO Emp_Docs (Store_id, Trans_type, Trans_id, Doc_id) VALUES (1, 1, 1, NULL)", true},
        {"an employee without an id takes 0", "INSERT INTO Employees (Emp_Code) VALUES ('E1')", false},
        {"a second one is refused", "INSERT INTO Employees (Emp_Code) VALUES ('E2')", true},
        {"a setting per department and user", "INSERT INTO Settings (Setting_id, Setting_value) VALUES (1, '3.0.24')",
         false},
        {"the same id for a user", "INSERT INTO Settings (Setting_id, Setting_value, User_ID) VALUES (1, 'x', 5)",
         false},
        {"the shared one twice", "INSERT INTO Settings (Setting_id, Setting_value) VALUES (1, 'y')", true},
        {"a group and a user cannot share a name",
         "INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (1, 0, 'Admins')", false},
        {"", "INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (2, 1, 'Admins')", true},
        {"lacking-item requests take duplicates", "INSERT INTO Rec_Lack_item_A (Store_id, Trans_id) VALUES (1, 1)",
         false},
        {"", "INSERT INTO Rec_Lack_item_A (Store_id, Trans_id) VALUES (1, 1)", false},
        {"a purchase order and a lacking list share a number",
         "INSERT INTO Purchase_a (Store_id, Trans_Type, Trans_id) VALUES (1, 1, 7)", false},
        {"", "INSERT INTO Purchase_a (Store_id, Trans_Type, Trans_id) VALUES (1, 2, 7)", false},
        {"the largest country key fits", "INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (18099, 'x', 'y')", false},
        {"a return names invoice 40,000",
         "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Serial_id) VALUES (1, 6, 1, 20240101, "
         "40000)",
         false},
        {"and its line 40,000",
         "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
         "Serial_id, Return_id) VALUES (1, 6, 1, 1, 'A1', 20240101, 1, 1, 40000, 40000)",
         false},
    };
    // Goes on after a mismatch, so one run shows all failing cases; a case with an empty
    // description is known by its SQL. One wrong result can bring on others, as later cases use
    // the earlier rows.
    for (const Case& k : cases) EXPECT_EQ(refused(k.sql), k.refused) << k.what << ": " << k.sql;
    // The insert that left out Group_id was stored under the default 0, which is why the second
    // one clashed with it.
    EXPECT_EQ(c.Scalar("SELECT Group_id FROM Table_02").AsInt(), 0);
    // The insert for user 1 did not name Features, so this is the column's default.
    EXPECT_EQ(c.Scalar("SELECT Features FROM secUsers WHERE User_id = 1").AsInt(), 4095);
}

// A name search is a range of its folded index on both engines, so a large catalogue is
// searched without reading it whole.
TEST_P(SchemaCreation, NameSearchesUseTheirIndex) {
    CreateSchema(Conn());
    for (const char* column : {"Name_a", "Name_e"}) {
        SCOPED_TRACE(column);
        db::Params values;
        // Adds the search values to the parameters as it builds the condition, so both must go
        // into the same query.
        const std::string where = SearchPrefixCondition(Engine(), column, "مصطفى", values);
        std::string plan;
        if (IsPostgres()) {
            // On a table this small Postgres would choose to read it whole whatever indexes there
            // are. With that made unattractive, the plan shows whether the condition can use the
            // index at all.
            Conn().ExecuteDirect("SET enable_seqscan = off");
            db::RecordSet rs = Conn().Query("EXPLAIN SELECT Item_id FROM Items WHERE " + where, values);
            for (size_t r = 0; r < rs.RowCount(); ++r) plan += rs.Value(r, 0).AsString() + "\n";
        } else {
            db::RecordSet rs = Conn().Query("EXPLAIN QUERY PLAN SELECT Item_id FROM Items WHERE " + where, values);
            // SQLite puts the readable text of a plan step in the fourth column, Postgres in its
            // only one.
            for (size_t r = 0; r < rs.RowCount(); ++r) plan += rs.Value(r, 3).AsString() + "\n";
        }
        // For Name_a this looks for ix_items_name_a_search. Both sides are lowered because
        // Postgres folds unquoted names to lower case.
        EXPECT_NE(LowerAscii(plan).find(LowerAscii("ix_Items_" + std::string(column) + "_search")), std::string::npos)
            << plan;
    }
}

// The catalogue's version moves in the unit of every change to what the web shop offers,
// whoever writes the item, and stays for changes that offer nothing new; a change undone
// with its unit leaves it as it was.
TEST_P(SchemaCreation, TheCatalogueVersionMovesWithWhatTheShopOffers) {
    CreateSchema(Conn());
    // Reads 0 while the version row does not exist yet, so the first change counts as a move even
    // if it is what creates the row.
    auto version = [&] {
        return Conn()
            .Scalar("SELECT COALESCE((SELECT Version FROM Catalogue_Version WHERE Version_id = 1), 0)")
            .AsInt64();
    };
    const std::string insert =
        "INSERT INTO Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, Is_asm) VALUES ";
    // The cases form a sequence: A1 is hidden, shown again and moved from group 3 to 12, so it is
    // still on offer when it is deleted. Writing the flags with the values they already have must
    // not count, although the statement names those columns.
    struct Case {
        const char* write;
        std::string sql;
        bool moves;
    } cases[] = {
        {"an offered item added", insert + "('A1', 'a1', 'A1', 3, 1, 1, 0), ('A2', 'a2', 'A2', 3, 1, 1, 0)", true},
        {"its price changed", "UPDATE Items SET WebSitePrice = 5, Name_e = 'A one' WHERE Item_id = 'A1'", false},
        {"its flags written as they were", "UPDATE Items SET Visible_inWebPage = 1, Is_asm = 0 WHERE Item_id = 'A1'",
         false},
        {"hidden from the web", "UPDATE Items SET Visible_inWebPage = 0 WHERE Item_id = 'A1'", true},
        {"shown again", "UPDATE Items SET Visible_inWebPage = 1 WHERE Item_id = 'A1'", true},
        {"made a kit", "UPDATE Items SET Is_asm = 1 WHERE Item_id = 'A2'", true},
        {"moved to another group", "UPDATE Items SET Group_id = 12 WHERE Item_id = 'A1'", true},
        {"deleted", "DELETE FROM Items WHERE Item_id = 'A1'", true},
    };
    for (const Case& c : cases) {
        const int64_t before = version();
        Conn().Execute(c.sql);
        // Asks only whether the version grew, not by how much, so the insert of two items may
        // raise it by one or by more.
        EXPECT_EQ(version() > before, c.moves) << c.write;
    }
    const int64_t before = version();
    {
        // The unit is left without Commit, so the guard rolls it back at the closing brace. The
        // insert is of the kind that moved the version in the first case, which shows that the
        // version is undone along with the item.
        db::TransactionGuard unit(Conn());
        Conn().Execute(insert + "('A3', 'a3', 'A3', 3, 1, 1, 0)");
    }
    EXPECT_EQ(version(), before) << "a unit rolled back";
}

// Every page of the shop's catalogue is one range of an index of the items it offers, read
// in its order: the first, the next after a card, the last backwards, in all groups or in
// one, with no sort and no scan of the items before the page.
TEST_P(SchemaCreation, TheShopsPagesAreRangesOfTheirIndex) {
    CreateSchema(Conn());
    // The comparison and the ORDER BY must use one and the same collation, or the index cannot
    // serve both. On Postgres that is byte order, named here; SQLite compares text by bytes unless
    // told otherwise.
    const std::string key = IsPostgres() ? "Items.Item_id COLLATE \"C\"" : "Items.Item_id";
    const std::string offered = "(Items.Visible_inWebPage <> 0) And (Items.Is_asm = 0)";
    // The values are bound in the order of the question marks: in the group's next page 3 goes to
    // Group_id and I000120 to the item key. The last and previous pages are asked for in
    // descending order, which lets the database read the same index backwards from the end or from
    // the given card.
    struct Case {
        const char* page;
        std::string where, order;
        db::Params values;
        const char* index;
    } cases[] = {
        {"first", offered, key, {}, "ix_Items_web_page"},
        {"next", offered + " And (" + key + " > ?)", key, {"I000120"}, "ix_Items_web_page"},
        {"last", offered, key + " Desc", {}, "ix_Items_web_page"},
        {"previous", offered + " And (" + key + " < ?)", key + " Desc", {"I000120"}, "ix_Items_web_page"},
        {"group's first", offered + " And ((Items.Group_id = ?))", key, {3}, "ix_Items_web_group"},
        {"group's next",
         offered + " And ((Items.Group_id = ?)) And (" + key + " > ?)",
         key,
         {3, "I000120"},
         "ix_Items_web_group"},
        {"group's last", offered + " And ((Items.Group_id = ?))", key + " Desc", {3}, "ix_Items_web_group"},
    };
    // The setting lasts for the session, so once before the loop is enough. It is needed because
    // Postgres would otherwise read the empty table whole.
    if (IsPostgres()) Conn().ExecuteDirect("SET enable_seqscan = off");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string sql =
            "SELECT Items.Item_id FROM Items WHERE " + c.where + " ORDER BY " + c.order + " LIMIT 13";
        std::string plan;
        db::RecordSet rs = Conn().Query((IsPostgres() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql, c.values);
        for (size_t r = 0; r < rs.RowCount(); ++r) plan += rs.Value(r, IsPostgres() ? 0 : 3).AsString() + "\n";
        plan = LowerAscii(plan);
        EXPECT_NE(plan.find(LowerAscii(c.index)), std::string::npos) << plan;
        // Postgres shows a sorting step as Sort, SQLite as USE TEMP B-TREE; the plan is in lower
        // case by now. Both words are looked for on either engine. An index whose name contains
        // sort would fail here without any sorting.
        EXPECT_EQ(plan.find("sort"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("temp b-tree"), std::string::npos) << plan;
    }
}

// A creation that fails on the way leaves the database as it found it.
TEST_P(SchemaCreation, FailureLeavesNothing) {
    Conn().ExecuteDirect("CREATE TABLE Vouchers (x INTEGER)");
    try {
        CreateSchema(Conn());
        // Reached only if CreateSchema returns without an error.
        FAIL() << "the existing table was not noticed";
    } catch (const db::DbError& e) {
        // The statement is in the message because CreateSchema appends it; the text of the
        // database alone need not contain it.
        EXPECT_NE(std::string(e.what()).find("CREATE TABLE Vouchers"), std::string::npos) << e.what();
    }
    std::vector<std::string> tables = Conn().TableNames();
    // Only the table made by the test may be left. It was created before the unit began, so the
    // rollback does not touch it.
    ASSERT_EQ(tables.size(), 1u);
    // Compared without regard to case, as Postgres reports the name in lower case.
    EXPECT_TRUE(SameText(tables[0], "Vouchers"));
    // The empty database then takes the schema.
    Conn().ExecuteDirect("DROP TABLE Vouchers");
    // Uses the same connection again, which shows that the failed attempt left no open transaction
    // behind.
    CreateSchema(Conn());
    // The twelve rows come from the seeds, so the second attempt ran past the tables and through
    // the inserts.
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM LTType").AsInt(), 12);
}

// Without this line the TEST_P cases above would be compiled but not run; the plain TEST does not
// depend on it.
TALLYRA_DB_ENGINES(SchemaCreation);

}  // namespace
}  // namespace tallyra::schema
