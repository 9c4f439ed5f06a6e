/*
 * Brings a connected database to the schema version this program works with, or leaves it alone
 * when its version is unknown. RunDBUpgrade enters through UpgradeDatabase, which ends early when
 * the version and the readiness checks pass, and otherwise takes a process lock and a database
 * lock and hands over to RunLocked. That method reads the version again, runs the numbered steps
 * in order, mends what is still not ready and writes the new version last, so an interrupted
 * upgrade can be resumed. The helpers test the catalogue before they change it. They share cached
 * table and column lists, dropped at each Execute, and statement_, which names the statement at
 * hand for the error log.
 */
#include "shell/SchemaUpgrade.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/RuleGate.h"
#include "lib/LibraryDialogs.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"

namespace tallyra {
namespace {

// The versions each step starts from; a step leads into the next, so the first step found
// is the only choice made.
struct StepEntry {
    int step;
    // Compared as exact text, not as numbers. The views point at string literals, so they stay
    // valid as long as the program runs.
    std::vector<std::string_view> from;
};

const std::vector<StepEntry>& StepEntries() {
    // A version belongs to the list it stands in, whatever its number: 5.0.0 to 5.0.3 enter at
    // step 3 beside 3.0.18, while 3.0.19 enters at step 4.
    static const std::vector<StepEntry> entries{
        {1, {"3.0.0", "3.0.1", "3.0.2", "3.0.3", "3.0.4", "3.0.5", "3.0.6", "3.0.7"}},
        {2, {"3.0.8", "3.0.9", "3.0.10", "3.0.11", "3.0.12", "3.0.13", "3.0.14", "3.0.15", "3.0.16", "3.0.17"}},
        {3, {"3.0.18", "5.0.0", "5.0.1", "5.0.2", "5.0.3"}},
        {4, {"3.0.19", "3.0.20", "3.0.21", "3.0.22", "3.0.23"}},
    };
    return entries;
}

// One mutex for each database identity, so upgrades of different databases do not wait for each
// other. The guard covers just the lookup; the caller locks the returned mutex itself. Entries are
// never removed, which keeps the reference valid after the guard is released.
std::mutex& ProcessLockFor(const std::string& identity) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<std::mutex>& m = locks[identity];
    if (!m) m = std::make_unique<std::mutex>();
    return *m;
}

// Sessions exclude each other only while they pass the same key to LockForUnit, so a changed text
// would no longer hold off a program that still uses this one.
constexpr std::string_view kUpgradeLockKey = "tallyra.schema-upgrade";

// What a connection remembers once it found the database at this program's version with
// nothing left to mend: a connection lent to one visitor after another asks nothing again.
const std::string& SchemaCheckedFact() {
    // The version is part of the text, so a fact remembered for one schema version does not count
    // for another.
    static const std::string fact = "schema checked at " + std::string(schema::kSchemaVersion);
    return fact;
}

TBiText UpgradeFailedText() {
    return {"خطأ أثناء تحديث قاعدة البيانات، وسيعاد التحديث عند الاتصال التالي. برجاء مراجعة مدير النظام.",
            "Error while upgrading the database; the upgrade will be resumed at the next connection. Please tell "
            "the system administrator."};
}

}  // namespace

TBiText UnknownVersionText(std::string_view storedVersion) {
    const std::string version(storedVersion);
    return {"إصدار قاعدة البيانات \"" + version +
                "\" غير معروف لهذا البرنامج، ولم يتم تعديل قاعدة البيانات. برجاء مراجعة مدير النظام.",
            "The database's version \"" + version +
                "\" is unknown to this program; the database was left as it is. Please tell the system "
                "administrator."};
}

TBiText NewerVersionText(std::string_view storedVersion) {
    const std::string version = "\"" + std::string(storedVersion) + "\"";
    const std::string ours = "\"" + std::string(schema::kSchemaVersion) + "\"";
    return {"إصدار البرنامج أقدم من إصدار قاعدة البيانات ، لايمكن الإستمرار. إصدار قاعدة البيانات " + version +
                " وإصدار البرنامج " + ours + "، ولم يتم تعديل قاعدة البيانات.",
            "Program version older than database version, can't continue. The database is of version " + version +
                ", this program of version " + ours + "; the database was left as it is."};
}

