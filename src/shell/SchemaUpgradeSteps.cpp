// The four upgrade steps, each addition in the order the releases made them, and the
// move of stored passwords to hashes.
#include <algorithm>
#include <regex>

#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "shell/PasswordHash.h"
#include "shell/SchemaUpgrade.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"

namespace tallyra {

using namespace schema::sql;
using schema::Column;
using schema::Default;

namespace {

// The List_Names rows of a new database whose list is one of these.
schema::SeedRows ListNamesOf(std::initializer_list<int> lists) {
    schema::SeedRows block{"List_Names", {}, {}};
    for (const schema::SeedRows* names : schema::SeedsOf("List_Names")) {
        block.table = names->table;
        block.columns = names->columns;
        for (const auto& row : names->rows)
            if (std::find(lists.begin(), lists.end(), row[0].AsInt()) != lists.end()) block.rows.push_back(row);
    }
    return block;
}

// The user lists' rows that databases before the custody release lacked: the lists of
// months and religions, then the job and card-type lists with their first rows.
std::vector<schema::SeedRows> MonthAndReligionLists() {
    std::vector<schema::SeedRows> rows{ListNamesOf({1, 2, 6, 8})};
    for (const schema::SeedRows* lists : schema::SeedsOf("Lists")) rows.push_back(*lists);
    return rows;
}

std::vector<schema::SeedRows> JobAndCardLists() {
    return {
        ListNamesOf({7, 9, 10, 11}),
        {
            .table = "Lists",
            .columns = {"List_Id", "Item_Id", "Name_a", "Name_e", "Can_Del", "Can_Edit"},
            .rows =
                {
                    {10, 1, "VIsa", "Visa", 1, 1},
                    {10, 2, "Master Card", "Master Card", 1, 1},
                    {7, 1, "طبيب", "Doctor", 1, 1},
                    {7, 2, "مهندس", "Engineer", 1, 1},
                    {7, 3, "مدير", "Manager", 1, 1},
                    {7, 4, "محاسب", "Accountant", 1, 1},
                    {7, 5, "تاجر", "Monger", 1, 1},
                    {7, 6, "آخر", "آخر", 1, 1},
                },
        },
    };
}

}  // namespace

// Items.Photo becomes VARCHAR(250). Photo names already kept in a text column of another
// size stay; a column of another kind (pictures, not names) is replaced by an empty one.
void TDBUpgrade::RetypePhotoColumn() {
    db::Connection& db = conn_.Db();
    const std::string photo = "Photo " + schema::EngineColumnType(VARCHAR(250), db.Engine());
    const std::vector<db::ColumnInfo> columns = db.Columns("Items");
    auto it =
        std::find_if(columns.begin(), columns.end(), [](const db::ColumnInfo& c) { return SameText(c.name, "Photo"); });
    if (it == columns.end()) {
        Execute("ALTER TABLE Items ADD " + photo);
        return;
    }
    if (it->type == db::FieldType::Text && it->size == 250) return;
    db::TransactionGuard unit(db);
    if (it->type == db::FieldType::Text) {
        Execute("ALTER TABLE Items ADD Photo_upgraded " + schema::EngineColumnType(VARCHAR(250), db.Engine()));
        Execute("UPDATE Items SET Photo_upgraded = SUBSTR(Photo, 1, 250)");
        Execute("ALTER TABLE Items DROP COLUMN Photo");
        Execute("ALTER TABLE Items RENAME COLUMN Photo_upgraded TO Photo");
    } else {
        Execute("ALTER TABLE Items DROP COLUMN Photo");
        Execute("ALTER TABLE Items ADD " + photo);
    }
    unit.Commit();
}

// The extra photos table of the web-shop release. One that already has its columns keeps
// its rows; an older table of another shape is replaced.
void TDBUpgrade::RecreateItemsPhotosUnlessCurrent() {
    const schema::TableDef* table = schema::FindTable("Items_Photos");
    if (TableExists(table->name)) {
        bool current = true;
        for (const Column& c : table->columns) current = current && FieldExists(table->name, c.name);
        if (current) {
            EnsureIndexes(*table);
            return;
        }
        db::TransactionGuard unit(conn_.Db());
        Execute("DROP TABLE " + table->name);
        EnsureTable(table->name);
        unit.Commit();
        return;
    }
    EnsureTable(table->name);
}

void TDBUpgrade::Step1() { RetypePhotoColumn(); }

void TDBUpgrade::Step2() {
    std::vector<Addition> additions{
        {"Purchase_a", {"Items_cost", MONEY, Default(0)}},
        {"Purchase_b", {"Cost", MONEY, Default(0)}},
        {"Trans_a", {"Serial_id", INTEGER}},
        {"Trans_b", {"Serial_id", INTEGER}},
    };
    for (const char* table : {"Trans_a", "Trans_b", "Trans_pos_a", "Trans_pos_b"}) {
        additions.push_back({table, {"TaxAmount", FLOAT, Default(0)}});
        additions.push_back({table, {"TaxPercent", FLOAT, Default(0)}});
    }
    additions.push_back({"Items", {"Has_VAT", BIT, Default(1)}});
    for (const char* table : {"Offers_a", "Offers_b"}) {
        additions.push_back({table, {"TaxAmount", FLOAT, Default(0)}});
        additions.push_back({table, {"TaxPercent", FLOAT, Default(0)}});
    }
    AddMissingColumns(additions);
}

void TDBUpgrade::Step3() {
    AddMissingColumns({
        {"Customers", {"Approved", BIT, Default(0)}},
        {"Customers", {"Reg_Date", INTEGER, Default(0)}},
        {"Customers", {"EnableLogin", BIT, Default(0)}},
        {"Customers", {"Parent_id", INTEGER, Default(0)}},
        {"Customers", {"User_name", VARCHAR(50)}},
        {"Customers", {"User_pass", VARCHAR(kPasswordColumnWidth)}},
        {"Customers", {"Features", INTEGER, Default(4095)}},
        {"Customers", {"Expires", BIT, Default(0)}},
        {"Customers", {"Expire_date", INTEGER, Default(0)}},
        {"Customers", {"Expired", BIT, Default(0)}},
    });
    RecreateItemsPhotosUnlessCurrent();
    AddMissingColumns({
        {"Items", {"Visible_inWebPage", BIT, Default(1)}},
        {"Items", {"WebSitePrice", MONEY, Default(0)}},
        {"Items", {"WebSiteShotDesc", TEXT}},
        {"Items", {"WebSiteDescription", TEXT}},
        {"Trans_a", {"ISWebSite", BIT, Default(0)}},
        {"Trans_b", {"ISWebSite", BIT, Default(0)}},
        {"Customers", {"gps_location", TEXT}},
        {"Customers", {"gps_Latitude", VARCHAR(100)}},
        {"Customers", {"gps_Longitude", VARCHAR(100)}},
        {"Stores", {"gps_Latitude", VARCHAR(100)}},
        {"Stores", {"gps_Longitude", VARCHAR(100)}},
        {"Customers", {"Favourite_Store_id", SMALLINT}},
    });
    EnsureTable("Stores_user");
    AddMissingColumns({
        {"Trans_a", {"DeliveryStatus_id", SMALLINT}},
        {"Trans_a", {"DeliveryDate", INTEGER}},
    });
    EnsureTable("LDeliveryState");
    EnsureTable("Trans_A_Action_Log");
}

void TDBUpgrade::Step4() {
    for (const char* table : {"Table_02", "Firms", "LNational", "Employees", "Custody_Type", "Custody_status",
                              "Custody_LTType", "Custody_List", "Custody_Barcode", "Custody_ledger", "Custody_stock",
                              "Custody_Request_a", "Custody_b_REQ", "Custody_Trans_a", "Custody_Trans_b", "Emp_Docs"}) {
        EnsureTable(table);
    }
    InsertMissingRows(MonthAndReligionLists(), "month and religion lists");
    for (const char* table :
         {"CustodyStock_a", "CustodyStock_b", "L00",       "L01",         "L02",     "L03",     "L04",     "L05",
          "Makers",         "Dealers",        "Assets",    "Assets_info", "Trans_1", "Trans_2", "Trans_3", "Trans_4",
          "Asset_Docs",     "CVoucherTypes",  "CVouchers", "PayMethods"}) {
        EnsureTable(table);
    }
    InsertMissingRows(JobAndCardLists(), "job and card-type lists");
    EnsureTable("cCash_ledger");
    EnsureTable("cCust_ledger");
    // Employees tables made before the custody cash release lack the balance columns.
    AddMissingColumns({
        {"Employees", {"Debits", MONEY, Default(0)}},
        {"Employees", {"Credits", MONEY, Default(0)}},
    });
}

namespace {

constexpr const char* kPasswordTables[][2] = {{"secUsers", "User_id"}, {"Customers", "Cust_id"}};

}  // namespace

bool TDBUpgrade::PasswordColumnsReady() {
    for (const auto& [table, key] : kPasswordTables) {
        (void)key;
        for (const db::ColumnInfo& c : ColumnsOf(table)) {
            if (SameText(c.name, "User_pass") && c.size > 0 && c.size < kPasswordColumnWidth) return false;
        }
    }
    return true;
}

void TDBUpgrade::UpgradePasswordColumns() {
    for (const auto& [table, key] : kPasswordTables) {
        (void)key;
        bool narrow = false;
        for (const db::ColumnInfo& c : conn_.Db().Columns(table)) {
            narrow = narrow || (SameText(c.name, "User_pass") && c.size > 0 && c.size < kPasswordColumnWidth);
        }
        if (narrow) WidenPasswordColumn(table);
    }
}

void TDBUpgrade::WidenPasswordColumn(std::string_view table) {
    db::Connection& db = conn_.Db();
    const std::string type = "VARCHAR(" + std::to_string(kPasswordColumnWidth) + ")";
    if (db.Engine() == db::EngineType::Postgres) {
        Execute("ALTER TABLE " + std::string(table) + " ALTER COLUMN User_pass TYPE " + type);
        return;
    }
    // The file database cannot change a column's declaration in place: the table is made
    // again under its own declaration with the one type changed, its rows copied, and its
    // indexes made again.
    statement_ = "reading the declaration of " + std::string(table);
    db::RecordSet declared = db.Query(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)", {std::string(table)});
    if (declared.Empty()) throw db::DbError("No table " + std::string(table));
    const std::string name = declared.Value(0, 0).AsString();
    std::string sql = declared.Value(0, 1).AsString();
    const std::regex column(R"((\bUser_pass\s+)N?(?:VAR)?CHAR\s*\(\s*\d+\s*\))", std::regex::icase);
    if (!std::regex_search(sql, column)) throw db::DbError("Cannot read the password column of " + name);
    sql = std::regex_replace(sql, column, "$1" + type, std::regex_constants::format_first_only);
    const std::string rebuilt = "tallyra_rebuilt_" + LowerAscii(name);
    const std::regex head(R"(^\s*CREATE\s+TABLE\s+(?:"[^"]+"|\[[^\]]+\]|`[^`]+`|\w+))", std::regex::icase);
    sql = std::regex_replace(sql, head, "CREATE TABLE " + rebuilt, std::regex_constants::format_first_only);
    db::RecordSet indexes =
        db.Query("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL", {name});
    db::TransactionGuard unit(db);
    Execute(sql);
    Execute("INSERT INTO " + rebuilt + " SELECT * FROM " + name);
    Execute("DROP TABLE " + name);
    Execute("ALTER TABLE " + rebuilt + " RENAME TO " + name);
    for (size_t r = 0; r < indexes.RowCount(); ++r) Execute(indexes.Value(r, 0).AsString());
    unit.Commit();
}

// Each stored letter-pair code becomes the hash of the password it codes, so every
// password that opened an account before opens it still, and none can be read back.
// Hashing is slow on purpose (a tenth of a second and more a row), so no lock is held
// while it runs: the rows still holding codes are read, each hash is computed outside any
// unit, and each row is written in a short unit of its own, only when it still holds the
// code that was hashed. Whether a row is converted is its own value's business, so a run
// cut short, or two sessions converting at once, leave every row right.
void TDBUpgrade::ConvertStoredPasswords() {
    db::Connection& db = conn_.Db();
    for (const auto& [table, keyColumn] : kPasswordTables) {
        const std::string t(table), key(keyColumn);
        if (!FieldExists(t, "User_pass")) continue;
        statement_ = "reading the stored passwords of " + t;
        db::RecordSet rs = db.Query("SELECT " + key + ", User_pass FROM " + t +
                                    " WHERE User_pass IS NOT NULL AND User_pass NOT LIKE '$argon2id$%'");
        const std::string update = "UPDATE " + t + " SET User_pass = ? WHERE " + key + " = ? AND User_pass = ?";
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            const std::string stored = rs.Value(r, 1).AsString();
            if (IsPasswordHash(stored)) continue;
            // An empty code is an account nobody gave a password (a customer entered by
            // staff): it gets none, rather than a hash that two empty boxes would open.
            const std::string password = DecodeLetterPairs(stored);
            const Variant hash = password.empty() ? Variant::Null() : Variant(HashPassword(password));
            statement_ = update;
            db::TransactionGuard unit(db);
            db.Execute(update, {hash, rs.Value(r, 0), stored});
            unit.Commit();
        }
    }
}

}  // namespace tallyra
