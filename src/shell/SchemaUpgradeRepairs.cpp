// Repairs that databases of the current version may still need: other documents' numbers
// kept in 16-bit columns on the server, name search indexes made with a folding of fewer
// letter forms, a stock-row delete trigger that logged its row without the store, the
// record of the cashiers' ends of day, the tables of the login and registration counts,
// kits' stock rows that counted what their parts hold, the web shop's catalogue version and
// page indexes, seeded names spelt wrong, the lines' key on item and batch that the stock's
// later days could not read by day, and on the server the room for updates on the pages of
// the tables every posting updates.
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "lib/IntDates.h"
#include "lib/LibraryDialogs.h"
#include "lib/SearchText.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "schema/CatalogueVersion.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"
#include "schema/ServerObjects.h"
#include "shell/SchemaUpgrade.h"

namespace tallyra {

namespace {

// Columns that hold another document's number or line, both 32-bit: a return against
// invoice 40,000 names it here.
constexpr std::pair<const char*, const char*> kDocumentNumberColumns[] = {
    {"Trans_a", "Serial_id"},
    {"Trans_b", "Serial_id"},
    {"Trans_b", "Return_id"},
};

std::vector<std::pair<const schema::TableDef*, const schema::Index*>> SearchKeys(db::EngineType engine) {
    std::vector<std::pair<const schema::TableDef*, const schema::Index*>> keys;
    for (const schema::TableDef& table : schema::Tables()) {
        if (!schema::CreatedOn(table, engine)) continue;
        for (const schema::Index& index : table.indexes)
            if (index.key == schema::IndexKey::SearchFold) keys.emplace_back(&table, &index);
    }
    return keys;
}

constexpr std::string_view kStockDeleteTrigger = "Items_stock_Delete_log";

// The lines' index on their item and batch, also keyed by expiry and day: the stock's
// later days read a row's lines after a day through it. Earlier releases kept it on item
// and batch alone, beside an index of their own (named here) on all four, both written at
// every line saved.
struct TLineKey {
    const char* table;
    const char* index;
    const char* former;
};
constexpr TLineKey kLineKeys[] = {{"Trans_b", "Trans_b_Key_2", "ix_Trans_b_Row_Date"},
                                  {"Trans_pos_b", "Trans_pos_b_Key_2", "ix_Trans_pos_b_Row_Date"}};

// The stored definitions of the search indexes and of the lines' keys, and of the lines'
// former indexes, those that exist, by name in lower case, in one read (every connection
// asks).
std::map<std::string, std::string> KeyDefinitions(db::Connection& db) {
    std::vector<std::string> names;
    for (const auto& [table, index] : SearchKeys(db.Engine())) names.push_back(index->name);
    for (const TLineKey& key : kLineKeys) {
        names.emplace_back(key.index);
        names.emplace_back(key.former);
    }
    db::Params values;
    std::string marks;
    for (const std::string& name : names) {
        values.emplace_back(name);
        marks += marks.empty() ? "lower(?)" : ", lower(?)";
    }
    const std::string sql =
        db.Engine() == db::EngineType::Sqlite
            ? "SELECT lower(name), sql FROM sqlite_master WHERE type = 'index' AND lower(name) IN (" + marks + ")"
            : "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() AND indexname IN (" +
                  marks + ")";
    db::RecordSet rs = db.Query(sql, values);
    std::map<std::string, std::string> definitions;
    for (size_t r = 0; r < rs.RowCount(); ++r) definitions[rs.Value(r, 0).AsString()] = rs.Value(r, 1).AsString();
    return definitions;
}

}  // namespace

bool TDBUpgrade::DocumentNumbersReady() {
    db::Connection& db = conn_.Db();
    // The file database keeps any whole number in a column, whatever its declaration.
    if (db.Engine() != db::EngineType::Postgres) return true;
    std::string pairs;
    db::Params values;
    for (const auto& [table, column] : kDocumentNumberColumns) {
        pairs += std::string(pairs.empty() ? "" : " OR ") + "(table_name = lower(?) AND column_name = lower(?))";
        values.emplace_back(std::string(table));
        values.emplace_back(std::string(column));
    }
    return db.Scalar(
                 "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() AND "
                 "data_type = 'smallint' AND (" +
                     pairs + ")",
                 values)
               .AsInt() == 0;
}

void TDBUpgrade::WidenDocumentNumbers() {
    for (const auto& [table, column] : kDocumentNumberColumns) {
        for (const db::ColumnInfo& c : conn_.Db().Columns(table)) {
            if (SameText(c.name, column) && LowerAscii(c.declaredType) == "smallint")
                Execute("ALTER TABLE " + std::string(table) + " ALTER COLUMN " + column + " TYPE INTEGER");
        }
    }
}

const std::map<std::string, std::string>& TDBUpgrade::StoredKeyDefinitions() {
    if (!keyDefinitions_) keyDefinitions_ = KeyDefinitions(conn_.Db());
    return *keyDefinitions_;
}

bool TDBUpgrade::SearchKeysReady() {
    // A table an older release lacks gets its indexes with the table.
    for (const auto& [table, index] : SearchKeys(conn_.Db().Engine())) {
        const auto stored = StoredKeyDefinitions().find(LowerAscii(index->name));
        if (stored != StoredKeyDefinitions().end() && !FoldsAsSearchesDo(stored->second)) return false;
    }
    return true;
}

bool TDBUpgrade::LineKeysReady() {
    for (const TLineKey& key : kLineKeys) {
        if (StoredKeyDefinitions().count(LowerAscii(key.former))) return false;
        const auto stored = StoredKeyDefinitions().find(LowerAscii(key.index));
        if (stored != StoredKeyDefinitions().end() && LowerAscii(stored->second).find("trans_date") == std::string::npos)
            return false;
    }
    return true;
}

void TDBUpgrade::WidenLineKeys() {
    db::Connection& db = conn_.Db();
    for (const TLineKey& key : kLineKeys) {
        const schema::TableDef* table = schema::FindTable(key.table);
        const schema::Index* index = table ? table->FindIndex(key.index) : nullptr;
        if (!index || !TableExists(key.table)) continue;
        if (IndexExists(key.table, key.former)) Execute(std::string("DROP INDEX ") + key.former);
        if (IndexExists(key.table, key.index)) Execute(std::string("DROP INDEX ") + key.index);
        Execute(schema::CreateIndexStatement(*table, *index, db.Engine()));
    }
}

void TDBUpgrade::UpgradeSearchKeys() {
    db::Connection& db = conn_.Db();
    for (const auto& [table, index] : SearchKeys(db.Engine())) {
        if (!IndexExists(table->name, index->name)) continue;
        Execute("DROP INDEX " + index->name);
        Execute(schema::CreateIndexStatement(*table, *index, db.Engine()));
    }
}

// A stock row's delete replayed without its store empties the item in every store of the
// receiving installation. A database without the change logs is left without them.
bool TDBUpgrade::StockLogTriggersReady() {
    db::Connection& db = conn_.Db();
    if (db.Engine() != db::EngineType::Postgres) return true;
    const db::RecordSet rs =
        db.Query("SELECT prosrc FROM pg_proc WHERE proname = lower(?)", {std::string(kStockDeleteTrigger)});
    for (size_t r = 0; r < rs.RowCount(); ++r)
        if (rs.Value(r, 0).AsString().find("Store_id = ") == std::string::npos) return false;
    return true;
}

void TDBUpgrade::RenewStockLogTriggers() {
    for (const std::string& statement : schema::LogTriggerStatements())
        if (statement.find(kStockDeleteTrigger) != std::string::npos) Execute(statement);
}

bool TDBUpgrade::EndOfDayTablesReady() { return TableExists("POS_CheckOut") && TableExists("POS_CheckOut_Lines"); }

// The tables and what was handed over before them, in one unit: either both tables come with
// the slips already counted, or nothing changes and the next connection tries again.
void TDBUpgrade::AddEndOfDayTables() {
    db::Connection& db = conn_.Db();
    db::TransactionGuard unit(db);
    for (const char* name : {"POS_CheckOut", "POS_CheckOut_Lines"}) {
        if (TableExists(name)) continue;
        for (const std::string& sql : schema::CreateTableWithIndexes(*schema::FindTable(name), db.Engine()))
            Execute(sql);
    }
    statement_ = "the card and cheque slips handed over before";
    RecordEarlierHandOvers(db);
    unit.Commit();
}

void RecordEarlierHandOvers(db::Connection& db) {
    db.Execute(
        "Insert Into POS_CheckOut_Lines (POS_id, CheckOut_id, Voucher_type, Voucher_id, Amount) Select POS_id, 1, "
        "Trans_type, Trans_id, Coalesce(Credits, 0) - Coalesce(Debits, 0) From POS_Vouchers Where Deleted = 0 And "
        "Pay_mode In (1, 2) And Out_Of_Box <> 0");
    db.Execute(
        "Insert Into POS_CheckOut (POS_id, CheckOut_id, Trans_date, Trans_Time, User_id, Draw_id, Amount) Select "
        "POS_id, 1, ?, 0, 0, 0, Sum(Amount) From POS_CheckOut_Lines Group By POS_id",
        {DateToInt(Today())});
}

constexpr const char* kKitRowsWithStock =
    "SELECT s.Store_id, s.Item_id, s.Batch_id, s.Exp_date, s.Qty_in, s.Qty_out, s.Qty_book FROM Items_stock s "
    "JOIN Items i ON i.Item_id = s.Item_id WHERE i.Is_asm <> 0 AND (s.Qty_in <> 0 OR s.Qty_out <> 0 OR "
    "COALESCE(s.Qty_book, 0) <> 0) ORDER BY s.Store_id, s.Item_id, s.Batch_id, s.Exp_date";

// The same rows asked for from the kits: every session's start asks whether there is one,
// and the kits are few and found by the Is_asm index, where the stock rows are many.
constexpr const char* kAnyKitRowWithStock =
    "SELECT 1 FROM Items i JOIN Items_stock s ON s.Item_id = i.Item_id WHERE (i.Is_asm > 0 OR i.Is_asm < 0) AND "
    "(s.Qty_in <> 0 OR s.Qty_out <> 0 OR COALESCE(s.Qty_book, 0) <> 0) LIMIT 1";

bool TDBUpgrade::KitStockRowsReady() {
    // A database without stock holds no kit rows to empty.
    if (!TableExists("Items") || !TableExists("Items_stock")) return true;
    return conn_.Db().Query(kAnyKitRowWithStock).Empty();
}

// The parts already hold what such a row counts: a kit received or returned put its parts
// on their own rows as well. What each row held is logged once the rows are emptied.
void TDBUpgrade::EmptyKitStockRows() {
    db::Connection& db = conn_.Db();
    db::TransactionGuard unit(db);
    statement_ = kKitRowsWithStock;
    const db::RecordSet rows = db.Query(kKitRowsWithStock);
    std::vector<std::string> emptied;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        emptied.push_back("Schema upgrade: kit " + rows.Value(r, 1).AsString() + " held stock of its own in store " +
                      rows.Value(r, 0).AsString() + ", batch " + rows.Value(r, 2).AsString() + ", expiry " +
                      rows.Value(r, 3).AsString() + " (in " + rows.Value(r, 4).AsCurrency().ToString() + ", out " +
                      rows.Value(r, 5).AsCurrency().ToString() + ", booked " +
                      (rows.Value(r, 6).IsNothing() ? Currency() : rows.Value(r, 6).AsCurrency()).ToString() +
                      "); its parts hold it, the row was emptied.");
        statement_ = "UPDATE Items_stock SET Qty_in = 0, Qty_out = 0, Qty_book = 0 (kit " +
                     rows.Value(r, 1).AsString() + ")";
        db.Execute(
            "UPDATE Items_stock SET Qty_in = 0, Qty_out = 0, Qty_book = 0 WHERE Store_id = ? AND Item_id = ? AND "
            "Batch_id = ? AND Exp_date = ?",
            {rows.Value(r, 0), rows.Value(r, 1), rows.Value(r, 2), rows.Value(r, 3)});
    }
    unit.Commit();
    for (const std::string& line : emptied) WriteDebugLog(line);
}

