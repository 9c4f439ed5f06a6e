#pragma once
// The database server: one libpq connection per session. Values travel as text both
// ways and are read by the column's type: NUMERIC straight into Currency, never through
// a double. Flags are SMALLINT columns of the domain "flag" (or boolean columns).
#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/StatementCache.h"

namespace tallyra::db {

class PgConnection final : public Connection {
public:
    explicit PgConnection(const ConnectParams& params);
    ~PgConnection() override;

    EngineType Engine() const override { return EngineType::Postgres; }
    int64_t Execute(std::string_view sql, const Params& params = {}) override;
    void ExecuteLater(std::string_view sql, const Params& params = {}) override;
    bool ExecuteLaterChangingRow(std::string_view sql, const Params& params, std::function<void()> whyNot) override;
    bool ExecuteLaterFindingRow(std::string_view sql, const Params& params, std::function<void()> whyNot) override;
    std::vector<size_t> ExecuteLaterFindingRows(std::string_view sql, const Params& params, size_t rows,
                                                std::function<void(size_t)> whyNot) override;
    RecordSet Query(std::string_view sql, const Params& params = {}) override;
    void RunBatch(std::vector<BatchedQuery>& queries) override;
    void ExecuteDirect(std::string_view sql) override;
    std::vector<std::string> TableNames() override;
    std::vector<ColumnInfo> Columns(std::string_view table) override;
    void LockForUnit(std::string_view key) override;
    void LockForUnitLater(std::string_view key) override;
    void RunOnPlansMadeAhead() override;
    uint64_t StatementsHeldBack() const override;
    size_t CachedStatements() const override { return cache_.Size(); }
    void ClearStatementCache() override;

    // The libpq connection, for the layer's own readers and writers: every held-back
    // command is sent first, so what they run sees the unit as the program left it.
    PGconn* Handle();
    // A name for a cursor that no other cursor of this connection has.
    std::string NewCursorName() { return "tallyra_rows_" + std::to_string(++nextCursor_); }
    // Runs one statement without keeping it prepared (a cursor's DECLARE and FETCH, whose
    // texts are not worth a cached statement each) and reads its rows as Query does.
    RecordSet QueryUnprepared(std::string_view sql, const Params& params = {});

protected:
    void BeginOutermost(TxMode mode) override;
    bool UnitFailed() const override;
    void CommitOutermost() override;
    void CommitOutermostWith(std::vector<BatchedQuery>& reads) override;
    void RollbackOutermost() override;
    void BeginNested(const std::string& savepoint) override;
    void CommitNested(const std::string& savepoint) override;
    void RollbackNested(const std::string& savepoint) override;
    void OutermostEnded() noexcept override { heldFailure_.reset(); }
    bool PrepareStatement(std::string_view sql) override;

private:
    struct ResultDeleter {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, ResultDeleter>;
    // What a result's columns are: their names, types and origins, as FieldOf reads them.
    struct Layout {
        std::vector<FieldDef> fields;
        std::vector<Oid> oids;
    };
    struct Prepared {
        std::string name;
        int paramCount = 0;
        bool schemaChange = false;
        // A query or data change, whose prepare may travel in one pipeline with its first
        // run even outside a unit (a utility statement refuses to run in a pipeline).
        bool plain = false;
        // Its results' columns, read from its first result: a prepared statement answers with
        // the same columns every time (the server refuses one whose tables changed them).
        std::shared_ptr<const Layout> layout;
    };
    // A statement a pipeline runs, prepared in the same pipeline first when fresh.
    struct Sending {
        Prepared statement;
        bool fresh = false;
        std::string freshText;  // the text the server prepares
        std::vector<const char*> values;
    };
    // A pipeline's outcome: each statement's result in order, up to the first that failed
    // (its prepare or its run; the steps after it were not run), and the last command's
    // result or that of the held-back command or prepare the server refused.
    struct Answer {
        std::vector<Result> results;
        Result result;
        static constexpr size_t kNone = size_t(-1);
        size_t failedAt = kNone;  // the statement that failed
        bool refused = false;     // a step other than a statement's run failed
        bool prepareRefused = false;
        bool guarded = false;  // fresh prepares ran inside their own savepoints
    };

