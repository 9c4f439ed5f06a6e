#pragma once
// One connection to the file database (SQLite) or the database server (PostgreSQL).
// Statements take their values bound: "?" in the text, one Variant per "?" in
// Params, in order (the PostgreSQL backend numbers them itself). Prepared statements are
// cached per connection by their text. A connection belongs to one session and is used
// by one thread at a time; many connections run in parallel and share nothing.
//
// Units of work: see Transaction.h. Every call throws DbError on failure and keeps the
// message as LastError().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/db/RecordSet.h"
#include "platform/db/Types.h"
#include "platform/rtl/Variant.h"

namespace tallyra::db {

using Params = std::vector<Variant>;

struct ConnectParams {
    EngineType engine = EngineType::Sqlite;
    // SQLite: the database file, created when missing unless mustExist is set.
    std::string path;
    bool mustExist = false;
    // PostgreSQL: libpq keyword/value pairs ("host", "port", "dbname", "user",
    // "password", ...), passed as they are, never joined into a connection string.
    std::vector<std::pair<std::string, std::string>> keywords;
    // How long a statement waits for another session's lock before it fails.
    int busyTimeoutMs = 15000;
    // SQLite: write units of this process wait for their turn in arrival order
    // (WriterQueue.h) rather than polling for the file's lock; off only to measure.
    bool queueWriters = true;

    static ConnectParams Sqlite(std::string path);
    static ConnectParams Postgres(std::vector<std::pair<std::string, std::string>> keywords);
    // Reads a libpq keyword string ("host=/tmp/x user=tallyra dbname=postgres") into
    // pairs; throws DbError on a malformed string.
    static ConnectParams PostgresFromKeywordString(std::string_view conninfo);
    // The pair's value for a keyword, "" when absent.
    std::string Keyword(std::string_view key) const;
    void SetKeyword(std::string_view key, std::string value);
};

// Who the database is, whichever session or pool connects to it: the file's own path, or
// the server's address and database name. What a process keeps of one database (its
// upgrade lock, counts shared by its sessions) is keyed by this.
std::string DatabaseIdentity(const ConnectParams& params);

// A column of a table as the database declares it.
struct ColumnInfo {
    std::string name;
    std::string declaredType;  // as declared (SQLite) or as the catalog names it (PostgreSQL)
    FieldType type = FieldType::Text;
    int size = 0;  // VARCHAR(n): n
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
    bool autoIncrement = false;  // the engine numbers it: AUTOINCREMENT, identity, serial
};

// What a connection has asked of its engine since it opened. Statements: every command the
// engine ran, the units' BEGIN, COMMIT and savepoints and the server's prepares included.
// Round trips: each wait for the engine's answer; PostgreSQL answers several statements
// sent together (a pipeline) in one, SQLite answers in-process, one statement a trip.
// Counted always (two additions a statement); the benchmarks report them per action.
struct Traffic {
    uint64_t statements = 0;
    uint64_t roundTrips = 0;
    Traffic operator-(const Traffic& earlier) const {
        return {statements - earlier.statements, roundTrips - earlier.roundTrips};
    }
};

// One query of a batch (QueryBatch.h) and, once the batch ran, its answer: its rows, or the
// engine's words and SQLSTATE when it failed, or that it did not run because a query
// before it failed.
struct BatchedQuery {
    enum class State { Waiting, Answered, Failed, NotRun };
    std::string sql;
    Params params;
    State state = State::Waiting;
    RecordSet rows;
    std::string error, sqlState;
    // A held change that changed no row, reported as this query's failure: its reason.
    std::function<void()> whyNot;
};

// Write units lock for writing at once (BEGIN IMMEDIATE on SQLite), so two sessions
// never both read a value and then both write from it. Read units only read, and every
// statement in one sees the same committed state (SQLite's snapshot from its first read;
// REPEATABLE READ on PostgreSQL), so a header and its lines read in one unit agree.
enum class TxMode { Write, Read };

class Connection {
public:
    // Opens a connection of the engine named in params; throws DbError.
    static std::unique_ptr<Connection> Open(const ConnectParams& params);

    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual EngineType Engine() const = 0;