// Chooses the message only. Whether a version is refused is decided earlier by FirstUpgradeStep,
// so a listed version is upgraded even if its number is higher than the program's.
TBiText RefusedVersionText(std::string_view storedVersion) {
    return IsNewerVersion(storedVersion) ? NewerVersionText(storedVersion) : UnknownVersionText(storedVersion);
}

namespace {
// The three numbers of a version written as releases write it; nothing for anything else.
std::optional<std::array<unsigned long, 3>> VersionNumbers(std::string_view text) {
    std::array<unsigned long, 3> numbers{};
    for (size_t part = 0; part < 3; ++part) {
        const size_t end = part < 2 ? text.find('.') : text.size();
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view digits = text.substr(0, end);
        // Nine digits make at most 999999999, which fits an unsigned long on every platform, so
        // std::stoul below cannot throw. A leading zero, as in "3.0.08", is refused too.
        if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
        for (char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        numbers[part] = std::stoul(std::string(digits));
        text.remove_prefix(part < 2 ? end + 1 : end);
    }
    return numbers;
}
}  // namespace

bool IsNewerVersion(std::string_view storedVersion) {
    const auto stored = VersionNumbers(storedVersion);
    const auto current = VersionNumbers(schema::kSchemaVersion);
    // Arrays compare part by part from the left, so 3.0.10 is newer than 3.0.9, which a comparison
    // of the texts would get wrong. If either text is no plain version, the answer is false.
    return stored && current && *stored > *current;
}

// Returns 0 when there is no step to run, 1 to 4 for the step to start at, and -1 for a version in
// no list. Callers must tell 0 from -1: the first goes on to the mending, the second stops
// everything.
int FirstUpgradeStep(std::string_view storedVersion) {
    if (storedVersion == schema::kSchemaVersion) return 0;
    for (const StepEntry& e : StepEntries()) {
        if (std::find(e.from.begin(), e.from.end(), storedVersion) != e.from.end()) return e.step;
    }
    return -1;
}

TDBUpgrade::TDBUpgrade(Tx11AdoConnection& connection) : conn_(connection) {}

bool TDBUpgrade::TableExists(std::string_view table) {
    // Read at the first question and kept until ForgetCatalogue, so a row of checks costs one
    // catalogue query.
    if (!tableNames_) tableNames_ = conn_.Db().TableNames();
    return std::any_of(tableNames_->begin(), tableNames_->end(),
                       [&](const std::string& name) { return SameText(name, table); });
}

// The reference points into the cache and dies with the next ForgetCatalogue, hence with the next
// Execute. Don't hold it across a schema change.
const std::vector<db::ColumnInfo>& TDBUpgrade::ColumnsOf(std::string_view table) {
    // The lower-case key lets differently written names of one table share an entry.
    const std::string key = LowerAscii(table);
    auto known = columns_.find(key);
    if (known == columns_.end()) known = columns_.emplace(key, conn_.Db().Columns(table)).first;
    return known->second;
}

bool TDBUpgrade::FieldExists(std::string_view table, std::string_view column) {
    const std::vector<db::ColumnInfo>& columns = ColumnsOf(table);
    return std::any_of(columns.begin(), columns.end(), [&](const db::ColumnInfo& c) { return SameText(c.name, column); });
}

void TDBUpgrade::ForgetCatalogue() {
    tableNames_.reset();
    columns_.clear();
    keyDefinitions_.reset();
}

// Asks the database each time, so there is nothing here for ForgetCatalogue to drop. PostgreSQL
// folds unquoted names to lower case, so there only the given names are lowered; SQLite keeps
// names as written, so both sides are.
bool TDBUpgrade::IndexExists(std::string_view table, std::string_view index) {
    db::Connection& db = conn_.Db();
    const std::string_view sql =
        db.Engine() == db::EngineType::Sqlite
            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?) "
              "AND lower(name) = lower(?)"
            : "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND tablename = lower(?) "
              "AND indexname = lower(?)";
    return db.Scalar(sql, {std::string(table), std::string(index)}).AsInt() > 0;
}