    // A command or statement held back for the unit's next round trip: a command's text, or
    // a statement's text (its cache key) with its prepared name and values, and the text to
    // prepare first when the server does not have it yet.
    struct Held {
        std::string text;
        bool bound = false;
        std::string name, prepare;
        int paramCount = 0;
        std::vector<std::string> values;
        std::vector<bool> nulls;
        // A change that is to change a row (ExecuteLaterChangingRow): the reason it did not.
        std::function<void()> whyNot;
        // A query that is to find each of several rows (ExecuteLaterFindingRows): the reason
        // of the first it did not, by its number, which its failure names.
        std::function<void(size_t)> whyNotOfRow;
        static Held Command(std::string text) {
            Held h;
            h.text = std::move(text);
            return h;
        }
    };

    // The statement that ran, when asked for: its cache entry, valid until the cache changes.
    Result Run(std::string_view sql, const Params& params, Prepared** ran = nullptr);
    Prepared Describe(std::string_view sql);
    // The held-back commands and statements, then each statement (its prepare first when
    // fresh), then the last command (when given), sent together and answered in one round
    // trip.
    Answer Pipeline(const std::vector<Sending>& statements, const char* last = nullptr);
    // A pipeline's results up to its sync, read once its steps are sent (sent: all of them
    // were), and the pipeline ended.
    std::vector<Result> PipelineResults(bool sent);
    // The batch's waiting queries in one pipeline, with the unit's COMMIT after them when
    // commit is set; true when that COMMIT went and the server took it. Queries the server
    // cannot take in a pipeline run in turn (without the COMMIT).
    bool SendBatch(std::vector<BatchedQuery>& queries, bool commit);
    Prepared& PrepareTyped(std::string_view sql, const Params& params);
    // Holds a statement back for the unit's next round trip; false when it cannot be (outside
    // a unit, in a failed one, a utility statement, values the server cannot type).
    bool HoldBack(std::string_view sql, const Params& params, std::function<void()> whyNot = {});
    // The held-back commands and statements, taken.
    std::vector<Held> TakeHeldBack();
    bool HoldsStatements() const;
    // Whether the unit's BEGIN is still held back (nothing of the unit has reached the server).
    bool BeginHeldBack() const;
    // Held-back entries dropped unsent: statements prepared with them are forgotten.
    void DropHeld(std::vector<Held>::iterator from, std::vector<Held>::iterator to);
    // A statement whose prepare never reached the server is no longer cached.
    void ForgetUnprepared(const std::string& sql, const std::string& name);
    // Sends the held-back statements (and commands) alone, in one round trip.
    void FlushHeld();
    void SendHeldBack();
    // The values as libpq takes them: texts kept in texts, a null for NULL.
    std::vector<const char*> ValueTexts(const Params& params, std::vector<std::string>& texts);
    bool TryPrepare(const std::string& name, const std::string& text, int count, const Oid* types, std::string& error,
                    std::string& sqlState);
    // The result's rows; the statement's layout is read once and kept with it.
    RecordSet ToRecordSet(PGresult* result, Prepared* statement = nullptr);
    std::shared_ptr<const Layout> LayoutOf(PGresult* result);
    struct TableInfo {
        struct Column {
            std::string name;
            std::string domain;  // the domain the column is declared with, "" for a base type
        };
        std::string name;
        std::unordered_map<int, Column> columns;  // by column number
    };
    // What the catalog says of a user table, read once per connection; nullptr for
    // system catalogs and expressions.
    const TableInfo* Table(Oid table);
    FieldDef FieldOf(PGresult* result, int column);
    [[noreturn]] void FailResult(PGresult* result);
    // A failed result's message and SQLSTATE; a unit refused after its held statement
    // failed reports that failure.
    std::pair<std::string, std::string> FailureOf(PGresult* result) const;
    // A command whose answer is not read (its failure shows in the next statement's).
    void Command(const char* sql);

    PGconn* conn_ = nullptr;
    // Commands whose answer nothing waits for (a unit's BEGIN, savepoints and their release,
    // the DEALLOCATE of a statement the cache let go) and the unit's statements sent with
    // ExecuteLater, held back to travel with the next statement; a unit that sent nothing
    // ends without a word to the server.
    std::vector<Held> heldBack_;
    // Why a held statement failed, for the statements its unit then refuses ("current
    // transaction is aborted") to report instead: (message, SQLSTATE).
    std::optional<std::pair<std::string, std::string>> heldFailure_;
    std::vector<std::string> deallocate_;
    StatementCache<Prepared> cache_;
    bool clearing_ = false;
    uint64_t nextStatement_ = 0;
    uint64_t nextCursor_ = 0;
    std::unordered_map<Oid, TableInfo> tables_;
};

}  // namespace tallyra::db