    // Runs one statement; returns the number of rows it changed.
    virtual int64_t Execute(std::string_view sql, const Params& params = {}) = 0;
    // Runs one statement whose answer nobody reads: neither rows nor the count of rows it
    // changed. Inside a unit of work PostgreSQL holds it back and sends it ahead of the
    // unit's next statement, or with its COMMIT, in the same round trip; its failure then
    // fails that statement and the unit, which rolls back whole. SQLite, which answers
    // in-process, and any statement outside a unit run at once.
    virtual void ExecuteLater(std::string_view sql, const Params& params = {}) { Execute(sql, params); }
    // Runs a data change (an UPDATE, INSERT or DELETE without RETURNING) that is to change
    // a row, for a caller that reads nothing more of its answer: true when it did. Inside a
    // unit PostgreSQL holds it back as ExecuteLater does and answers true at once; a change
    // of no row then fails on the server, and with it the round trip and the unit, thrown as
    // NoRowChanged carrying whyNot. Hold a change back only where changing no row refuses
    // the whole unit anyway, never in a part the caller would roll back alone and go on.
    // SQLite, and any change outside a unit, run at once and answer false for no row.
    virtual bool ExecuteLaterChangingRow(std::string_view sql, const Params& params, std::function<void()> whyNot) {
        (void)whyNot;
        return Execute(sql, params) > 0;
    }
    // The same for a query that is to find a row (a SELECT, which may lock what it finds):
    // held back on PostgreSQL inside a unit, and finding none fails the unit as NoRowChanged
    // carrying whyNot; SQLite, and any query outside a unit, run at once and answer false
    // for none. For a check that would otherwise change a row to itself only to be told
    // whether it held: a change fires every trigger of the row's table.
    virtual bool ExecuteLaterFindingRow(std::string_view sql, const Params& params, std::function<void()> whyNot) {
        (void)whyNot;
        return !Query(sql, params).Empty();
    }
    // The same for a query that is to find each of `rows` rows at once: it answers, one row
    // each, the number (1 to `rows`) of every one it found. Held back on PostgreSQL inside a
    // unit, where any not found fails the unit as NoRowChanged carrying whyNot of the first
    // number missing, and answers none; SQLite, and any query outside a unit, run at once
    // and answer the numbers not found, in order. One statement for what would be a query
    // a row, however many rows a unit holds.
    virtual std::vector<size_t> ExecuteLaterFindingRows(std::string_view sql, const Params& params, size_t rows,
                                                        std::function<void(size_t)> whyNot);
    // Runs one statement and reads all its rows (also INSERT ... RETURNING).
    virtual RecordSet Query(std::string_view sql, const Params& params = {}) = 0;
    // Runs the batch's waiting queries in order, each answer written into its entry (see
    // QueryBatch.h, which is how callers use it). The first that fails ends the batch: the
    // queries after it are not run, and inside a unit its failure spoils the unit as any
    // failed statement does. The server takes the batch in one round trip, behind whatever
    // the unit held back; the file database, which answers in-process, runs them in turn.
    // A held-back statement of the unit that fails is reported as the first query's
    // failure, as it would be the next statement's.
    virtual void RunBatch(std::vector<BatchedQuery>& queries);
    // Prepares a statement ahead of its first run, for one that will run while its unit
    // holds what others wait for (the numbering lock): the engine parses and plans it now,
    // for any values (the plan RunOnPlansMadeAhead keeps), the server reading the
    // descriptions of the tables it touches into its caches, so its first run under the lock
    // costs what a later one does. Nothing runs; a statement the connection holds prepared
    // already costs nothing (false; true when prepared now). Outside a unit of work only (a
    // refused prepare would spoil the unit), and a statement the engine refuses throws
    // DbError here as its run would.
    bool PrepareAhead(std::string_view sql);
    // Inside a unit, once it holds what others wait for: from here to the unit's end each
    // statement runs on the one plan the engine makes for any of its values (made by
    // PrepareAhead, else at its first run and kept), not on one made for its values at each
    // of its first runs. For the statements whose plan their values don't change. The
    // server takes the setting with the unit's next statement and drops it with the unit;
    // the file database compiles a statement once anyway. Outside a unit it throws DbError.
    virtual void RunOnPlansMadeAhead();
    // The first column of the first row; Empty when there is no row.
    Variant Scalar(std::string_view sql, const Params& params = {});
    // Runs a text without parameters and without the statement cache (DDL, settings;
    // the text may hold several statements).
    virtual void ExecuteDirect(std::string_view sql) = 0;

    // Metadata. Table names as stored; columns in table order, empty when there is no
    // such table. Names are compared without regard to case.
    virtual std::vector<std::string> TableNames() = 0;
    virtual std::vector<ColumnInfo> Columns(std::string_view table) = 0;
    bool TableExists(std::string_view table);
    bool ColumnExists(std::string_view table, std::string_view column);

    // Holds a lock named by key until the current unit of work ends, so two sessions
    // that number the same column take turns (PostgreSQL: a transaction advisory lock;
    // SQLite: the write unit already holds the database's write lock). Outside a unit
    // it throws DbError, since a lock that ends with the statement protects nothing.
    virtual void LockForUnit(std::string_view key) = 0;
    // The same lock, taken on the server as the unit's next statement starts and in its
    // round trip (ExecuteLater): a wait that runs out fails that statement. For a caller
    // whose next statement is handled as the lock would be.
    virtual void LockForUnitLater(std::string_view key) { LockForUnit(key); }

    // The connection's one quoting routine and its literals (see SqlText.h).
    std::string QuoteText(std::string_view text) const;
    std::string Literal(const Variant& value) const;

