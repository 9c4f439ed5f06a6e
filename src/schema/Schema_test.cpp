// The table descriptions against the table index (names, order and column counts), their
// totals, their inner consistency and the stored spellings of the seed rows; and the
// statements generated from them.
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "lib/SearchText.h"
#include "platform/rtl/Text.h"
#include "schema/SchemaScript.h"
#include "schema/ServerObjects.h"

namespace tallyra::schema {
namespace {

using db::EngineType;

// One expected entry per table, written by hand beside the descriptions. Adding a column or a
// table to the schema needs the matching edit here, or the comparison below fails.
struct IndexedTable {
    int ordinal;
    const char* name;
    size_t columns;
};

// The table index: script position, name and number of columns of every table.
const IndexedTable kTableIndex[] = {
    {1, "secUsers", 10},
    {2, "secUsersList", 4},
    {3, "secLog", 5},
    {4, "Settings", 5},
    {5, "List_Names", 5},
    {6, "Lists", 6},
    {7, "Areas", 3},
    {8, "Banks", 16},
    {9, "Cash_ledger", 8},
    {10, "Commissary", 7},
    {11, "Cust_class", 4},
    {12, "Cust_ledger", 9},
    {13, "Customers", 37},
    {14, "DataVer", 3},
    {15, "Drivers", 4},
    {16, "IGroups", 4},
    {17, "Imported_Data_a", 8},
    {18, "Imported_Data_b", 15},
    {19, "Items", 24},
    {20, "Items_Photos", 4},
    {21, "Items_Barcode", 2},
    {22, "Items_alter", 3},
    {23, "Items_asm", 3},
    {24, "Items_ledger", 8},
    {25, "Items_stock", 7},
    {26, "Items_units", 5},
    {27, "Items_prices", 6},
    {28, "LCCard", 3},
    {29, "LCountry", 3},
    {30, "LDeliveryState", 3},
    {31, "LDealType", 3},
    {32, "LMonth", 3},
    {33, "LPayMethod", 3},
    {34, "LPurchaseTypes", 3},
    {35, "LTType", 3},
    {36, "LUnit", 3},
    {37, "LVType", 3},
    {38, "LowestItemCost", 5},
    {39, "Offers_a", 20},
    {40, "Offers_b", 13},
    {41, "Options", 3},
    {42, "POS", 4},
    {43, "POS_Cash_ledger", 9},
    {44, "POS_LVType", 3},
    {45, "POS_Vouchers", 24},
    {46, "Payment_methods", 3},
    {47, "Purchase_Offer_Collect_a", 6},
    {48, "Purchase_Offer_Collect_b", 8},
    {49, "Purchase_Offers_Vend_Req", 3},
    {50, "Purchase_Offers_a", 18},
    {51, "Purchase_Offers_b", 15},
    {52, "Purchase_a", 14},
    {53, "Purchase_a_REQ", 7},
    {54, "Purchase_b", 14},
    {55, "Purchase_b_REQ", 10},
    {56, "Stock_a", 11},
    {57, "Stock_b", 14},
    {58, "Stores", 10},
    {59, "Trans_a", 48},
    {60, "Trans_A_Action_Log", 10},
    {61, "Trans_b", 32},
    {62, "Trans_pos_a", 33},
    {63, "Trans_pos_b", 23},
    {64, "Vendors", 18},
    {65, "Vendors_ledger", 9},
    {66, "Vouchers", 22},
    {67, "sec_Functions", 5},
    {68, "sec_Perm", 6},
    {69, "Table_02", 3},
    {70, "Firms", 10},
    {71, "LNational", 3},
    {72, "Employees", 28},
    {73, "Custody_Type", 3},
    {74, "Custody_status", 3},
    {75, "Custody_LTType", 3},
    {76, "Custody_List", 6},
    {77, "Custody_Barcode", 2},
    {78, "Custody_ledger", 10},
    {79, "Custody_stock", 9},
    {80, "Custody_Request_a", 14},
    {81, "Custody_b_REQ", 14},
    {82, "CustodyStock_a", 13},
    {83, "CustodyStock_b", 16},
    {84, "Custody_Trans_a", 37},
    {85, "Custody_Trans_b", 27},
    {86, "Emp_Docs", 14},
    {87, "Rec_Lack_item_A", 5},
    {88, "Rec_Lack_item_B", 9},
    {89, "Stores_user", 2},
    {90, "L00", 3},
    {91, "L01", 3},
    {92, "L02", 4},
    {93, "L03", 3},
    {94, "L04", 4},
    {95, "L05", 3},
    {96, "Makers", 10},
    {97, "Dealers", 10},
    {98, "Assets", 28},
    {99, "Assets_info", 3},
    {100, "Trans_1", 7},
    {101, "Trans_2", 5},
    {102, "Trans_3", 5},
    {103, "Trans_4", 6},
    {104, "Asset_Docs", 16},
    {105, "CVoucherTypes", 3},
    {106, "CVouchers", 25},
    {107, "PayMethods", 3},
    {108, "cCash_ledger", 8},
    {109, "cCust_ledger", 9},
    {110, "Throttle_Tries", 3},
    {111, "Throttle_Locks", 3},
    {112, "Items_Log", 4},
    {113, "Items_Stock_Log", 5},
    {114, "Operation_Log", 7},
    {115, "POS_CheckOut", 7},
    {116, "POS_CheckOut_Lines", 5},
    {117, "Settings_Version", 2},
    {118, "Catalogue_Version", 2},
};

TEST(SchemaTables, FollowTheTableIndex) {
    const auto& tables = Tables();
    // Fatal on purpose: the loop runs to tables.size() while also indexing kTableIndex, so a
    // longer Tables() would read past the end of the array.
    ASSERT_EQ(tables.size(), std::size(kTableIndex));
    for (size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(kTableIndex[i].name);
        // The position in Tables() must match the ordinal even though the area functions list
        // tables out of order: SecurityTables() returns 117 between 4 and 5, yet entry 4 here must
        // be ordinal 5.
        EXPECT_EQ(tables[i].ordinal, kTableIndex[i].ordinal);
        // Compared with regard to case, so the spelling is pinned too: "Trans_A_Action_Log" stands
        // next to "Trans_a".
        EXPECT_EQ(tables[i].name, kTableIndex[i].name);
        EXPECT_EQ(tables[i].columns.size(), kTableIndex[i].columns);
        // Holds in both directions. Table 112 must be server-only, while 111 and 115 must not be;
        // a new server-only table outside 112 to 114 needs this range changed.
        EXPECT_EQ(tables[i].scope == EngineScope::ServerOnly, tables[i].ordinal >= 112 && tables[i].ordinal <= 114);
    }
}

TEST(SchemaTables, Totals) {
    // Running counts over the whole schema. The tuning indexes are counted apart, so adding one
    // for speed changes a single total.
    size_t schemaIndexes = 0, unique = 0, tuning = 0, unnamedKeys = 0;
    std::vector<std::string> withoutKey;
    for (const TableDef& t : Tables()) {
        for (const Index& i : t.indexes) {
            // The continue keeps tuning indexes out of the two counts below: 170 schema indexes
            // and 24 tuning ones make 194 altogether, and the 22 unique ones belong to the 170.
            if (i.origin == IndexOrigin::Tuning) {
                ++tuning;
                EXPECT_TRUE(StartsWithText(i.name, "ix_")) << i.name;
                EXPECT_FALSE(i.unique()) << "a tuning index must not refuse rows the schema accepts: " << i.name;
                continue;
            }
            ++schemaIndexes;
            // The bool adds 1 for a unique index and 0 otherwise.
            unique += i.unique();
        }
        // Tells three cases apart: no key at all, a key without a constraint name (secUsers), and
        // a named key (PK_Settings_Version), which is not counted.
        if (!t.primaryKey)
            withoutKey.push_back(t.name);
        else if (t.primaryKey->name.empty())
            ++unnamedKeys;
    }
    EXPECT_EQ(schemaIndexes, 170u);
    EXPECT_EQ(unique, 22u);
    EXPECT_EQ(tuning, 24u);
    EXPECT_EQ(unnamedKeys, 33u);
    // The vectors are compared in order, so the two names must also come in the order of Tables(),
    // 87 before 88.
    EXPECT_EQ(withoutKey, (std::vector<std::string>{"Rec_Lack_item_A", "Rec_Lack_item_B"}));
    // Equals the sum of the per-table counts in the RowsPerTable test, so a new seed row means
    // changing that map, this total and the INSERT count in the Order test.
    EXPECT_EQ(SeedRowCount(), 481u);
}

// Names are compared without regard to case by both engines, and index names share one
// name space per database on both, so every index name (and key constraint) is unique
// across the schema, and every key and index column exists in its table.
TEST(SchemaTables, NamesAreConsistent) {
    // One set shared by tables, named keys and indexes, filled with lower-cased names. An index
    // called like a table, or differing from another name only in case, makes insert return false
    // and fails the test.
    std::set<std::string> objectNames;
    for (const TableDef& t : Tables()) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(objectNames.insert(LowerAscii(t.name)).second);
        // Column names need to be unique within their own table only, so this set starts empty for
        // each table.
        std::set<std::string> columns;
        for (const Column& c : t.columns) {
            EXPECT_TRUE(columns.insert(LowerAscii(c.name)).second) << c.name;
            bool sized = c.type.kind == SqlTypeKind::VarChar || c.type.kind == SqlTypeKind::NVarChar ||
                         c.type.kind == SqlTypeKind::Char;
            // Checks both directions: a VARCHAR with length 0 fails, and so does an INTEGER that
            // was given a length. The seed test relies on this when it takes length 0 to mean a
            // column without a size.
            EXPECT_EQ(sized, c.type.length > 0) << c.name;
        }
        if (t.primaryKey) {
            // Unnamed keys are left out, because the second empty name put into the set would
            // count as a duplicate.
            if (!t.primaryKey->name.empty()) {
                EXPECT_TRUE(objectNames.insert(LowerAscii(t.primaryKey->name)).second);
            }
            // The lookup has to ignore case: Lists declares List_Id and Item_Id but names its key
            // columns List_id and Item_id.
            for (const std::string& k : t.primaryKey->columns) EXPECT_NE(t.FindColumn(k), nullptr) << k;
        }
        for (const Index& i : t.indexes) {
            EXPECT_TRUE(objectNames.insert(LowerAscii(i.name)).second) << i.name;
            for (const std::string& k : i.columns) EXPECT_NE(t.FindColumn(k), nullptr) << i.name << " " << k;
        }
    }
}

TEST(SchemaTables, ColumnsAsDeclared) {
    // A sample of columns with their expected properties. The optional default separates "no
    // default", written {}, from a default of zero, written 0.
    struct Case {
        const char* table;
        const char* column;
        std::string declared;
        bool notNull;
        std::optional<int> defaultValue;
    };
    const Case cases[] = {
        {"secUsers", "Features", "INTEGER", false, 4095},
        {"secUsers", "Expires", "TINYINT", false, 0},
        {"Items", "Item_id", "VARCHAR(15)", true, {}},
        {"Items", "Visible_inWebPage", "BIT", true, 1},
        {"Items", "Country_Of_Origin_id", "SMALLINT", false, {}},
        {"Items_units", "Qty", "MONEY", false, 1},
        {"Trans_a", "book_id", "FLOAT", false, {}},
        {"Trans_b", "Row_id", "INTEGER", true, {}},
        {"Trans_b", "Unit_qty", "MONEY", true, {}},
        {"Trans_pos_b", "Unit_qty", "MONEY", true, 1},
        {"Stock_a", "Trans_id", "SMALLINT", true, {}},
        {"Employees", "Emp_id", "MONEY", false, 0},
        {"Emp_Docs", "Doc_name", "NVARCHAR(256)", false, {}},
        {"Emp_Docs", "Doc_path", "VARCHAR(2048)", false, {}},
        {"Assets", "Life_count", "SMALLINT", false, 1},
        {"CVouchers", "Voucher_time", "SMALLINT", false, {}},
        {"Operation_Log", "User_Name", "CHAR(50)", false, {}},
        {"Items_Log", "P_Id", "INTEGER IDENTITY", false, {}},
        {"Customers", "Approved", "BIT", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const TableDef* t = FindTable(c.table);
        // Fatal, as the pointer is used right after; the same goes for the column below. A
        // mistyped case then ends the test with its trace instead of a null access.
        ASSERT_NE(t, nullptr);
        const Column* col = t->FindColumn(c.column);
        ASSERT_NE(col, nullptr);
        // Declared() gives the engine-neutral spelling, so the identity reads "INTEGER IDENTITY"
        // here, whereas EngineColumnType turns it into "INTEGER" or the generated column.
        EXPECT_EQ(col->type.Declared(), c.declared);
        // This is the flag as written in the description, not what the engine ends up with.
        // Items_Log.P_Id is false here although it is a key column, and key columns are made NOT
        // NULL when the statement is generated.
        EXPECT_EQ(col->notNull, c.notNull);
        EXPECT_EQ(col->defaultValue, c.defaultValue);
    }
    // Column order differs from key order where the tables were written so.
    const TableDef* posA = FindTable("trans_pos_a");
    ASSERT_NE(posA, nullptr);
    // Cashier_id is the first column but third in the key. The key order decides which leading
    // columns the key's index can search by, so it must not be rebuilt from the column order.
    EXPECT_EQ(posA->columns.front().name, "Cashier_id");
    EXPECT_EQ(posA->primaryKey->columns,
              (std::vector<std::string>{"Store_id", "Trans_type", "Cashier_id", "Trans_id"}));
}

TEST(SchemaSeeds, FitTheirTables) {
    for (const SeedRows& s : Seeds()) {
        SCOPED_TRACE(s.table);
        const TableDef* t = FindTable(s.table);
        ASSERT_NE(t, nullptr);
        // The seed rows are inserted on both engines, so a seed for a server-only table would name
        // a table that the file database does not create.
        ASSERT_EQ(t->scope, EngineScope::BothEngines);
        for (const auto& row : s.rows) {
            // A row is matched to its columns by position, and the loop below indexes s.columns
            // with the row's own size; a longer row would run past the end.
            ASSERT_EQ(row.size(), s.columns.size());
            for (size_t i = 0; i < row.size(); ++i) {
                const Column* c = t->FindColumn(s.columns[i]);
                ASSERT_NE(c, nullptr) << s.columns[i];
                // Numbers and nulls are not examined further; the checks below concern text only.
                if (row[i].kind() != Variant::Kind::Text) continue;
                const std::string text = row[i].AsString();
                // An unsized TEXT column has length 0 as well, so seeding text into one would fail
                // here and then at the length limit below.
                EXPECT_NE(c->type.length, 0) << "text in a number column " << c->name;
                // Both engines count characters; a text cut would lose the stored spelling.
                EXPECT_LE(Utf8ToUtf16(text).size(), size_t(c->type.length)) << text;
                // A script cut at ";" or shortened at a comment must never meet one inside a value.
                for (const char* bad : {";", "//", "/*"}) EXPECT_EQ(text.find(bad), std::string::npos) << text;
                // Blank text satisfies NOT NULL in the database, so a name made of spaces would
                // get in unnoticed without this check.
                if (c->notNull) {
                    EXPECT_FALSE(TrimCopy(text).empty()) << c->name;
                }
            }
        }
    }
}

// Rows per table as the lookup and list tables receive them.
TEST(SchemaSeeds, RowsPerTable) {
    std::map<std::string, size_t> counts;
    // Adds up rather than assigns, because a table may have several seed blocks: LTType gets its
    // last row in a block of its own, and the blocks together give 12. Lower-casing brings
    // differently spelled table names to one key.
    for (const SeedRows& s : Seeds()) counts[LowerAscii(s.table)] += s.rows.size();
    const std::map<std::string, size_t> expected{
        {"dataver", 1},
        {"list_names", 8},
        {"lists", 16},
        {"lttype", 12},
        {"lvtype", 9},
        {"pos_lvtype", 5},
        {"lpaymethod", 3},
        {"payment_methods", 2},
        {"ldeliverystate", 7},
        {"lccard", 2},
        {"ldealtype", 3},
        {"lmonth", 12},
        {"lpurchasetypes", 2},
        {"lcountry", 184},
        {"lnational", 184},
        {"custody_lttype", 5},
        {"l00", 4},
        {"l01", 4},
        {"l03", 4},
        {"cvouchertypes", 11},
        {"paymethods", 3},
    };
    // Whole maps are compared, so a seeded table that is absent from the expected list fails just
    // like a wrong count.
    EXPECT_EQ(counts, expected);
    // The last document type is inserted on its own after the other seed rows.
    EXPECT_EQ(Seeds().back().table, "LTType");
    ASSERT_EQ(Seeds().back().rows.size(), 1u);
    // The first cell of the row is the key, so this pins document type 12 as the last row to be
    // inserted.
    EXPECT_EQ(Seeds().back().rows[0][0], Variant(12));
}

// Returns the first row whose first cell equals the key, searching through all seed blocks of the
// table. It suits tables keyed by their first seeded column.
std::vector<Variant> SeedRow(std::string_view table, int key) {
    for (const SeedRows* s : SeedsOf(table)) {
        for (const auto& row : s->rows) {
            if (row[0] == Variant(key)) return row;
        }
    }
    // An empty row stands for "not found"; it differs from the expected row, so the caller's
    // EXPECT_EQ reports the miss.
    return {};
}

// Lists has a two-part key, so one number is not enough: item 1 exists in list 6 as January and in
// list 8 as a religion.
std::vector<Variant> ListRow(int list, int item) {
    for (const SeedRows* s : SeedsOf("Lists")) {
        for (const auto& row : s->rows) {
            if (row[0] == Variant(list) && row[1] == Variant(item)) return row;
        }
    }
    return {};
}

// The stored spellings: blanks, tabs and misspellings that other installations hold too.
TEST(SchemaSeeds, StoredSpellings) {
    using V = std::vector<Variant>;
    // The blank at the end of the Arabic name is part of the expected value. Editors or formatters
    // that trim inside literals would break these comparisons.
    EXPECT_EQ(SeedRow("List_Names", 9), (V{9, "الحالة الاجتماعية ", "Social Status", 0, 1}));
    EXPECT_EQ(SeedRow("List_Names", 11), (V{11, "انواع المصروفات ", "Expense Types", 0, 1}));
    // The tab belongs to the Arabic name, and "Jul" has no leading blank, unlike " Feb" in the
    // next check.
    EXPECT_EQ(ListRow(6, 7), (V{6, 7, "يوليو\t", "Jul", 1, 0}));
    EXPECT_EQ(ListRow(6, 2), (V{6, 2, "فبراير", " Feb", 1, 0}));
    EXPECT_EQ(ListRow(8, 1), (V{8, 1, "مسلم\t", "Moslem", 1, 1}));
    EXPECT_EQ(SeedRow("LPurchaseTypes", 1), (V{1, "طلب شراء ", "Purchase order "}));
    EXPECT_EQ(SeedRow("LPurchaseTypes", 2), (V{2, ",نواقص", "lacking items"}));
    EXPECT_EQ(SeedRow("LDeliveryState", 1), (V{1, "االغى بواسطة العميل", "Canceled by customer"}));
    EXPECT_EQ(SeedRow("LTType", 12), (V{12, "تحويلات معلقة", "Posponded Transformation"}));
    // Key 0 is an ordinary key here. The table is spelled cVoucherTypes, so SeedsOf must find it
    // without regard to case.
    EXPECT_EQ(SeedRow("cVoucherTypes", 0), (V{0, " سند قبض عهدة", "Custody Collecting slip"}));
    EXPECT_EQ(SeedRow("cVoucherTypes", 5), (V{5, "سند قبض تأمين ", "Insurance Collecting slip"}));
    EXPECT_EQ(SeedRow("Custody_LTType", 5), (V{5, "تحويل الى موظف", "Purchase"}));
    EXPECT_EQ(SeedRow("DataVer", 1), (V{1, "2.0.74", 20101226}));

    EXPECT_EQ(SeedRow("LCountry", 966), (V{966, "السعودية", "Saudi Arabia"}));
    EXPECT_EQ(SeedRow("LCountry", 20), (V{20, "مصر", "Egypt"}));
    EXPECT_EQ(SeedRow("LCountry", 1), (V{1, "كندا وأمريكا", "Canada & USA"}));
    // Both name columns hold the same Arabic text, so code reading the English column cannot
    // assume Latin letters.
    EXPECT_EQ(SeedRow("LCountry", 18099), (V{18099, "سانت فينسنت", "سانت فينسنت"}));
    EXPECT_EQ(SeedRow("LCountry", 46), (V{46, "السويد", "Sweeden"}));
    EXPECT_EQ(SeedRow("LNational", 82), (V{82, "كوريا الجنوبية", "South Korea"}));
    // Name_e holds Arabic text, a tab and then the English name; the tab is data and must come
    // through the INSERT unchanged.
    EXPECT_EQ(SeedRow("LNational", 262), (V{262, "ري", "يونيون\tReunion"}));
    EXPECT_EQ(SeedRow("LNational", 350), (V{350, "جبل", "طارق\tGibraltar"}));
    EXPECT_EQ(SeedRow("LNational", 1242), (V{1242, "جزر", "البهاما\tBahamas"}));
}

// Countries and nationalities share their keys; every country has an Arabic name; the
// nationalities run in key order.
TEST(SchemaSeeds, CountriesAndNationalities) {
    // Gathers a table's rows twice: by key, where a failed emplace reveals a duplicate key, and as
    // the list of keys in insertion order, which the map would lose.
    auto rowsOf = [](std::string_view table) {
        std::map<int, std::vector<Variant>> rows;
        std::vector<int> order;
        for (const SeedRows* s : SeedsOf(table)) {
            for (const auto& row : s->rows) {
                EXPECT_TRUE(rows.emplace(row[0].AsInt(), row).second) << table << " " << row[0].AsInt();
                order.push_back(row[0].AsInt());
            }
        }
        return std::make_pair(rows, order);
    };
    auto [countries, countryOrder] = rowsOf("LCountry");
    auto [nationals, nationalOrder] = rowsOf("LNational");
    EXPECT_EQ(countries.size(), 184u);
    // Only the ends of the country order are pinned. It is not key order: it starts at 93,
    // although key 1 exists.
    EXPECT_EQ(countryOrder.front(), 93);
    EXPECT_EQ(countryOrder.back(), 975);
    EXPECT_TRUE(std::is_sorted(nationalOrder.begin(), nationalOrder.end()));
    // Equal sizes, together with the lookup of each country key below, prove that the two tables
    // have the same set of keys.
    ASSERT_EQ(nationals.size(), countries.size());
    size_t differing = 0;
    for (const auto& [key, row] : countries) {
        SCOPED_TRACE(key);
        const std::string arabic = row[1].AsString();
        EXPECT_FALSE(arabic.empty());
        EXPECT_NE(Utf8ToUtf16(arabic)[0], u' ');
        EXPECT_GE(Utf8ToUtf16(arabic)[0], 0x0600) << "the Arabic name is written in Arabic letters";
        // Must come before at(), which throws on a missing key; the assertion names the key
        // through the trace instead.
        ASSERT_TRUE(nationals.count(key));
        // Compares whole rows, so a country whose two names both differ still adds 1.
        differing += nationals.at(key) != row;
    }
    EXPECT_EQ(differing, 4u);
}

TEST(SchemaScript, TableStatementsOnEachEngine) {
    const TableDef& units = *FindTable("Items_units");
    // The whole text is compared, including line breaks and indentation, so a change of layout in
    // the generator shows up here as well.
    EXPECT_EQ(CreateTableStatement(units, EngineType::Sqlite),
              "CREATE TABLE Items_units (\n"
              "    Item_id VARCHAR(15) NOT NULL,\n"
              "    Unit_id SMALLINT NOT NULL,\n"
              "    Qty MONEY DEFAULT 1,\n"
              "    Cost MONEY DEFAULT 0,\n"
              "    Price MONEY DEFAULT 0,\n"
              "    CONSTRAINT PK_ITEMS_UNITS PRIMARY KEY (Item_id, Unit_id)\n"
              ")");
    EXPECT_EQ(CreateTableStatement(units, EngineType::Postgres),
              "CREATE TABLE Items_units (\n"
              "    Item_id VARCHAR(15) NOT NULL,\n"
              "    Unit_id SMALLINT NOT NULL,\n"
              "    Qty NUMERIC(19,4) DEFAULT 1,\n"
              "    Cost NUMERIC(19,4) DEFAULT 0,\n"
              "    Price NUMERIC(19,4) DEFAULT 0,\n"
              "    CONSTRAINT PK_ITEMS_UNITS PRIMARY KEY (Item_id, Unit_id)\n"
              ")");
    EXPECT_EQ(CreateIndexStatement(units, units.indexes[0], EngineType::Sqlite),
              "CREATE INDEX Items_units_Key_2 ON Items_units (Unit_id)");
    const TableDef& barcodes = *FindTable("Items_Barcode");
    // Text is indexed through lower(), while the numeric Unit_id above stays bare. As the index is
    // unique, barcodes "ab1" and "AB1" count as the same one.
    EXPECT_EQ(CreateIndexStatement(barcodes, *barcodes.FindIndex("Item_barcode_Key_2"), EngineType::Postgres),
              "CREATE UNIQUE INDEX Item_barcode_Key_2 ON Items_Barcode (lower(BarCode))");
    // Name searches: the folded name, compared byte by byte on the server so that a
    // prefix is a range of the index.
    const TableDef& items = *FindTable("Items");
    // The fold itself is taken from FoldSearchSql, so this checks what is put around it: the
    // index's own parentheses, a second pair that Postgres requires around such an expression, and
    // the collation.
    EXPECT_EQ(CreateIndexStatement(items, *items.FindIndex("ix_Items_Name_e_search"), EngineType::Postgres),
              "CREATE INDEX ix_Items_Name_e_search ON Items ((" + FoldSearchSql("Name_e") + " COLLATE \"C\"))");

    // A key column declared without NOT NULL is NOT NULL all the same; an unnamed key
    // stays unnamed.
    const TableDef& group = *FindTable("Table_02");
    // Group_id is described with a default and no NotNull, so its NOT NULL comes from being in the
    // key, and it is written before the default.
    EXPECT_EQ(CreateTableStatement(group, EngineType::Sqlite),
              "CREATE TABLE Table_02 (\n"
              "    Group_id SMALLINT NOT NULL DEFAULT 0,\n"
              "    Name_a VARCHAR(50),\n"
              "    Name_e VARCHAR(50),\n"
              "    PRIMARY KEY (Group_id)\n"
              ")");
}

TEST(SchemaScript, TypesOnEachEngine) {
    // One type with its expected spelling on each engine. The identity is plain INTEGER on the
    // file database, since its numbering is written along with the key in CREATE TABLE.
    struct Case {
        SqlType type;
        const char* sqlite;
        const char* postgres;
    };
    using namespace sql;
    const Case cases[] = {
        {INTEGER, "INTEGER", "INTEGER"},
        {SMALLINT, "SMALLINT", "SMALLINT"},
        {TINYINT, "TINYINT", "flag"},
        {BIT, "BIT", "flag"},
        {VARCHAR(15), "VARCHAR(15)", "VARCHAR(15)"},
        {NVARCHAR(256), "NVARCHAR(256)", "VARCHAR(256)"},
        {CHAR(50), "CHAR(50)", "CHAR(50)"},
        {TEXT, "TEXT", "TEXT"},
        {MONEY, "MONEY", "NUMERIC(19,4)"},
        {FLOAT, "FLOAT", "DOUBLE PRECISION"},
        {INTEGER_IDENTITY, "INTEGER", "INTEGER GENERATED BY DEFAULT AS IDENTITY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineColumnType(c.type, EngineType::Sqlite), c.sqlite);
        EXPECT_EQ(EngineColumnType(c.type, EngineType::Postgres), c.postgres);
        // The database layer reads the same kind of value from either declaration.
        EXPECT_EQ(db::FieldTypeFromDeclared(c.sqlite), db::FieldTypeFromDeclared(c.postgres)) << c.sqlite;
    }
}

TEST(SchemaScript, LogTablesOnTheServerOnly) {
    const TableDef& stockLog = *FindTable("Items_Stock_Log");
    // A two-column key works on the server because the identity is a property of the column there,
    // independent of the key.
    EXPECT_EQ(CreateTableStatement(stockLog, EngineType::Postgres),
              "CREATE TABLE Items_Stock_Log (\n"
              "    P_Id INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL,\n"
              "    Store_Id SMALLINT NOT NULL,\n"
              "    Ch_date INTEGER NOT NULL,\n"
              "    Ch_Time INTEGER NOT NULL,\n"
              "    SQL_Batch TEXT NOT NULL,\n"
              "    CONSTRAINT PK_Items_Stock_Log PRIMARY KEY (P_Id, Store_Id)\n"
              ")");
    // The file database numbers rows only through a one-column key.
    EXPECT_THROW(CreateTableStatement(stockLog, EngineType::Sqlite), std::logic_error);
    // The table's scope is not consulted here: a server-only table still yields a statement for
    // the file database, and leaving it out is up to CreationScript. The key moves into the column
    // line, as SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY column.
    EXPECT_EQ(CreateTableStatement(*FindTable("Items_Log"), EngineType::Sqlite),
              "CREATE TABLE Items_Log (\n"
              "    P_Id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
              "    Ch_Date INTEGER NOT NULL,\n"
              "    Ch_Time INTEGER NOT NULL,\n"
              "    SQL_Batch TEXT NOT NULL\n"
              ")");

    // Counts statements that contain the text, not occurrences: a function body naming Items_Log
    // five times adds 1. The search respects case.
    auto mentions = [](const std::vector<std::string>& script, std::string_view what) {
        return std::count_if(script.begin(), script.end(),
                             [&](const std::string& s) { return s.find(what) != std::string::npos; });
    };
    const auto sqlite = CreationScript(EngineType::Sqlite);
    const auto postgres = CreationScript(EngineType::Postgres);
    EXPECT_EQ(mentions(sqlite, "Items_Log"), 0);
    // The file database's only triggers raise the catalogue's version.
    EXPECT_EQ(mentions(sqlite, "CREATE TRIGGER"), 3);
    // The same number as the count of all triggers above, which proves that no other kind of
    // trigger is among them.
    EXPECT_EQ(mentions(sqlite, "CREATE TRIGGER Items_catalogue_"), 3);
    EXPECT_EQ(mentions(postgres, "CREATE TABLE Items_Log"), 1);
    // The 27 are the log triggers, checked against LogTriggerNames() below; a new log trigger
    // changes the three numbers 27 together.
    EXPECT_EQ(mentions(postgres, "CREATE TRIGGER"), 27 + 2);
    EXPECT_EQ(LogTriggerNames().size(), 27u);
    EXPECT_EQ(mentions(postgres, "CREATE OR REPLACE FUNCTION"), 27 + 1 + 6);
}

// Script order: the tables of both engines in order, each followed by its indexes, then
// the server's own log tables, then the seed rows.
TEST(SchemaScript, Order) {
    for (EngineType engine : {EngineType::Sqlite, EngineType::Postgres}) {
        const auto script = CreationScript(engine);
        size_t pos = 0;
        // Looks for the exact statement from the last match onwards, so one that stands too early
        // is not found. Other statements in between are tolerated. After a miss pos is at the end
        // of the script and the later searches fail too, so the first failure is the one to read.
        auto find = [&](const std::string& statement) {
            auto it = std::find(script.begin() + pos, script.end(), statement);
            EXPECT_NE(it, script.end()) << statement.substr(0, 60);
            pos = it - script.begin();
        };
        // Two passes over the tables: the server's 112 to 114 come after 118, despite their
        // ordinals. On the file database the second pass skips them through CreatedOn.
        for (EngineScope scope : {EngineScope::BothEngines, EngineScope::ServerOnly}) {
            for (const TableDef& t : Tables()) {
                if (t.scope != scope || !CreatedOn(t, engine)) continue;
                for (const std::string& s : CreateTableWithIndexes(t, engine)) find(s);
            }
        }
        for (const SeedRows& s : Seeds()) {
            for (const std::string& insert : InsertStatements(s, engine)) find(insert);
        }
        // The ordered search would overlook an extra or repeated INSERT; the exact count catches
        // it.
        EXPECT_EQ(std::count_if(script.begin(), script.end(),
                                [](const std::string& s) { return StartsWithText(s, "INSERT INTO"); }),
                  481);
    }
    // Numbers are written bare and text in single quotes, with the column names listed, so the row
    // does not depend on the table's column order.
    EXPECT_EQ(InsertStatements(*SeedsOf("LCCard")[0], EngineType::Sqlite)[0],
              "INSERT INTO LCCard (Item_id, Name_a, Name_e) VALUES (1, 'فيزا', 'VISA')");
}

}  // namespace
}  // namespace tallyra::schema