void TDBUpgrade::Execute(const std::string& sql) {
    // Set before the run, so that a handler that catches the failure can log the statement that
    // caused it.
    statement_ = sql;
    // Any statement may change tables or columns. Dropping the lists beforehand leaves no stale
    // entry even when the statement throws.
    ForgetCatalogue();
    db::Connection& db = conn_.Db();
    db::TransactionGuard unit(db);
    db.ExecuteDirect(sql);
    unit.Commit();
}

void TDBUpgrade::AddMissingColumns(const std::vector<Addition>& additions) {
    const db::EngineType engine = conn_.Db().Engine();
    for (const Addition& a : additions) {
        // Skipping columns that exist makes a repeated run harmless. Since Execute clears the
        // cache, a column listed twice is seen the second time and added once.
        if (FieldExists(a.table, a.column.name)) continue;
        const schema::TableDef* table = schema::FindTable(a.table);
        if (!table) throw std::logic_error("no description of table " + a.table);
        Execute("ALTER TABLE " + table->name + " ADD " + schema::ColumnDefinition(*table, a.column, engine));
    }
}

void TDBUpgrade::EnsureIndexes(const schema::TableDef& table) {
    for (const schema::Index& index : table.indexes) {
        if (!IndexExists(table.name, index.name))
            Execute(schema::CreateIndexStatement(table, index, conn_.Db().Engine()));
    }
}

// Adds the missing indexes of tuning origin alone, on tables that are meant for this engine and
// really exist. Unlike EnsureTable it never creates a table.
void TDBUpgrade::EnsureTuningIndexes() {
    for (const schema::TableDef& table : schema::Tables()) {
        if (!schema::CreatedOn(table, conn_.Db().Engine())) continue;
        for (const schema::Index& index : table.indexes) {
            if (index.origin != schema::IndexOrigin::Tuning || IndexExists(table.name, index.name)) continue;
            if (TableExists(table.name)) Execute(schema::CreateIndexStatement(table, index, conn_.Db().Engine()));
        }
    }
}

void TDBUpgrade::EnsureTable(std::string_view name) {
    const schema::TableDef* table = schema::FindTable(name);
    if (!table) throw std::logic_error("no description of table " + std::string(name));
    if (TableExists(table->name)) {
        // A table that already exists gets its missing indexes but no seed rows.
        EnsureIndexes(*table);
        return;
    }
    // A new table gets its seed rows with it, or neither stays: the rows are inserted only
    // right after the table is created, so a table left empty would stay empty for good.
    db::Connection& db = conn_.Db();
    db::TransactionGuard unit(db);
    for (const std::string& sql : schema::CreateTableWithIndexes(*table, db.Engine())) Execute(sql);
    for (const schema::SeedRows* seeds : schema::SeedsOf(table->name)) {
        for (const std::string& sql : schema::InsertStatements(*seeds, db.Engine())) Execute(sql);
    }
    unit.Commit();
}

// Inserts the seed rows whose primary key is not yet in the table; a row with that key stays as it
// is, even if its other values differ. All blocks share one unit. A failure is logged and answered
// with false instead of thrown, so the caller must look at the result.
bool TDBUpgrade::InsertMissingRows(const std::vector<schema::SeedRows>& seeds, std::string_view name) {
    db::Connection& db = conn_.Db();
    try {
        db::TransactionGuard unit(db);
        for (const schema::SeedRows& block : seeds) {
            const schema::TableDef* table = schema::FindTable(block.table);
            if (!table || !table->primaryKey) throw std::logic_error("no key to test rows of " + block.table);
            std::string test = "SELECT COUNT(*) FROM " + table->name + " WHERE ";
            // Positions of the key columns within a seed row, in the order of the question marks.
            // For a key (A, B) and block columns (B, C, A) the test reads "A = ? AND B = ?" and
            // keyAt holds 2, 0.
            std::vector<size_t> keyAt;
            for (const std::string& key : table->primaryKey->columns) {
                auto it = std::find_if(block.columns.begin(), block.columns.end(),
                                       [&](const std::string& c) { return SameText(c, key); });
                if (it == block.columns.end()) throw std::logic_error("rows of " + block.table + " lack key " + key);
                test += std::string(keyAt.empty() ? "" : " AND ") + key + " = ?";
                keyAt.push_back(size_t(it - block.columns.begin()));
            }
            std::string insert = "INSERT INTO " + table->name + " (";
            std::string marks;
            for (size_t i = 0; i < block.columns.size(); ++i) {
                insert += (i ? ", " : "") + block.columns[i];
                marks += i ? ", ?" : "?";
            }
            insert += ") VALUES (" + marks + ")";
            for (const auto& row : block.rows) {
                db::Params key;
                for (size_t at : keyAt) key.push_back(row[at]);
                statement_ = test;
                // The test runs just before each insert, so a key that occurs twice in the seeds
                // is inserted once.
                if (db.Scalar(test, key).AsInt() > 0) continue;
                statement_ = insert;
                db.Execute(insert, db::Params(row.begin(), row.end()));
            }
        }
        unit.Commit();
        return true;
    } catch (const std::exception& e) {
        WriteDebugLog("Schema upgrade, " + std::string(name) + ": " + e.what() + "\r\n" + statement_);
        return false;
    }
}

