// The schema upgrade on both engines: databases of every older version, built here from
// what each release lacked, brought up to date and compared with a new database; the
// version test; a failure resumed by the next run; two sessions at once; passwords.
#include "shell/SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "common/DateTexts.h"
#include "engine/BusinessRuleAudit.h"
#include "engine/MoneyLedgerAudit.h"
#include "engine/RuleGate.h"
#include "engine/StockReplay.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "schema/CatalogueVersion.h"
#include "schema/Schema.h"
#include "schema/SchemaCreation.h"
#include "schema/SchemaScript.h"
#include "schema/TestCatalogue.h"
#include "shell/PasswordHash.h"
#include "testing/DbFixture.h"
#include "testing/ProgramFolderScope.h"

namespace tallyra {
namespace {

using tallyra::testing::EngineParam;
using tallyra::testing::TestDatabase;
namespace cat = schema::testing;

// What each release added, as the older databases lack it.
const std::vector<std::string> kStep4Tables{"Table_02",
                                            "Firms",
                                            "LNational",
                                            "Employees",
                                            "Custody_Type",
                                            "Custody_status",
                                            "Custody_LTType",
                                            "Custody_List",
                                            "Custody_Barcode",
                                            "Custody_ledger",
                                            "Custody_stock",
                                            "Custody_Request_a",
                                            "Custody_b_REQ",
                                            "Custody_Trans_a",
                                            "Custody_Trans_b",
                                            "Emp_Docs",
                                            "CustodyStock_a",
                                            "CustodyStock_b",
                                            "L00",
                                            "L01",
                                            "L02",
                                            "L03",
                                            "L04",
                                            "L05",
                                            "Makers",
                                            "Dealers",
                                            "Assets",
                                            "Assets_info",
                                            "Trans_1",
                                            "Trans_2",
                                            "Trans_3",
                                            "Trans_4",
                                            "Asset_Docs",
                                            "CVoucherTypes",
                                            "CVouchers",
                                            "PayMethods",
                                            "cCash_ledger",
                                            "cCust_ledger"};
const std::vector<std::string> kStep3Tables{"Stores_user", "LDeliveryState", "Trans_A_Action_Log"};
const std::vector<std::pair<std::string, std::string>> kStep3Columns{
    {"Customers", "Approved"},        {"Customers", "Reg_Date"},
    {"Customers", "EnableLogin"},     {"Customers", "Parent_id"},
    {"Customers", "User_name"},       {"Customers", "User_pass"},
    {"Customers", "Features"},        {"Customers", "Expires"},
    {"Customers", "Expire_date"},     {"Customers", "Expired"},
    {"Items", "Visible_inWebPage"},   {"Items", "WebSitePrice"},
    {"Items", "WebSiteShotDesc"},     {"Items", "WebSiteDescription"},
    {"Trans_a", "ISWebSite"},         {"Trans_b", "ISWebSite"},
    {"Customers", "gps_location"},    {"Customers", "gps_Latitude"},
    {"Customers", "gps_Longitude"},   {"Stores", "gps_Latitude"},
    {"Stores", "gps_Longitude"},      {"Customers", "Favourite_Store_id"},
    {"Trans_a", "DeliveryStatus_id"}, {"Trans_a", "DeliveryDate"}};
const std::vector<std::pair<std::string, std::string>> kStep2Columns{
    {"Purchase_a", "Items_cost"},  {"Purchase_b", "Cost"},       {"Trans_a", "Serial_id"},
    {"Trans_b", "Serial_id"},      {"Trans_a", "TaxAmount"},     {"Trans_a", "TaxPercent"},
    {"Trans_b", "TaxAmount"},      {"Trans_b", "TaxPercent"},    {"Trans_pos_a", "TaxAmount"},
    {"Trans_pos_a", "TaxPercent"}, {"Trans_pos_b", "TaxAmount"}, {"Trans_pos_b", "TaxPercent"},
    {"Items", "Has_VAT"},          {"Offers_a", "TaxAmount"},    {"Offers_a", "TaxPercent"},
    {"Offers_b", "TaxAmount"},     {"Offers_b", "TaxPercent"}};

std::vector<std::string> AllOlderVersions() {
    std::vector<std::string> v;
    for (int i = 0; i <= 23; ++i) v.push_back("3.0." + std::to_string(i));
    for (int i = 0; i <= 3; ++i) v.push_back("5.0." + std::to_string(i));
    return v;
}

bool IsServer(db::Connection& c) { return c.Engine() == db::EngineType::Postgres; }
std::string BlobType(db::Connection& c) { return IsServer(c) ? "BYTEA" : "BLOB"; }

// Makes the table again under its description with the password column as older releases
// declared it.
void RecreateWithNarrowPassword(db::Connection& c, const std::string& name) {
    schema::TableDef table = *schema::FindTable(name);
    for (schema::Column& col : table.columns)
        if (col.name == "User_pass") col.type = schema::sql::VARCHAR(30);
    c.ExecuteDirect("DROP TABLE " + table.name);
    for (const std::string& sql : schema::CreateTableWithIndexes(table, c.Engine())) c.ExecuteDirect(sql);
}

// The columns that hold another document's number, as the server databases of older
// releases declared them.
void NarrowDocumentNumbers(db::Connection& c) {
    if (!IsServer(c)) return;  // the file database keeps any whole number in them
    for (const char* column : {"Trans_a.Serial_id", "Trans_b.Serial_id", "Trans_b.Return_id"}) {
        const std::string name(column);
        const size_t dot = name.find('.');
        c.ExecuteDirect("ALTER TABLE " + name.substr(0, dot) + " ALTER COLUMN " + name.substr(dot + 1) +
                        " TYPE SMALLINT");
    }
}

// The name search indexes as a release that folded fewer letter forms made them.
void OlderSearchKeys(db::Connection& c) {
    for (const char* column : {"Name_a", "Name_e"}) {
        const std::string index = "ix_Items_" + std::string(column) + "_search";
        std::string key = "lower(" + std::string(column) + ")";
        for (const char* form : {"أ", "إ", "آ"}) key = "replace(" + key + ", '" + form + "', 'ا')";
        key = "replace(replace(" + key + ", 'ة', 'ه'), 'ـ', '')";
        c.ExecuteDirect("DROP INDEX " + index);
        c.ExecuteDirect("CREATE INDEX " + index + " ON Items ((" + key + (IsServer(c) ? " COLLATE \"C\"" : "") + "))");
    }
}

// The lines' keys as an earlier release made them: on item and batch, beside an index of
// their own on item, batch, expiry and day.
void OlderLineKeys(db::Connection& c) {
    for (const char* table : {"Trans_b", "Trans_pos_b"}) {
        const std::string key = std::string(table) + "_Key_2";
        c.ExecuteDirect("DROP INDEX " + key);
        c.ExecuteDirect("CREATE INDEX " + key + " ON " + table + " (Item_id, Batch_id)");
        c.ExecuteDirect("CREATE INDEX ix_" + std::string(table) + "_Row_Date ON " + table +
                        " (Item_id, Batch_id, Exp_date, Trans_date)");
    }
}

// The server's stock-row delete trigger as an older release made it: the row logged by
// item, batch and expiry, without its store.
void OlderStockDeleteTrigger(db::Connection& c) {
    if (!IsServer(c)) return;  // the file database keeps no change logs
    c.ExecuteDirect(R"(CREATE OR REPLACE FUNCTION Items_stock_Delete_log() RETURNS trigger LANGUAGE plpgsql AS $b$
BEGIN
    INSERT INTO Items_Stock_Log (Store_Id, Ch_date, Ch_Time, SQL_Batch) VALUES (OLD.Store_id, 0, 0,
        'Delete from Items_stock where (Item_id = ''' || OLD.Item_id || ''') and (Batch_id = ' || OLD.Batch_id
        || ') and (Exp_date = ' || OLD.Exp_date || ')');
    RETURN NULL;
END
$b$)");
}

// A database made before the shop kept its catalogue's version: no version, no triggers on
// Items to raise it, and the shop's page indexes made by the tuning indexes, if at all.
void OlderCatalogue(db::Connection& c) {
    for (const std::string& trigger : schema::CatalogueVersionTriggerNames(c.Engine()))
        c.ExecuteDirect("DROP TRIGGER " + trigger + (IsServer(c) ? " ON Items" : ""));
    c.ExecuteDirect("DROP TABLE Catalogue_Version");
}

// The tables every posting updates in place, whose pages keep room for that on the server.
const std::set<std::string> kRoomForUpdates = {"items_stock",    "items_ledger",  "trans_a",        "trans_pos_a",
                                               "cash_ledger",    "cust_ledger",   "vendors_ledger", "pos_cash_ledger",
                                               "custody_ledger", "custody_stock", "ccash_ledger",   "ccust_ledger"};

// Those tables as a database made before their page fill option has them.
void OlderPageFill(db::Connection& c) {
    if (!IsServer(c)) return;  // the file database has no such option
    for (const std::string& t : kRoomForUpdates) c.ExecuteDirect("ALTER TABLE " + t + " RESET (fillfactor)");
}

// The tables whose pages keep a tenth free for updates, in lower case: kRoomForUpdates on the
// server, none on the file database.
std::set<std::string> TablesWithRoomForUpdates(db::Connection& c) {
    std::set<std::string> found;
    if (!IsServer(c)) return found;
    const db::RecordSet rs = c.Query(
        "SELECT relname FROM pg_class WHERE relkind = 'r' AND pg_table_is_visible(oid) AND "
        "'fillfactor=90' = ANY (reloptions)");
    for (size_t r = 0; r < rs.RowCount(); ++r) found.insert(rs.Value(r, 0).AsString());
    return found;
}

std::string IndexDefinition(db::Connection& c, const std::string& index) {
    return c
        .Scalar(IsServer(c) ? "SELECT indexdef FROM pg_indexes WHERE indexname = lower(?)"
                            : "SELECT sql FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(?)",
                {index})
        .AsString();
}

// A database as the release of that version left it, with a few rows of its own: a staff
// user and (where the column exists) a customer with passwords in the letter-pair code, an
// item with a photo, an extra photo where the table had today's shape.
void MakeOlderDatabase(db::Connection& c, const std::string& version, bool withAccounts = true) {
    const int first = FirstUpgradeStep(version);
    ASSERT_GT(first, 0) << version;
    db::TransactionGuard unit(c);
    schema::CreateSchema(c);
    for (const schema::TableDef& t : schema::Tables()) {  // ours, not the releases'
        for (const schema::Index& i : t.indexes)
            if (i.origin == schema::IndexOrigin::Tuning) c.ExecuteDirect("DROP INDEX " + i.name);
    }
    OlderPageFill(c);
    OlderCatalogue(c);
    RecreateWithNarrowPassword(c, "secUsers");
    if (first == 4) RecreateWithNarrowPassword(c, "Customers");
    NarrowDocumentNumbers(c);
    for (const std::string& t : kStep4Tables) c.ExecuteDirect("DROP TABLE " + t);
    for (const char* t : {"POS_CheckOut", "POS_CheckOut_Lines"}) c.ExecuteDirect("DROP TABLE " + std::string(t));
    c.ExecuteDirect("DELETE FROM Lists");
    c.ExecuteDirect("DELETE FROM List_Names");
    if (first <= 3) {
        for (const std::string& t : kStep3Tables) c.ExecuteDirect("DROP TABLE " + t);
        for (const auto& [t, col] : kStep3Columns) c.ExecuteDirect("ALTER TABLE " + t + " DROP COLUMN " + col);
        if (version.rfind("5.", 0) != 0) {  // the 3.0.x line kept pictures in a table of another shape
            c.ExecuteDirect("DROP TABLE Items_Photos");
            c.ExecuteDirect("CREATE TABLE Items_Photos (Item_id VARCHAR(15), Picture " + BlobType(c) + ")");
        }
    }
    if (first <= 2) {
        for (const auto& [t, col] : kStep2Columns) c.ExecuteDirect("ALTER TABLE " + t + " DROP COLUMN " + col);
    }
    if (first == 1) {
        c.ExecuteDirect("ALTER TABLE Items DROP COLUMN Photo");
        // Older still: no photo column at all, or one that held pictures.
        if (version == "3.0.1") c.ExecuteDirect("ALTER TABLE Items ADD Photo " + BlobType(c));
        if (version != "3.0.0" && version != "3.0.1") c.ExecuteDirect("ALTER TABLE Items ADD Photo VARCHAR(50)");
    }
    c.Execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', ?)", {version});
    c.Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (1, 0, 'Admins', 4095)");
    if (withAccounts) {
        c.Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass) VALUES (2, 1, 'Admin', ?)",
                  {EncodeLetterPairs("947")});
    }
    if (withAccounts && first == 4) {
        c.Execute(
            "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass) "
            "VALUES (5, 'C5', 'ع', 'C', 'shopper', ?)",
            {EncodeLetterPairs("s3cret")});
    }
    c.ExecuteDirect("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('I1', 'صنف', 'Item', 1)");
    if (c.ColumnExists("Items", "Photo") && version != "3.0.1") c.ExecuteDirect("UPDATE Items SET Photo = 'I1.jpg'");
    if (c.ColumnExists("Items_Photos", "Row_ID"))
        c.ExecuteDirect("INSERT INTO Items_Photos (Item_ID, Row_ID, Photo) VALUES ('I1', 1, 'I1-2.jpg')");
    unit.Commit();
}

// Columns by name: the releases appended their columns, so the order is theirs.
using ColumnMap = std::map<std::string, cat::CatalogueColumn>;
struct NeutralTable {
    ColumnMap columns;
    std::vector<std::string> primaryKey;
    std::map<std::string, cat::CatalogueIndex> indexes;
    bool operator==(const NeutralTable&) const = default;
};

std::map<std::string, NeutralTable> ReadTables(db::Connection& c) {
    std::map<std::string, NeutralTable> out;
    for (const auto& [name, t] : cat::ReadCatalogue(c)) {
        NeutralTable n{{}, t.primaryKey, t.indexes};
        for (const auto& col : t.columns) n.columns[col.name] = col;
        out[name] = n;
    }
    return out;
}

// The rows of the tables a new database is seeded with, each row as one text, sorted.
std::map<std::string, std::vector<std::string>> ReadSeededRows(db::Connection& c) {
    std::map<std::string, std::vector<std::string>> out;
    for (const schema::TableDef& t : schema::Tables()) {
        if (schema::SeedsOf(t.name).empty() || !schema::CreatedOn(t, c.Engine())) continue;
        db::RecordSet rs = c.Query("SELECT * FROM " + t.name);
        std::vector<std::string>& rows = out[LowerAscii(t.name)];
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            std::vector<std::pair<std::string, std::string>> fields;
            for (int f = 0; f < rs.FieldCount(); ++f)
                fields.emplace_back(LowerAscii(rs.Field(f).name), rs.Value(r, f).AsString());
            std::sort(fields.begin(), fields.end());
            std::string row;
            for (const auto& [n, v] : fields) row += n + "=" + v + "|";
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
    }
    return out;
}

struct Reference {
    std::map<std::string, NeutralTable> tables;
    std::map<std::string, std::vector<std::string>> rows;
};

// A new database of the engine, read once.
const Reference& NewDatabase(EngineParam engine) {
    static std::map<EngineParam, Reference> cache;
    auto it = cache.find(engine);
    if (it != cache.end()) return it->second;
    TestDatabase fresh(engine);
    auto c = fresh.Connect();
    schema::CreateSchema(*c);
    return cache[engine] = Reference{ReadTables(*c), ReadSeededRows(*c)};
}

class SchemaUpgrade : public tallyra::testing::DbTest {
protected:
    void OpenSession(Tx11AdoConnection& conn) {
        conn.SetConnectParams(ConnectParams());
        conn.Open();
    }
    std::string StoredVersion() {
        return Conn().Scalar("SELECT Setting_value FROM Settings WHERE Setting_id = 1").AsString();
    }
};

// The differences the upgrade is known to leave: customers registered in an upgraded
// database wait for approval, and the web flag of items accepts NULL there; the lists of
// jobs and card types get their first rows from the upgrade only.
void CompareWithNewDatabase(db::Connection& c, const Reference& reference, int first) {
    std::map<std::string, NeutralTable> expected = reference.tables;
    if (first <= 3) {
        expected["customers"].columns["approved"].defaultValue = "0";
        expected["items"].columns["visible_inwebpage"].notNull = false;
    }
    const std::map<std::string, NeutralTable> upgraded = ReadTables(c);
    ASSERT_EQ(upgraded.size(), expected.size());
    for (const auto& [name, table] : expected) {
        auto found = upgraded.find(name);
        ASSERT_NE(found, upgraded.end()) << name;
        EXPECT_EQ(found->second.primaryKey, table.primaryKey) << name;
        EXPECT_EQ(found->second.indexes, table.indexes) << name;
        EXPECT_EQ(found->second.columns.size(), table.columns.size()) << name;
        for (const auto& [col, def] : table.columns) {
            auto u = found->second.columns.find(col);
            if (u == found->second.columns.end())
                ADD_FAILURE() << name << "." << col << " missing";
            else if (!(u->second == def))
                ADD_FAILURE() << name << "." << col << ": " << u->second.type << " " << u->second.notNull << " "
                              << u->second.defaultValue << " instead of " << def.type << " " << def.notNull << " "
                              << def.defaultValue;
        }
    }

    std::map<std::string, std::vector<std::string>> rows = ReadSeededRows(c);
    std::vector<std::string> extraLists;
    std::set_difference(rows["lists"].begin(), rows["lists"].end(), reference.rows.at("lists").begin(),
                        reference.rows.at("lists").end(), std::back_inserter(extraLists));
    EXPECT_EQ(extraLists.size(), 8u);
    EXPECT_EQ(rows["lists"].size(), reference.rows.at("lists").size() + 8);
    rows["lists"] = reference.rows.at("lists");
    EXPECT_EQ(rows, reference.rows);
}

// Each of the versions upgraded ends like a new database of today.
void ExpectVersionsEndLikeANewDatabase(EngineParam engine, size_t from, size_t to) {
    const Reference& reference = NewDatabase(engine);
    // Versions that lacked the same things end alike: each kind is compared in full once.
    std::set<std::string> comparedKinds;
    const std::vector<std::string> versions = AllOlderVersions();
    for (size_t at = from; at < std::min(to, versions.size()); ++at) {
        const std::string& version = versions[at];
        SCOPED_TRACE(version);
        const int first = FirstUpgradeStep(version);
        const bool fiveLine = version.rfind("5.", 0) == 0;
        const std::string kind =
            version == "3.0.0" || version == "3.0.1" ? version : std::to_string(first) + (fiveLine ? "b" : "");
        // Hashing passwords takes its time on purpose: once per kind is enough.
        const bool inFull = comparedKinds.insert(kind).second;
        TestDatabase database(engine);
        auto c = database.Connect();
        MakeOlderDatabase(*c, version, inFull);
        if (::testing::Test::HasFatalFailure()) return;

        Tx11AdoConnection session;
        session.SetConnectParams(database.Params());
        session.Open();
        const TUpgradeResult result = RunDBUpgrade(session);
        ASSERT_EQ(result.outcome, TUpgradeOutcome::Upgraded) << result.error;
        std::vector<int> steps;
        for (int s = first; s <= 4; ++s) steps.push_back(s);
        EXPECT_EQ(result.stepsRun, steps);
        EXPECT_EQ(result.storedVersion, version);
        EXPECT_EQ(c->Scalar("SELECT Setting_value FROM Settings WHERE Setting_id = 1").AsString(), "3.0.24");

        if (inFull) CompareWithNewDatabase(*c, reference, first);
        EXPECT_EQ(TablesWithRoomForUpdates(*c), IsServer(*c) ? kRoomForUpdates : std::set<std::string>{});

        // What the rows held is kept: photo names, extra photos of today's shape, passwords
        // (now as hashes).
        const Variant photo = c->Scalar("SELECT Photo FROM Items WHERE Item_id = 'I1'");
        if (version == "3.0.0" || version == "3.0.1")
            EXPECT_TRUE(photo.IsNull());
        else
            EXPECT_EQ(photo.AsString(), "I1.jpg");
        EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM Items_Photos").AsInt(), first == 4 || fiveLine ? 1 : 0);
        if (inFull) {
            const std::string staff = c->Scalar("SELECT User_pass FROM secUsers WHERE User_id = 2").AsString();
            EXPECT_TRUE(VerifyPassword(staff, "947"));
        }
        if (inFull && first == 4) {
            EXPECT_TRUE(
                VerifyPassword(c->Scalar("SELECT User_pass FROM Customers WHERE Cust_id = 5").AsString(), "s3cret"));
        }
        EXPECT_TRUE(c->Scalar("SELECT User_pass FROM secUsers WHERE User_id = 1").IsNull());

        // The next connection finds the current version and changes nothing.
        EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
    }
}

// Every older release's database upgraded, in two halves that run side by side.
TEST_P(SchemaUpgrade, EarlierVersionsEndLikeANewDatabase) { ExpectVersionsEndLikeANewDatabase(GetParam(), 0, 14); }
TEST_P(SchemaUpgrade, LaterVersionsEndLikeANewDatabase) { ExpectVersionsEndLikeANewDatabase(GetParam(), 14, 99); }

TEST_P(SchemaUpgrade, CurrentOrMissingVersionChangesNothingElse) {
    schema::CreateSchema(Conn());
    Conn().ExecuteDirect("DROP TABLE Firms");
    Tx11AdoConnection session;
    OpenSession(session);

    // No version row: the row is written and the database counts as current.
    TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current);
    EXPECT_TRUE(result.message.english.empty());
    db::RecordSet row = Conn().Query("SELECT Setting_name, Setting_value, User_ID, Dept_ID FROM Settings");
    ASSERT_EQ(row.RowCount(), 1u);
    EXPECT_EQ(row.Value(0, 0).AsString(), "");
    EXPECT_EQ(row.Value(0, 1).AsString(), "3.0.24");
    EXPECT_EQ(row.Value(0, 2).AsInt(), 0);

    // Every session's connection asks again: the table names and each table's columns are
    // read once for all the questions (the version, two password tables' columns, the
    // tables, the indexes, the kit rows, the catalogue's indexes and triggers, the delivery
    // states, the stored passwords, on the server the stock log's trigger and the tables'
    // page fill, and on the file database the mark that its keys fold every script).
    const db::Traffic before = session.Db().Sent();
    result = RunDBUpgrade(session);
    const db::Traffic used = session.Db().Sent() - before;
    EXPECT_LE(used.statements, 14u);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current);
    EXPECT_EQ(result.storedVersion, "3.0.24");
    EXPECT_FALSE(Conn().TableExists("Firms"));
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Settings").AsInt(), 1);
}

// A current database whose password columns still hold letter-pair codes gets the wider
// columns and the hashes, and keeps its version.
TEST_P(SchemaUpgrade, CodedPasswordsOfACurrentDatabaseBecomeHashes) {
    schema::CreateSchema(Conn());
    RecreateWithNarrowPassword(Conn(), "secUsers");
    RecreateWithNarrowPassword(Conn(), "Customers");
    Conn().ExecuteDirect(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '3.0.24')");
    Conn().Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass) VALUES (2, 1, 'Admin', ?)",
                   {EncodeLetterPairs("947")});
    Conn().Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass) VALUES (3, 1, 'Clerk', '')");
    Tx11AdoConnection session;
    OpenSession(session);
    const TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current) << result.error;
    EXPECT_TRUE(result.stepsRun.empty());
    EXPECT_EQ(StoredVersion(), "3.0.24");
    for (const char* table : {"secUsers", "Customers"}) {
        for (const db::ColumnInfo& c : Conn().Columns(table)) {
            if (SameText(c.name, "User_pass")) {
                EXPECT_EQ(c.size, kPasswordColumnWidth) << table;
            }
        }
    }
    EXPECT_TRUE(VerifyPassword(Conn().Scalar("SELECT User_pass FROM secUsers WHERE User_id = 2").AsString(), "947"));
    // An empty code stood for no login at all (a customer made by staff): it stays none.
    EXPECT_TRUE(Conn().Scalar("SELECT User_pass FROM secUsers WHERE User_id = 3").IsNull());
    // The table made again keeps its key and indexes.
    EXPECT_THROW(Conn().Execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (4, 1, 'Admin')"),
                 db::DbError);
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
}

// A current database keeps its version and still gets the 32-bit document numbers (a
// return against invoice 40,000), search indexes that fold as the searches do, the tables
// of the login and registration counts and of the settings' version and, on the server, a
// stock-row delete trigger that logs the row's store and the room for updates on the pages
// of the tables every posting updates; and the catalogue's version with the triggers that
// raise it and the shop's page indexes, losing the earlier count index that drew the planner
// away from them (a new offered item then moves the version).
TEST_P(SchemaUpgrade, ACurrentDatabaseGetsWideNumbersAndTodaysSearchKeys) {
    schema::CreateSchema(Conn());
    for (const char* table : {"Throttle_Tries", "Throttle_Locks", "Settings_Version"})
        Conn().ExecuteDirect(std::string("DROP TABLE ") + table);
    NarrowDocumentNumbers(Conn());
    OlderSearchKeys(Conn());
    OlderLineKeys(Conn());
    OlderStockDeleteTrigger(Conn());
    OlderPageFill(Conn());
    OlderCatalogue(Conn());
    for (const char* index : {"ix_Items_web_page", "ix_Items_web_group"})
        Conn().ExecuteDirect(std::string("DROP INDEX ") + index);
    Conn().ExecuteDirect("CREATE INDEX ix_Items_web ON Items (Is_asm, Visible_inWebPage)");
    Conn().ExecuteDirect(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '3.0.24')");
    Tx11AdoConnection session;
    OpenSession(session);
    const TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current) << result.error;
    EXPECT_EQ(StoredVersion(), "3.0.24");
    Conn().Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Serial_id) VALUES (1, 6, 1, 20240101, "
        "40000)");
    Conn().Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
        "Serial_id, Return_id) VALUES (1, 6, 1, 1, 'A1', 20240101, 1, 1, 40000, 40000)");
    for (const char* index : {"ix_Items_Name_a_search", "ix_Items_Name_e_search"})
        EXPECT_TRUE(FoldsAsSearchesDo(IndexDefinition(Conn(), index))) << IndexDefinition(Conn(), index);
    // One key of the lines by item, batch, expiry and day, where there were two.
    for (const char* table : {"trans_b", "trans_pos_b"}) {
        const std::string key = IndexDefinition(Conn(), std::string(table) + "_Key_2");
        EXPECT_NE(LowerAscii(key).find("exp_date, trans_date"), std::string::npos) << key;
        EXPECT_EQ(IndexDefinition(Conn(), "ix_" + std::string(table) + "_Row_Date"), "") << table;
    }
    for (const char* table : {"Throttle_Tries", "Throttle_Locks", "Settings_Version"})
        EXPECT_TRUE(Conn().TableExists(table)) << table;
    EXPECT_EQ(TablesWithRoomForUpdates(Conn()), IsServer(Conn()) ? kRoomForUpdates : std::set<std::string>{});
    if (IsServer(Conn())) {
        Conn().Execute(
            "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in) VALUES (3, 'A1', 0, 0, 5)");
        Conn().Execute("DELETE FROM Items_stock WHERE Store_id = 3");
        EXPECT_EQ(
            Conn().Scalar("SELECT SQL_Batch FROM Items_Stock_Log ORDER BY P_Id DESC LIMIT 1").AsString(),
            "Delete from Items_stock where (Item_id = 'A1') and (Store_id = 3) and (Batch_id = 0) and (Exp_date = 0)");
    }
    const cat::CatalogueTable items = cat::ReadCatalogue(Conn()).at("items");
    for (const char* index : {"ix_items_web_page", "ix_items_web_group"})
        EXPECT_TRUE(items.indexes.count(index)) << index;
    EXPECT_FALSE(items.indexes.count("ix_items_web"));
    Conn().ExecuteDirect("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('I1', 'صنف', 'Item', 1)");
    EXPECT_EQ(Conn().Scalar("SELECT Version FROM Catalogue_Version WHERE Version_id = 1").AsInt(), 1);
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
}

// A current database made before the ends of day were recorded gets their tables, with the
// slips it handed over counted by one end of day per terminal: no slip is counted again,
// none breaks the rule of what is handed over, and cash or slips still in the box are not
// counted.
TEST_P(SchemaUpgrade, SlipsHandedOverBeforeTheEndsOfDayWereRecordedAreCountedOnce) {
    schema::CreateSchema(Conn());
    for (const char* t : {"POS_CheckOut", "POS_CheckOut_Lines"}) Conn().ExecuteDirect("DROP TABLE " + std::string(t));
    Conn().ExecuteDirect(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '3.0.24')");
    struct TSlip {
        int pos, number, payMode, amount;
        bool handedOver;
    };
    for (const TSlip& v :
         {TSlip{1, 1, 2, 30, true}, TSlip{1, 2, 2, 20, false}, TSlip{1, 3, 0, 50, false}, TSlip{2, 1, 1, 15, true}})
        Conn().Execute(
            "INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Deleted, "
            "Out_Of_Box, Posted) VALUES (?, 0, ?, 20240310, ?, 0, ?, 0, ?, 0)",
            {v.pos, v.number, v.payMode, v.amount, v.handedOver ? 1 : 0});
    Tx11AdoConnection session;
    OpenSession(session);
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
    const db::RecordSet ends = Conn().Query(
        "SELECT h.POS_id, h.Amount, l.Voucher_id, l.Amount FROM POS_CheckOut h JOIN POS_CheckOut_Lines l ON "
        "l.POS_id = h.POS_id AND l.CheckOut_id = h.CheckOut_id WHERE h.CheckOut_id = 1 ORDER BY h.POS_id");
    ASSERT_EQ(ends.RowCount(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(ends.Value(r, 0).AsInt(), int(r) + 1);
        EXPECT_EQ(ends.Value(r, 1).AsCurrency(), Currency(r == 0 ? 30 : 15));
        EXPECT_EQ(ends.Value(r, 2).AsInt(), 1);
        EXPECT_EQ(ends.Value(r, 3).AsCurrency(), Currency(r == 0 ? 30 : 15));
    }
    const auto breaches = AuditBusinessRules(Conn());
    EXPECT_TRUE(breaches.empty()) << DescribeBreaches(breaches);
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM POS_CheckOut").AsInt(), 2);
}

// Kit K (2 A each) was sold and returned in store 1 and received in store 2 by an earlier
// release, which kept 1 and 3 kits on K's own rows beside the parts: the upgrade empties
// those rows, logs each, and leaves the parts and the plain item as they were; the stock
// and business-rule audits then agree with the documents.
TEST_P(SchemaUpgrade, KitRowsThatCountedTheirPartsAreEmptiedAndLogged) {
    tallyra::testing::ProgramFolderScope program;
    schema::CreateSchema(Conn());
    Conn().ExecuteDirect(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '3.0.24')");
    Conn().Execute(
        "INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) VALUES ('A', 'A', 'A', 1, 0), "
        "('K', 'K', 'K', 1, 1)");
    Conn().Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty) VALUES ('A', 1, 1), ('K', 1, 1)");
    Conn().Execute("INSERT INTO Items_asm (Item_id, Asm_id, Qty) VALUES ('K', 'A', 2)");
    Conn().Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) VALUES (1, 1, 1, 20240105), "
        "(1, 7, 1, 20240105), (1, 8, 1, 20240105), (2, 1, 2, 20240105)");
    Conn().Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Qty_out) VALUES (1, 1, 1, 1, 'A', 20240105, 1, 1, 10, 10, 0), (1, 7, 1, 1, 'K', 20240105, 1, 1, 1, "
        "0, 1), (1, 8, 1, 1, 'K', 20240105, 1, 1, 1, 1, 0), (2, 1, 2, 1, 'K', 20240105, 1, 1, 3, 3, 0)");
    Conn().Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) VALUES "
        "(1, 'A', 0, 0, 12, 2, 0), (1, 'K', 0, 0, 1, 0, 0), (2, 'A', 0, 0, 6, 0, 0), (2, 'K', 0, 0, 3, 0, 0)");
    Conn().Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) VALUES "
        "(1, 'A', 2024, 1, 0, 10, 0, 10), (1, 'K', 2024, 1, 0, 1, 1, 0), (2, 'K', 2024, 1, 0, 3, 0, 3)");
    ASSERT_FALSE(AuditBusinessRules(Conn(), {"kit-holds-no-stock"}).empty());
    Tx11AdoConnection session;
    OpenSession(session);
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
    const db::RecordSet rows =
        Conn().Query("SELECT Store_id, Item_id, Qty_in, Qty_out FROM Items_stock ORDER BY Store_id, Item_id");
    std::vector<std::string> held;
    for (size_t r = 0; r < rows.RowCount(); ++r)
        held.push_back(rows.Value(r, 0).AsString() + rows.Value(r, 1).AsString() + " " +
                       rows.Value(r, 2).AsCurrency().ToString() + "/" + rows.Value(r, 3).AsCurrency().ToString());
    EXPECT_EQ(held, (std::vector<std::string>{"1A 12/2", "1K 0/0", "2A 6/0", "2K 0/0"}));
    std::ifstream in(program / "TallyraWeb.LOG");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("kit K held stock of its own in store 1, batch 0, expiry 0 (in 1, out 0, booked 0)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kit K held stock of its own in store 2, batch 0, expiry 0 (in 3, out 0, booked 0)"),
              std::string::npos)
        << log;
    const std::vector<TStockDifference> differences = AuditStock(Conn());
    EXPECT_TRUE(differences.empty()) << DescribeStockDifferences(differences);
    const auto breaches = AuditBusinessRules(Conn());
    EXPECT_TRUE(breaches.empty()) << DescribeBreaches(breaches);
    // On a database of the current version, a kit row that holds stock again is still
    // found as a session starts, and emptied.
    Conn().Execute("UPDATE Items_stock SET Qty_in = 2 WHERE Store_id = 2 AND Item_id = 'K'");
    Tx11AdoConnection next;
    OpenSession(next);
    RunDBUpgrade(next);
    EXPECT_EQ(Conn().Scalar("SELECT Qty_in FROM Items_stock WHERE Store_id = 2 AND Item_id = 'K'").AsCurrency(),
              Currency());
}

// Earlier releases seeded delivery state 7 as "Proccess done"; bookings name their state by
// number. A current database gets the name spelt right, its Arabic name and the bookings
// untouched; a name the shop gave the state itself stays.
TEST_P(SchemaUpgrade, AMisspeltDeliveryStateNameIsSpeltRight) {
    schema::CreateSchema(Conn());
    Conn().ExecuteDirect(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '3.0.24')");
    Conn().Execute("UPDATE LDeliveryState SET Name_e = 'Proccess done' WHERE Item_id = 7");
    Conn().Execute("UPDATE LDeliveryState SET Name_e = 'Sent by van' WHERE Item_id = 4");
    Conn().Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, DeliveryStatus_id) VALUES "
        "(1, 9, 1, 20240105, 7)");
    const auto names = [&] {
        std::vector<std::string> shown;
        const db::RecordSet rs = Conn().Query("SELECT Name_a, Name_e FROM LDeliveryState ORDER BY Item_id");
        for (size_t r = 0; r < rs.RowCount(); ++r)
            shown.push_back(rs.Value(r, 0).AsString() + "/" + rs.Value(r, 1).AsString());
        return shown;
    };
    std::vector<std::string> expected = names();
    expected[6] = expected[6].substr(0, expected[6].find('/')) + "/Process done";
    Tx11AdoConnection session;
    OpenSession(session);
    const TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current) << result.error;
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(Conn().Scalar("SELECT DeliveryStatus_id FROM Trans_a").AsInt(), 7);
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
}

// Hashing the stored passwords takes a tenth of a second and more per account: another
// session's writes, with a busy timeout far shorter than the whole conversion, go through
// while it runs.
TEST_P(SchemaUpgrade, WritersGoOnWhileStoredPasswordsAreHashed) {
    schema::CreateSchema(Conn());
    RecreateWithNarrowPassword(Conn(), "secUsers");
    Conn().ExecuteDirect(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '3.0.24')");
    constexpr int kAccounts = 50;
    {
        db::TransactionGuard unit(Conn());
        for (int id = 2; id < 2 + kAccounts; ++id)
            Conn().Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass) VALUES (?, 1, ?, ?)",
                           {id, "User" + std::to_string(id), EncodeLetterPairs("pw" + std::to_string(id))});
        unit.Commit();
    }
    std::atomic<bool> done{false};
    TUpgradeResult result;
    std::thread upgrade([&] {
        Tx11AdoConnection session;
        OpenSession(session);
        result = RunDBUpgrade(session);
        done = true;
    });
    db::ConnectParams quick = ConnectParams();
    quick.busyTimeoutMs = 2000;
    auto writer = db::Connection::Open(quick);
    int writes = 0;
    std::string failure;
    while (!done && failure.empty()) {
        try {
            db::TransactionGuard unit(*writer);
            writer->Execute("UPDATE secUsers SET User_name = ? WHERE User_id = 2", {"Writer" + std::to_string(writes)});
            writer->Execute("UPDATE Settings SET Setting_name = ? WHERE Setting_id = 1", {std::to_string(writes)});
            unit.Commit();
            ++writes;
        } catch (const db::DbError& e) {
            failure = e.what();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    upgrade.join();
    EXPECT_EQ(failure, "");
    EXPECT_GE(writes, 3);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Current) << result.error;
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM secUsers WHERE User_pass NOT LIKE '$argon2id$%'").AsInt(), 0);
    for (int id : {2, 26, 1 + kAccounts}) {
        const std::string stored = Conn().Scalar("SELECT User_pass FROM secUsers WHERE User_id = ?", {id}).AsString();
        EXPECT_TRUE(VerifyPassword(stored, "pw" + std::to_string(id))) << id;
    }
}

// A version no list names is reported and the database stays as it is: the version text,
// the tables, the password column.
TEST_P(SchemaUpgrade, UnknownVersionIsReportedAndNothingChanges) {
    schema::CreateSchema(Conn());
    RecreateWithNarrowPassword(Conn(), "secUsers");
    Conn().ExecuteDirect("DROP TABLE Firms");
    Conn().ExecuteDirect("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '')");
    Tx11AdoConnection session;
    OpenSession(session);
    for (const std::string version : {"3.0.24 ", "3.0.25", "5.0.4", "2.0.74", "3.0.018", "", "v3.0.5"}) {
        SCOPED_TRACE("[" + version + "]");
        Conn().Execute("UPDATE Settings SET Setting_value = ? WHERE Setting_id = 1", {version});
        const TUpgradeResult result = RunDBUpgrade(session);
        EXPECT_EQ(result.outcome, TUpgradeOutcome::UnknownVersion);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.message.english.find("\"" + version + "\""), std::string::npos);
        // A later release's database is told apart from an unknown one by both versions.
        const bool newer = version == "3.0.25" || version == "5.0.4";
        EXPECT_EQ(result.message.english.find("\"" + std::string(schema::kSchemaVersion) + "\"") != std::string::npos,
                  newer)
            << result.message.english;
        EXPECT_NE(result.message.arabic.find("\"" + version + "\""), std::string::npos);
        EXPECT_EQ(StoredVersion(), version);
        EXPECT_FALSE(Conn().TableExists("Firms"));
    }
    for (const db::ColumnInfo& c : Conn().Columns("secUsers")) {
        if (SameText(c.name, "User_pass")) {
            EXPECT_EQ(c.size, 30);
        }
    }
}

TEST(SchemaUpgradeVersions, NewerVersionsAreWellFormedAndAboveTheCurrent) {
    for (const char* newer : {"3.0.25", "3.1.0", "5.0.4", "10.0.0"}) EXPECT_TRUE(IsNewerVersion(newer)) << newer;
    for (const char* other :
         {"3.0.24", "3.0.3", "3.0.24 ", " 3.0.25", "3.0.025", "3.0", "3.0.25.1", "3.0.x", "", "v5.0.4"})
        EXPECT_FALSE(IsNewerVersion(other)) << other;
}

TEST(SchemaUpgradeVersions, FirstStepOfEachVersion) {
    struct Case {
        const char* version;
        int first;
    };
    for (const Case& c : {Case{"3.0.0", 1},
                          {"3.0.7", 1},
                          {"3.0.8", 2},
                          {"3.0.17", 2},
                          {"3.0.18", 3},
                          {"5.0.0", 3},
                          {"5.0.3", 3},
                          {"3.0.19", 4},
                          {"3.0.23", 4},
                          {"3.0.24", 0},
                          {"3.0.25", -1},
                          {"5.0.4", -1},
                          {"3.0.24 ", -1},
                          {"3.0.08", -1},
                          {"", -1}}) {
        EXPECT_EQ(FirstUpgradeStep(c.version), c.first) << c.version;
    }
}

// A statement that fails ends the run: what came before stays, the version is not written,
// and the next run picks up where this one stopped, making nothing twice.
TEST_P(SchemaUpgrade, FailureIsResumedByTheNextRun) {
    MakeOlderDatabase(Conn(), "3.0.18");
    if (HasFatalFailure()) return;
    // Something of that name that is no table stands in the way of the step's table.
    Conn().ExecuteDirect("CREATE VIEW LDeliveryState AS SELECT 1 AS Item_id");
    Tx11AdoConnection session;
    OpenSession(session);
    TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::Failed);
    EXPECT_NE(result.error.find("LDeliveryState"), std::string::npos) << result.error;
    EXPECT_FALSE(result.message.english.empty());
    EXPECT_TRUE(result.stepsRun.empty());
    EXPECT_EQ(StoredVersion(), "3.0.18");
    EXPECT_TRUE(Conn().ColumnExists("Customers", "Favourite_Store_id"));
    EXPECT_TRUE(Conn().TableExists("Stores_user"));
    EXPECT_FALSE(Conn().TableExists("Trans_A_Action_Log"));
    EXPECT_FALSE(Conn().TableExists("Firms"));

    Conn().ExecuteDirect("DROP VIEW LDeliveryState");
    result = RunDBUpgrade(session);
    ASSERT_EQ(result.outcome, TUpgradeOutcome::Upgraded) << result.error;
    EXPECT_EQ(result.stepsRun, (std::vector<int>{3, 4}));
    EXPECT_EQ(StoredVersion(), "3.0.24");
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM LDeliveryState").AsInt(), 7);
    EXPECT_TRUE(Conn().TableExists("Trans_A_Action_Log"));
}

// A session whose connection holds the rule gate (once any session of the program made a
// stock engine, every connection it opens does) upgrades a database of an early release:
// the gate is made for today's tables, whose columns an older one lacks, and the upgrade
// drops a column the release had (a file database checks every trigger as it does).
TEST_P(SchemaUpgrade, AConnectionHoldingTheRuleGateUpgradesAnEarlyRelease) {
    MakeOlderDatabase(Conn(), "3.0.7", false);
    if (HasFatalFailure()) return;
    Tx11AdoConnection session;
    OpenSession(session);
    ArmRuleGate(session.Db());
    const TUpgradeResult result = RunDBUpgrade(session);
    ASSERT_EQ(result.outcome, TUpgradeOutcome::Upgraded) << result.error;
    EXPECT_EQ(StoredVersion(), "3.0.24");
    // And the gate is back on the session, made for the upgraded tables: a unit writes, and
    // one paying an invoice beyond its net is refused, the database as it was.
    const int32_t today = TodayIntDate();
    {
        db::TransactionGuard unit(session.Db());
        session.Db().Execute(
            "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Deleted, Posted) VALUES (1, "
            "7, 1, ?, 10, 0, 0)",
            {Variant(today)});
        unit.Commit();
    }
    try {
        db::TransactionGuard unit(session.Db());
        session.Db().Execute(
            "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Source_id, Credits, Debits, Deleted, Posted) "
            "VALUES (0, 1, ?, 1, 20, 0, 0, 0)",
            {Variant(today)});
        unit.Commit();
        ADD_FAILURE() << "an invoice paid beyond its net was let through";
    } catch (const TRuleBreachError& e) {
        EXPECT_EQ(e.Rule(), "invoice-paid-within-net");
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Vouchers").AsInt(), 0);
    const auto breaches = AuditBusinessRules(Conn());
    EXPECT_TRUE(breaches.empty()) << DescribeBreaches(breaches);
    EXPECT_TRUE(AuditStock(Conn()).empty());
    EXPECT_TRUE(AuditMoneyLedgers(Conn()).empty());
}

// Tables an older release already had keep their rows; seed rows come only with a table
// the upgrade makes; balance columns are added to an existing employees table.
TEST_P(SchemaUpgrade, ExistingTablesKeepTheirRows) {
    MakeOlderDatabase(Conn(), "3.0.21");
    if (HasFatalFailure()) return;
    for (const char* t : {"Employees", "CVoucherTypes"}) {
        schema::TableDef table = *schema::FindTable(t);
        std::erase_if(table.columns, [](const schema::Column& c) { return c.name == "Debits" || c.name == "Credits"; });
        for (const std::string& sql : schema::CreateTableWithIndexes(table, Conn().Engine())) Conn().ExecuteDirect(sql);
    }
    Conn().ExecuteDirect("INSERT INTO Employees (Emp_id, Emp_Code, Name_a, Name_e) VALUES (7, 'E7', 'موظف', 'Clerk')");
    Tx11AdoConnection session;
    OpenSession(session);
    const TUpgradeResult result = RunDBUpgrade(session);
    ASSERT_EQ(result.outcome, TUpgradeOutcome::Upgraded) << result.error;
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM CVoucherTypes").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM PayMethods").AsInt(), 3);
    const Variant debits = Conn().Scalar("SELECT Debits FROM Employees WHERE Emp_id = 7");
    EXPECT_FALSE(debits.IsNull());
    EXPECT_EQ(debits.AsFloat(), 0.0);
    const std::vector<db::ColumnInfo> columns = Conn().Columns("Employees");
    ASSERT_GE(columns.size(), 2u);
    EXPECT_TRUE(SameText(columns.back().name, "Credits"));
}

// Two sessions connecting at once: one runs the steps, the other waits for it and finds the
// database current.
TEST_P(SchemaUpgrade, TwoSessionsAtOnceUpgradeOnce) {
    MakeOlderDatabase(Conn(), "3.0.18");
    if (HasFatalFailure()) return;
    std::vector<TUpgradeResult> results(4);
    std::vector<std::thread> sessions;
    for (TUpgradeResult& r : results) {
        sessions.emplace_back([this, &r] {
            Tx11AdoConnection session;
            session.SetConnectParams(ConnectParams());
            session.Open();
            r = RunDBUpgrade(session);
        });
    }
    for (std::thread& t : sessions) t.join();
    int upgraded = 0, current = 0;
    for (const TUpgradeResult& r : results) {
        EXPECT_TRUE(r.Ok()) << r.error;
        upgraded += r.outcome == TUpgradeOutcome::Upgraded;
        current += r.outcome == TUpgradeOutcome::Current;
    }
    EXPECT_EQ(upgraded, 1);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM LDeliveryState").AsInt(), 7);
}

TEST_P(SchemaUpgrade, ClosedConnectionIsLeftAlone) {
    Tx11AdoConnection session;
    session.SetConnectParams(ConnectParams());
    const TUpgradeResult result = RunDBUpgrade(session);
    EXPECT_EQ(result.outcome, TUpgradeOutcome::NotConnected);
    EXPECT_TRUE(result.Ok());
}

TEST(PasswordHash, HashesVerifyOnlyTheirPassword) {
    const std::string h = HashPassword("947");
    EXPECT_TRUE(IsPasswordHash(h));
    EXPECT_LE(h.size(), size_t(kPasswordColumnWidth));
    EXPECT_TRUE(VerifyPassword(h, "947"));
    EXPECT_FALSE(VerifyPassword(h, "948"));
    EXPECT_NE(HashPassword("947"), h);  // salted
    EXPECT_TRUE(VerifyPassword(HashPassword(""), ""));
    EXPECT_TRUE(VerifyPassword(HashPassword("كلمة سر"), "كلمة سر"));
    // A code or an empty value is no hash and opens nothing.
    EXPECT_FALSE(VerifyPassword(EncodeLetterPairs("947"), "947"));
    EXPECT_FALSE(VerifyPassword("", ""));
    EXPECT_FALSE(VerifyPassword(h.substr(0, h.size() - 2), "947"));
}

// A new hash costs 19 MiB and two passes, written into the hash; a hash of other costs (an
// earlier release's 64 MiB) still verifies, and is the one marked to be made again.
TEST(PasswordHash, CostsAreWrittenInTheHashAndOlderCostsStillVerify) {
    const std::string h = HashPassword("pw");
    EXPECT_EQ(h.rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u) << h;
    EXPECT_FALSE(PasswordNeedsRehash(h));
    const std::string earlier =
        "$argon2id$v=19$m=65536,t=2,p=1$rQkGxybWS6CoG0p1ixio4g$n5iF6fP5A8U/C3mxetPzDftKye31y08Q+O/sAC85A7o";
    EXPECT_TRUE(VerifyPassword(earlier, "pw"));
    EXPECT_FALSE(VerifyPassword(earlier, "pw2"));
    EXPECT_TRUE(PasswordNeedsRehash(earlier));
    EXPECT_FALSE(PasswordNeedsRehash(EncodeLetterPairs("pw")));
}

TALLYRA_DB_ENGINES(SchemaUpgrade);

}  // namespace
}  // namespace tallyra
