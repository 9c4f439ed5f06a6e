#pragma once
// The file database: one SQLite file in WAL mode with synchronous=FULL, so a committed
// unit survives a power cut; other sessions wait for a lock up to the busy timeout.
// Money columns hold REAL values of four decimals and read back as exact Currency.
// A column with a declared type reads every value as that type. A column without one (a
// CASE, a COALESCE, a sum, any expression) reads each value as it is stored, since SQLite
// keeps a whole amount as an integer and a fraction as a REAL in the same column; the
// field then takes the type that holds all of them (Int64, Float, Text or Blob).
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/StatementCache.h"
#include "platform/db/sqlite/WriterQueue.h"

namespace tallyra::db {

// How a column's values are read: as its declared type, or each as it is stored.
enum class SqliteReadAs : uint8_t;

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const ConnectParams& params);
    ~SqliteConnection() override;

    EngineType Engine() const override { return EngineType::Sqlite; }
    int64_t Execute(std::string_view sql, const Params& params = {}) override;
    RecordSet Query(std::string_view sql, const Params& params = {}) override;
    void ExecuteDirect(std::string_view sql) override;
    std::vector<std::string> TableNames() override;
    std::vector<ColumnInfo> Columns(std::string_view table) override;
    void LockForUnit(std::string_view key) override;
    size_t CachedStatements() const override { return cache_.Size(); }
    void ClearStatementCache() override { cache_.Clear(); }

    sqlite3* Handle() const { return db_; }
    // The next rows (at most maxRows) of a statement the caller prepared on this connection,
    // bound and owns, typed as Query types its rows. A column without a declared type is
    // typed by the storage classes met in this run so far: Met carries them from batch to
    // batch, so a column that met a fraction reads as Float from then on. More is false once
    // the statement is done (it is then reset). Throws DbError.
    RecordSet StepRows(sqlite3_stmt* stmt, size_t maxRows, std::vector<unsigned>& met, bool& more);

protected:
    // A write unit first waits for its turn among the file's writers of this process.
    void BeginOutermost(TxMode mode) override;
    void OutermostEnded() noexcept override;
    bool PrepareStatement(std::string_view sql) override {
        const size_t held = cache_.Size();
        Prepare(sql);
        return cache_.Size() != held;
    }

private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        std::vector<FieldDef> fields;     // from the declared types; undeclared columns: Text
        std::vector<SqliteReadAs> reads;  // how each field's values are read
        int reprepared = 0;               // SQLite's count of automatic re-preparations
        size_t lastValues = 0;            // values the previous run read, to reserve room for
    };
    void Describe(Prepared& p);
    Prepared& Prepare(std::string_view sql);
    void Bind(sqlite3_stmt* stmt, const Params& params, std::string_view sql);
    [[noreturn]] void FailHere(std::string_view sql);

    sqlite3* db_ = nullptr;
    StatementCache<Prepared> cache_;
    TxMode outerMode_ = TxMode::Write;
    std::shared_ptr<WriterQueue> writers_;
    bool writerTurn_ = false;
    int busyTimeoutMs_ = 0;
};

}  // namespace tallyra::db