std::string TDBUpgrade::ReadStoredVersion(bool& found) {
    // Setting 1 may have several rows: the one of User_ID 0 wins, then the lowest User_ID and
    // Dept_ID, which keeps the choice the same at each read.
    db::RecordSet rs = conn_.Db().Query(
        "SELECT Setting_value FROM Settings WHERE Setting_id = 1 "
        "ORDER BY CASE WHEN User_ID = 0 THEN 0 ELSE 1 END, User_ID, Dept_ID LIMIT 1");
    // Tells a missing row from an empty value. RunLocked takes a missing row as the current
    // version, but looks an empty value up like any other text.
    found = !rs.Empty();
    return found ? rs.Value(0, 0).AsString() : std::string();
}

TUpgradeResult TDBUpgrade::UpgradeDatabase() {
    TUpgradeResult result;
    if (!conn_.Connected()) return result;
    // Found with nothing to mend: a run that mended something, or could not mend all, is
    // checked again by the next session.
    bool ready = false;
    try {
        if (conn_.Db().Remembers(SchemaCheckedFact())) {
            result.storedVersion = schema::kSchemaVersion;
            result.outcome = TUpgradeOutcome::Current;
            return result;
        }
        // Most connections find the current version: one read, no lock.
        bool found = false;
        result.storedVersion = ReadStoredVersion(found);
        // The version is compared first, and the chain stops at the first check that fails. A
        // check added to RunLocked belongs here as well, or databases at the current version would
        // never reach its mending.
        if (found && result.storedVersion == schema::kSchemaVersion && PasswordColumnsReady() && CaseFreeKeysReady() &&
            FoldedKeysReady() && DocumentNumbersReady() && SearchKeysReady() && LineKeysReady() && StockLogTriggersReady() &&
            EndOfDayTablesReady() && ThrottleTablesReady() && KitStockRowsReady() && SettingsVersionReady() &&
            CatalogueVersionReady() &&
            DeliveryStateNamesReady() && PageFillReady()) {
            result.outcome = TUpgradeOutcome::Current;
            ready = true;
        } else {
            // Threads of this process queue here before they open a unit; the database lock below
            // then holds off other sessions. Locals are destroyed in reverse order, so the unit
            // ends before the next thread may enter.
            std::lock_guard<std::mutex> processLock(ProcessLockFor(db::DatabaseIdentity(conn_.ConnectParams())));
            db::Connection& db = conn_.Db();
            // The upgrade rewrites the tables the rules are held on, not documents.
            const TRuleGateAside aside(db);
            db::TransactionGuard unit(db);
            db.LockForUnit(kUpgradeLockKey);
            // Errors in the steps come back as a Failed result, not as an exception, which is how
            // the commit below is still reached.
            result = RunLocked();
            // What the completed statements made stays even when a later one failed.
            unit.Commit();
        }
    } catch (const std::exception& e) {
        result.outcome = TUpgradeOutcome::Failed;
        result.error = e.what();
        result.message = UpgradeFailedText();
    }
    if (result.Ok()) {
        try {
            ConvertStoredPasswords();
            // Reached only if the password conversion did not throw; otherwise the next use of
            // this connection checks again.
            if (ready) conn_.Db().Remember(SchemaCheckedFact());
        } catch (const std::exception& e) {
            // The schema is ready and the session may work; the rows not yet converted are
            // taken up by the next connection.
            WriteDebugLog("Schema upgrade, stored passwords: " + std::string(e.what()) + "\r\n" + statement_);
        }
    }
    return result;
}