// Databases made before the server processes shared their login and registration counts.
bool TDBUpgrade::ThrottleTablesReady() {
    return TableExists("Throttle_Tries") && TableExists("Throttle_Locks");
}

void TDBUpgrade::MakeThrottleTables() {
    EnsureTable("Throttle_Tries");
    EnsureTable("Throttle_Locks");
}

// Databases made before the server processes compared a version of the settings.
bool TDBUpgrade::SettingsVersionReady() { return TableExists("Settings_Version"); }

void TDBUpgrade::MakeSettingsVersion() { EnsureTable("Settings_Version"); }

namespace {

constexpr const char* kCataloguePageIndexes[] = {"ix_Items_web_page", "ix_Items_web_group"};
// Earlier releases' index of the shop's counts: its kit flag drew the planner away from the
// pages' own indexes.
constexpr const char* kEarlierCatalogueIndex = "ix_Items_web";

// Which of the names are indexes or triggers of Items, in lower case, in one read (every
// connection asks).
std::set<std::string> ItemsObjectsNamed(db::Connection& db, const std::vector<std::string>& names) {
    std::string marks;
    db::Params values;
    for (const std::string& name : names) {
        marks += marks.empty() ? "lower(?)" : ", lower(?)";
        values.emplace_back(name);
    }
    const std::string sql =
        db.Engine() == db::EngineType::Sqlite
            ? "SELECT lower(name) FROM sqlite_master WHERE type IN ('index', 'trigger') AND lower(tbl_name) = 'items' "
              "AND lower(name) IN (" + marks + ")"
            : "SELECT n FROM (SELECT indexname AS n FROM pg_indexes WHERE schemaname = current_schema() AND "
              "tablename = 'items' UNION ALL SELECT tgname FROM pg_trigger WHERE NOT tgisinternal AND "
              "tgrelid = to_regclass('items')) o WHERE n IN (" + marks + ")";
    const db::RecordSet rs = db.Query(sql, values);
    std::set<std::string> found;
    for (size_t r = 0; r < rs.RowCount(); ++r) found.insert(LowerAscii(rs.Value(r, 0).AsString()));
    return found;
}

}  // namespace

