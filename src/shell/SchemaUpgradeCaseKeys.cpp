// The upgrade of the unique name, code and barcode indexes to indexes on lower(): older
// databases compared those texts with their letter case, so "Tea" stood beside "TEA".
#include <string>
#include <vector>

#include "lib/LibraryDialogs.h"
#include "platform/db/TextFold.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"
#include "shell/SchemaUpgrade.h"

namespace tallyra {

namespace {

struct TCaseFreeKey {
    const schema::TableDef* table;
    const schema::Index* index;
};

std::vector<TCaseFreeKey> CaseFreeKeys(db::EngineType engine) {
    std::vector<TCaseFreeKey> keys;
    for (const schema::TableDef& table : schema::Tables()) {
        if (!schema::CreatedOn(table, engine)) continue;
        for (const schema::Index& index : table.indexes)
            if (index.key == schema::IndexKey::Lower) keys.push_back({&table, &index});
    }
    return keys;
}

// The stored definition of an index, in lower case; empty when there is none.
std::string IndexDefinition(db::Connection& db, const std::string& index) {
    const char* sql = db.Engine() == db::EngineType::Sqlite
                          ? "SELECT lower(sql) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(?)"
                          : "SELECT lower(indexdef) FROM pg_indexes WHERE schemaname = current_schema() "
                            "AND indexname = lower(?)";
    return db.Scalar(sql, {index}).AsString();
}

bool ComparesLower(const std::string& definition) { return definition.find("lower(") != std::string::npos; }

}  // namespace

bool TDBUpgrade::CaseFreeKeysReady() {
    // One read for all of them: every connection asks.
    db::Connection& db = conn_.Db();
    db::Params names;
    std::string marks;
    for (const TCaseFreeKey& key : CaseFreeKeys(db.Engine())) {
        names.emplace_back(key.index->name);
        marks += marks.empty() ? "lower(?)" : ", lower(?)";
    }
    std::string sql = db.Engine() == db::EngineType::Sqlite
                          ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) IN (" + marks +
                                ") AND lower(sql) NOT LIKE '%lower(%'"
                          : "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname IN (" +
                                marks + ") AND lower(indexdef) NOT LIKE '%lower(%'";
    // A table an older release lacks gets its indexes with the table.
    return db.Scalar(sql, names).AsInt() == 0;
}

void TDBUpgrade::UpgradeCaseFreeKeys() {
    db::Connection& db = conn_.Db();
    for (const TCaseFreeKey& key : CaseFreeKeys(db.Engine())) {
        const std::string& name = key.index->name;
        std::string definition = IndexDefinition(db, name);
        if (definition.empty() || ComparesLower(definition)) continue;
        const std::string& column = key.index->columns.front();
        statement_ = "twins of " + key.table->name + "." + column;
        db::RecordSet twins = db.Query("SELECT lower(" + column + "), COUNT(*) FROM " + key.table->name + " WHERE " +
                                       column + " IS NOT NULL GROUP BY lower(" + column + ") HAVING COUNT(*) > 1");
        if (!twins.Empty()) {
            // Merging rows is the owner's decision: the old index stays until the twins differ.
            std::string list;
            for (size_t r = 0; r < twins.RowCount(); ++r)
                list += (list.empty() ? "\"" : ", \"") + twins.Value(r, 0).AsString() + "\" (" +
                        twins.Value(r, 1).AsString() + ")";
            WriteDebugLog("Schema upgrade: " + key.table->name + "." + column +
                           " holds texts that differ only in letter case: " + list + "; index " + name +
                           " still compares letter case.");
            continue;
        }
        Execute("DROP INDEX " + name);
        Execute(schema::CreateIndexStatement(*key.table, *key.index, db.Engine()));
    }
}

bool TDBUpgrade::FoldedKeysReady() {
    db::Connection& db = conn_.Db();
    return db.Engine() != db::EngineType::Sqlite || db.Scalar("PRAGMA user_version").AsInt() >= db::kFoldedKeysVersion;
}

void TDBUpgrade::RebuildFoldedKeys() {
    db::Connection& db = conn_.Db();
    db::RecordSet indexes =
        db.Query("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(sql) LIKE '%lower(%'");
    const std::vector<TCaseFreeKey> keys = CaseFreeKeys(db.Engine());
    for (size_t r = 0; r < indexes.RowCount(); ++r) {
        const std::string name = indexes.Value(r, 0).AsString();
        const TCaseFreeKey* key = nullptr;
        for (const TCaseFreeKey& k : keys)
            if (SameText(k.index->name, name)) key = &k;
        if (key) {
            const std::string& column = key->index->columns.front();
            statement_ = "twins of " + key->table->name + "." + column;
            // Read past the key itself, whose entries are what is being mended.
            if (db.Scalar("SELECT COUNT(*) FROM (SELECT 1 FROM " + key->table->name + " NOT INDEXED WHERE " + column +
                          " IS NOT NULL GROUP BY lower(" + column + ") HAVING COUNT(*) > 1) twins")
                    .AsInt() > 0) {
                // Back to the key an older database with twins has: UpgradeCaseFreeKeys names
                // them, and folds the key once they differ.
                Execute("DROP INDEX " + name);
                Execute("CREATE UNIQUE INDEX " + name + " ON " + key->table->name + " (" + column + ")");
                continue;
            }
        }
        Execute("REINDEX " + name);
    }
    Execute("PRAGMA user_version = " + std::to_string(db::kFoldedKeysVersion));
}

}  // namespace tallyra