TUpgradeResult TDBUpgrade::RunLocked() {
    TUpgradeResult result;
    bool found = false;
    // Read again under the lock: another session may have finished the work meanwhile.
    ForgetCatalogue();
    result.storedVersion = ReadStoredVersion(found);
    // With no version row first is 0, so no step runs, but the readiness checks below still do.
    const int first = found ? FirstUpgradeStep(result.storedVersion) : 0;
    if (first < 0) {
        result.outcome = TUpgradeOutcome::UnknownVersion;
        result.message = RefusedVersionText(result.storedVersion);
        return result;
    }
    try {
        // A database without a version row is taken as current and gets the row.
        if (!found) conn_.SaveSetting(1, "", Variant(std::string(schema::kSchemaVersion)));
        // Runs from the entry step through step 4: a first of 2 runs 2, 3 and 4, while 0 skips the
        // loop. A new step needs this bound, the switch and StepEntries changed together.
        for (int step = first; first > 0 && step <= 4; ++step) {
            switch (step) {
                case 1:
                    Step1();
                    break;
                case 2:
                    Step2();
                    break;
                case 3:
                    Step3();
                    break;
                case 4:
                    Step4();
                    break;
            }
            result.stepsRun.push_back(step);
        }
        if (first > 0) EnsureTuningIndexes();
        // These run for a database already at the current version too. Each asks its own readiness
        // check first, so a resumed run passes over what is already done.
        if (!PasswordColumnsReady()) UpgradePasswordColumns();
        if (!FoldedKeysReady()) RebuildFoldedKeys();
        if (!CaseFreeKeysReady()) UpgradeCaseFreeKeys();
        if (!DocumentNumbersReady()) WidenDocumentNumbers();
        if (!SearchKeysReady()) UpgradeSearchKeys();
        if (!LineKeysReady()) WidenLineKeys();
        if (!StockLogTriggersReady()) RenewStockLogTriggers();
        if (!EndOfDayTablesReady()) AddEndOfDayTables();
        if (!ThrottleTablesReady()) MakeThrottleTables();
        if (!KitStockRowsReady()) EmptyKitStockRows();
        if (!SettingsVersionReady()) MakeSettingsVersion();
        if (!CatalogueVersionReady()) MakeCatalogueVersion();
        if (!DeliveryStateNamesReady()) SpellDeliveryStateNames();
        if (!PageFillReady()) LeaveRoomForUpdates();
        // SaveSetting does not go through Execute, so the text for the log is set by hand.
        statement_ = "Settings row 1";
        // Written last on purpose: if anything above throws, the old version stays and the next
        // connection starts at the same step again.
        if (first > 0) conn_.SaveSetting(1, "Version", Variant(std::string(schema::kSchemaVersion)));
        // A run that only mended something counts as Current; Upgraded means that numbered steps
        // ran.
        result.outcome = first > 0 ? TUpgradeOutcome::Upgraded : TUpgradeOutcome::Current;
    } catch (const std::exception& e) {
        result.outcome = TUpgradeOutcome::Failed;
        result.error = std::string(e.what()) + "\r\n" + statement_;
        result.message = UpgradeFailedText();
    }
    return result;
}

// Writes failures and refused versions to the debug log and hands the result back unchanged, so
// the caller decides what the user sees. The logged version is the one found in the database, not
// the target.
TUpgradeResult RunDBUpgrade(Tx11AdoConnection& connection) {
    TDBUpgrade upgrade(connection);
    TUpgradeResult result = upgrade.UpgradeDatabase();
    if (result.outcome == TUpgradeOutcome::Failed) {
        WriteDebugLog("Schema upgrade from version " + result.storedVersion + " failed: " + result.error);
    } else if (result.outcome == TUpgradeOutcome::UnknownVersion) {
        WriteDebugLog("Schema upgrade: the stored version \"" + result.storedVersion +
                      "\" is in no list of known versions; the database was left as it is.");
    }
    return result;
}

}  // namespace tallyra