// Databases made before the shop read its pages by key and kept its counts by version.
bool TDBUpgrade::CatalogueVersionReady() {
    if (!TableExists("Items")) return true;
    if (!TableExists("Catalogue_Version")) return false;
    db::Connection& db = conn_.Db();
    std::vector<std::string> wanted = schema::CatalogueVersionTriggerNames(db.Engine());
    wanted.insert(wanted.end(), std::begin(kCataloguePageIndexes), std::end(kCataloguePageIndexes));
    std::vector<std::string> asked = wanted;
    asked.emplace_back(kEarlierCatalogueIndex);
    const std::set<std::string> found = ItemsObjectsNamed(db, asked);
    if (found.count(LowerAscii(kEarlierCatalogueIndex))) return false;
    for (const std::string& name : wanted)
        if (!found.count(LowerAscii(name))) return false;
    return true;
}

void TDBUpgrade::MakeCatalogueVersion() {
    EnsureTable("Catalogue_Version");
    const schema::TableDef& items = *schema::FindTable("Items");
    for (const char* name : kCataloguePageIndexes)
        if (!IndexExists("Items", name))
            Execute(schema::CreateIndexStatement(items, *items.FindIndex(name), conn_.Db().Engine()));
    if (IndexExists("Items", kEarlierCatalogueIndex)) Execute(std::string("DROP INDEX ") + kEarlierCatalogueIndex);
    for (const std::string& statement : schema::CatalogueVersionStatements(conn_.Db().Engine())) Execute(statement);
}