    // Units of work; used through TransactionGuard.
    int TransactionDepth() const { return depth_; }
    bool InTransaction() const { return depth_ > 0; }
    void BeginUnit(TxMode mode);
    void CommitUnit();
    // Runs the batch's waiting queries as the unit's last statements, then commits it; the
    // outermost unit's COMMIT travels in the same round trip on the server. A query that
    // fails rolls the unit back and is thrown (db::EngineError), as a failed commit is.
    void CommitUnitWith(std::vector<BatchedQuery>& reads);
    void RollbackUnit() noexcept;

    // A check the outermost unit runs as it commits, before its COMMIT, once everything the
    // unit wrote is in place: it may throw to refuse the whole unit, which then rolls back
    // and the exception goes on to the caller of the commit. One check per key and unit:
    // true when this one was added, false when the unit holds one under the key already.
    // Checks are forgotten when the unit ends; outside a unit it throws DbError, since
    // there is no commit to run it at.
    bool CheckAtCommit(std::string key, std::function<void()> check);

    const Traffic& Sent() const { return traffic_; }
    // The statements held back for the next round trip (ExecuteLater, a unit's commands),
    // which Sent() counts once they go; none where every statement runs at once.
    virtual uint64_t StatementsHeldBack() const { return 0; }
    // For the layer's readers and writers that talk to the engine themselves.
    void CountSent(uint64_t statements, uint64_t roundTrips) {
        traffic_.statements += statements;
        traffic_.roundTrips += roundTrips;
    }

    // What a caller found true of the database through this connection and trusts for as
    // long as the connection stays open (the schema checked at this program's version), so
    // that a connection lent to one session after another is not asked the same again.
    // Nothing is forgotten before the connection closes: keep only what the program itself
    // never undoes while it runs.
    void Remember(std::string fact) { facts_.insert(std::move(fact)); }
    bool Remembers(const std::string& fact) const { return facts_.count(fact) > 0; }

    // Message of the most recent failure; overwritten, never cleared.
    const std::string& LastError() const { return lastError_; }

    // Statement cache: how many are held, and emptying it (done by itself after a schema
    // change on PostgreSQL, whose prepared statements keep their result types).
    virtual size_t CachedStatements() const = 0;
    virtual void ClearStatementCache() = 0;

protected:
    Connection() = default;
    // Records the message and throws (NoRowChanged for the failure of a held change whose
    // reason NoteNoRowChanged gave).
    [[noreturn]] void Fail(const std::string& message, std::string sqlState = {});
    // The reason of the held change that changed no row, until the unit ends.
    void NoteNoRowChanged(std::function<void()> whyNot) { noRowWhyNot_ = std::move(whyNot); }
    const std::function<void()>& NoRowWhyNot() const { return noRowWhyNot_; }
    // Records a statement's failure as Fail does (a failure inside a unit spoils it), for an
    // answer that carries it instead of throwing it.
    void NoteFailure(const std::string& message);
    // Records the message and throws, without marking the unit as failed.
    [[noreturn]] void Refuse(const std::string& message);
    // Outermost unit: the engine's own BEGIN; true when the engine says the unit failed
    // earlier and can only roll back (PostgreSQL after an error inside it).
    virtual void BeginOutermost(TxMode mode) = 0;
    virtual bool UnitFailed() const { return false; }
    // PrepareAhead's work, outside a unit.
    virtual bool PrepareStatement(std::string_view sql) = 0;
    // The outermost unit has ended (committed or rolled back).
    virtual void OutermostEnded() noexcept {}
    // The engine's commands that end the outermost unit and open and end nested ones (a
    // savepoint per level). A backend may hold back those whose answer nothing waits for
    // and send them with its next statement.
    virtual void CommitOutermost() { ExecuteDirect("COMMIT"); }
    // The queries, then the COMMIT unless one of them failed.
    virtual void CommitOutermostWith(std::vector<BatchedQuery>& reads);
    virtual void RollbackOutermost() { ExecuteDirect("ROLLBACK"); }
    virtual void BeginNested(const std::string& savepoint) { ExecuteDirect("SAVEPOINT " + savepoint); }
    virtual void CommitNested(const std::string& savepoint) { ExecuteDirect("RELEASE SAVEPOINT " + savepoint); }
    virtual void RollbackNested(const std::string& savepoint) {
        ExecuteDirect("ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
    }

    std::string lastError_;
    Traffic traffic_;

private:
    void EndUnit(std::vector<BatchedQuery>* reads);

    // The outermost unit's checks at commit, in the order they were added.
    void RunCommitChecks();

    std::function<void()> noRowWhyNot_;
    std::vector<std::pair<std::string, std::function<void()>>> commitChecks_;
    std::unordered_set<std::string> facts_;
    int depth_ = 0;
    int failedLevel_ = 0;  // outermost unit level in which a statement failed, 0 for none
};

}  // namespace tallyra::db