namespace {

// A seeded lookup name that earlier releases wrote misspelt: the row by its number, and the
// words it was given. Documents name a delivery state by its number (DeliveryStatus_id, a
// log's BeforeSate_ID and NextSate_ID) and the lists pick it by number, never by its words,
// so the words may change under stored rows. A name the shop changed itself is left alone.
struct TMisspeltSeed {
    const char* table;
    const char* keyColumn;
    int key;
    const char* column;
    const char* misspelt;
};

constexpr TMisspeltSeed kMisspeltSeeds[] = {
    {"LDeliveryState", "Item_id", 7, "Name_e", "Proccess done"},
};

// The words a new database receives for the row.
std::string SeededText(const TMisspeltSeed& seed) {
    for (const schema::SeedRows* rows : schema::SeedsOf(seed.table)) {
        const auto column = [&](std::string_view name) {
            const auto at = std::find_if(rows->columns.begin(), rows->columns.end(),
                                         [&](const std::string& c) { return SameText(c, name); });
            return size_t(at - rows->columns.begin());
        };
        const size_t key = column(seed.keyColumn), text = column(seed.column);
        for (const std::vector<Variant>& row : rows->rows)
            if (key < row.size() && text < row.size() && row[key].AsInt() == seed.key) return row[text].AsString();
    }
    throw std::logic_error(std::string("No seeded row ") + seed.table + " " + std::to_string(seed.key));
}

// The misspelt row, as a statement's condition on its table.
std::string MisspeltRow(const TMisspeltSeed& seed) {
    return std::string(" WHERE ") + seed.keyColumn + " = ? AND " + seed.column + " = ?";
}

}  // namespace

bool TDBUpgrade::DeliveryStateNamesReady() {
    for (const TMisspeltSeed& seed : kMisspeltSeeds) {
        if (!TableExists(seed.table)) continue;
        const std::string sql = std::string("SELECT 1 FROM ") + seed.table + MisspeltRow(seed) + " LIMIT 1";
        if (!conn_.Db().Query(sql, {seed.key, seed.misspelt}).Empty()) return false;
    }
    return true;
}

void TDBUpgrade::SpellDeliveryStateNames() {
    for (const TMisspeltSeed& seed : kMisspeltSeeds) {
        if (!TableExists(seed.table)) continue;
        statement_ = std::string("UPDATE ") + seed.table + " SET " + seed.column + " = ?" + MisspeltRow(seed);
        conn_.Db().Execute(statement_, {SeededText(seed), seed.key, seed.misspelt});
    }
}

namespace {

// The tables of the database that lack their page fill option, by name as described.
std::vector<const schema::TableDef*> TablesWithoutPageFill(db::Connection& db) {
    std::string names;
    for (const schema::TableDef& table : schema::Tables())
        if (!schema::PageFillOption(table, db.Engine()).empty())
            names += (names.empty() ? "" : ",") + LowerAscii(table.name);
    std::vector<const schema::TableDef*> missing;
    if (names.empty()) return missing;
    // A table an older release lacks gets the option when it is made.
    const db::RecordSet rs = db.Query(
        "SELECT relname, COALESCE(array_to_string(reloptions, ','), '') FROM pg_class WHERE relkind = 'r' AND "
        "pg_table_is_visible(oid) AND relname = ANY (string_to_array(?, ','))",
        {names});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const schema::TableDef* table = schema::FindTable(rs.Value(r, 0).AsString());
        const std::string options = "," + rs.Value(r, 1).AsString() + ",";
        if (table && options.find("," + schema::PageFillOption(*table, db.Engine()) + ",") == std::string::npos)
            missing.push_back(table);
    }
    return missing;
}

}  // namespace

bool TDBUpgrade::PageFillReady() { return TablesWithoutPageFill(conn_.Db()).empty(); }

void TDBUpgrade::LeaveRoomForUpdates() {
    db::Connection& db = conn_.Db();
    for (const schema::TableDef* table : TablesWithoutPageFill(db))
        Execute("ALTER TABLE " + table->name + " SET (" + schema::PageFillOption(*table, db.Engine()) + ")");
}

}  // namespace tallyra
