#include "platform/db/Connection.h"

#include <libpq-fe.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/db/SqlText.h"
#include "platform/db/UnitGate.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/rtl/Text.h"

namespace tallyra::db {

namespace {

// The gates of the connections that have one, and the mode of the outermost unit each has
// open: kept beside the connections, one lookup a unit.
struct TGated {
    std::shared_ptr<UnitGate> gate;
    TxMode mode = TxMode::Write;
};
std::mutex gatedLock;
std::unordered_map<const Connection*, TGated>& Gated() {
    static std::unordered_map<const Connection*, TGated> gated;
    return gated;
}
std::atomic<void (*)(Connection&)> programArmer{nullptr};

// The gate of a unit that writes, noting the mode of an outermost unit as it begins.
std::shared_ptr<UnitGate> GateOfUnit(const Connection* conn, const TxMode* beginning) {
    std::lock_guard<std::mutex> lock(gatedLock);
    const auto found = Gated().find(conn);
    if (found == Gated().end()) return nullptr;
    if (beginning) found->second.mode = *beginning;
    return found->second.mode == TxMode::Write ? found->second.gate : nullptr;
}

}  // namespace

void SetUnitGate(Connection& conn, std::shared_ptr<UnitGate> gate) {
    std::lock_guard<std::mutex> lock(gatedLock);
    if (gate)
        Gated()[&conn].gate = std::move(gate);
    else
        Gated().erase(&conn);
}

UnitGate* UnitGateOf(const Connection& conn) {
    std::lock_guard<std::mutex> lock(gatedLock);
    const auto found = Gated().find(&conn);
    return found == Gated().end() ? nullptr : found->second.gate.get();
}

void SetProgramConnectionArmer(void (*arm)(Connection&)) { programArmer = arm; }

void ArmProgramConnection(Connection& conn) {
    if (auto arm = programArmer.load()) arm(conn);
}

void ForgetUnitGate(const Connection* conn) noexcept {
    std::lock_guard<std::mutex> lock(gatedLock);
    Gated().erase(conn);
}

ConnectParams ConnectParams::Sqlite(std::string path) {
    ConnectParams p;
    p.engine = EngineType::Sqlite;
    p.path = std::move(path);
    return p;
}

ConnectParams ConnectParams::Postgres(std::vector<std::pair<std::string, std::string>> keywords) {
    ConnectParams p;
    p.engine = EngineType::Postgres;
    p.keywords = std::move(keywords);
    return p;
}

ConnectParams ConnectParams::PostgresFromKeywordString(std::string_view conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(conninfo).c_str(), &error);
    if (!options) {
        std::string message = error ? error : "Malformed connection keywords";
        PQfreemem(error);
        throw DbError(TrimCopy(message));
    }
    ConnectParams p;
    p.engine = EngineType::Postgres;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val) p.keywords.emplace_back(o->keyword, o->val);
    PQconninfoFree(options);
    return p;
}

std::string ConnectParams::Keyword(std::string_view key) const {
    for (const auto& [k, v] : keywords)
        if (SameText(k, key)) return v;
    return {};
}

void ConnectParams::SetKeyword(std::string_view key, std::string value) {
    for (auto& [k, v] : keywords)
        if (SameText(k, key)) {
            v = std::move(value);
            return;
        }
    keywords.emplace_back(std::string(key), std::move(value));
}

std::string DatabaseIdentity(const ConnectParams& params) {
    if (params.engine == EngineType::Sqlite) {
        std::error_code ec;
        std::filesystem::path canonical = std::filesystem::weakly_canonical(params.path, ec);
        return "file:" + (ec ? params.path : canonical.string());
    }
    return "server:" + params.Keyword("host") + "|" + params.Keyword("hostaddr") + "|" + params.Keyword("port") + "|" +
           params.Keyword("dbname");
}

std::unique_ptr<Connection> Connection::Open(const ConnectParams& params) {
    if (params.engine == EngineType::Postgres) return std::make_unique<PgConnection>(params);
    return std::make_unique<SqliteConnection>(params);
}

Variant Connection::Scalar(std::string_view sql, const Params& params) {
    RecordSet rs = Query(sql, params);
    if (rs.Empty() || rs.FieldCount() == 0) return Variant();
    return rs.Value(0, 0);
}

bool Connection::TableExists(std::string_view table) {
    for (const std::string& name : TableNames())
        if (SameText(name, table)) return true;
    return false;
}

bool Connection::ColumnExists(std::string_view table, std::string_view column) {
    // A column found stays found for the connection's life (the program drops only columns
    // of early releases, in the schema's upgrade, before its screens ask): a screen that
    // shows a name asks at every record it shows, and the catalogue's answer cost a round
    // trip and more than the name's own read.
    const std::string fact = "column:" + LowerAscii(table) + "." + LowerAscii(column);
    if (Remembers(fact)) return true;
    for (const ColumnInfo& c : Columns(table))
        if (SameText(c.name, column)) {
            Remember(fact);
            return true;
        }
    return false;
}

std::string Connection::QuoteText(std::string_view text) const { return db::QuoteText(text); }

std::string Connection::Literal(const Variant& value) const { return SqlLiteral(Engine(), value); }

void Connection::Fail(const std::string& message, std::string sqlState) {
    NoteFailure(message);
    ThrowEngineFailure(message, sqlState, noRowWhyNot_);
}

void Connection::NoteFailure(const std::string& message) {
    lastError_ = message;
    // A statement that failed inside a unit spoils that unit: it can only roll back, on
    // both engines alike (PostgreSQL refuses any further statement in it anyway).
    if (depth_ > 0 && (failedLevel_ == 0 || depth_ < failedLevel_)) failedLevel_ = depth_;
}

std::vector<size_t> Connection::ExecuteLaterFindingRows(std::string_view sql, const Params& params, size_t rows,
                                                        std::function<void(size_t)> whyNot) {
    (void)whyNot;
    std::vector<bool> found(rows, false);
    if (rows > 0) {
        const RecordSet answer = Query(sql, params);
        for (size_t r = 0; r < answer.RowCount(); ++r) {
            const int64_t n = answer.Value(r, 0).AsInt64();
            if (n >= 1 && size_t(n) <= rows) found[size_t(n) - 1] = true;
        }
    }
    std::vector<size_t> missing;
    for (size_t n = 1; n <= rows; ++n)
        if (!found[n - 1]) missing.push_back(n);
    return missing;
}

void Connection::RunBatch(std::vector<BatchedQuery>& queries) {
    bool failed = false;
    for (BatchedQuery& q : queries) {
        if (q.state != BatchedQuery::State::Waiting) continue;
        if (failed) {
            q.state = BatchedQuery::State::NotRun;
            continue;
        }
        try {
            q.rows = Query(q.sql, q.params);
            q.state = BatchedQuery::State::Answered;
        } catch (const DbError& e) {
            // Fail has recorded it; the answer carries it to whoever reads this query.
            q.state = BatchedQuery::State::Failed;
            q.error = e.what();
            q.sqlState = e.SqlState();
            if (const auto* unchanged = dynamic_cast<const NoRowChanged*>(&e)) q.whyNot = unchanged->WhyNot();
            failed = true;
        }
    }
}

bool Connection::PrepareAhead(std::string_view sql) {
    if (InTransaction()) Refuse("A statement is prepared ahead outside a unit of work only");
    if (UnitGate* gate = UnitGateOf(*this)) gate->BeforePrepareAhead(*this);
    return PrepareStatement(sql);
}

void Connection::RunOnPlansMadeAhead() {
    if (!InTransaction()) Refuse("Plans made ahead are kept inside a unit of work only");
}

void Connection::Refuse(const std::string& message) {
    lastError_ = message;
    throw DbError(message);
}

void Connection::BeginUnit(TxMode mode) {
    if (depth_ > 0) {
        BeginNested("tallyra_unit_" + std::to_string(depth_));
        ++depth_;
        return;
    }
    const auto gate = GateOfUnit(this, &mode);
    if (gate) gate->BeforeBegin(*this);
    BeginOutermost(mode);
    ++depth_;
    if (gate) gate->AfterBegin(*this);
}

void Connection::CommitUnit() { EndUnit(nullptr); }

void Connection::CommitUnitWith(std::vector<BatchedQuery>& reads) { EndUnit(&reads); }

void Connection::CommitOutermostWith(std::vector<BatchedQuery>& reads) {
    RunBatch(reads);
    for (const BatchedQuery& q : reads)
        if (q.state == BatchedQuery::State::Failed) return;
    CommitOutermost();
}

bool Connection::CheckAtCommit(std::string key, std::function<void()> check) {
    if (depth_ == 0) Refuse("A check at commit without a unit of work");
    for (const auto& held : commitChecks_)
        if (held.first == key) return false;
    commitChecks_.emplace_back(std::move(key), std::move(check));
    return true;
}

void Connection::RunCommitChecks() {
    // A check may add another; each runs from its own copy, so the list may grow meanwhile.
    for (size_t i = 0; i < commitChecks_.size(); ++i) {
        const std::function<void()> check = commitChecks_[i].second;
        check();
    }
}

void Connection::EndUnit(std::vector<BatchedQuery>* reads) {
    if (depth_ == 0) Refuse("Commit without a unit of work");
    if (failedLevel_ != 0 && failedLevel_ <= depth_) {
        RollbackUnit();
        Refuse("The unit of work was rolled back: a statement in it had failed");
    }
    if (depth_ == 1 && UnitFailed()) {
        RollbackUnit();
        Refuse("The unit of work was rolled back: a statement in it had failed");
    }
    const std::shared_ptr<UnitGate> gate = depth_ == 1 ? GateOfUnit(this, nullptr) : nullptr;
    if (depth_ == 1 && (!commitChecks_.empty() || gate)) {
        try {
            // The checks the program put on the unit hold what it noted as it wrote, all
            // noted by now; the gate holds every row, those the unit's last reads write too.
            RunCommitChecks();
            if (gate) gate->AtCommit(*this, reads);
        } catch (...) {
            std::string message = lastError_;
            RollbackUnit();
            lastError_ = message;
            throw;
        }
    }
    // The unit's last reads that failed end it as a failed statement does.
    auto readsFailed = [&] {
        if (reads)
            for (const BatchedQuery& q : *reads)
                if (q.state == BatchedQuery::State::Failed) ThrowEngineFailure(q.error, q.sqlState, q.whyNot);
    };
    try {
        if (reads && depth_ == 1) {
            CommitOutermostWith(*reads);
            readsFailed();
        } else {
            if (reads) RunBatch(*reads);
            readsFailed();
            if (depth_ == 1)
                CommitOutermost();
            else
                CommitNested("tallyra_unit_" + std::to_string(depth_ - 1));
        }
    } catch (const DbError& error) {
        std::string message = lastError_;
        const bool outermost = depth_ == 1;
        RollbackUnit();
        lastError_ = message;
        if (outermost && gate) gate->CommitFailed(error);
        throw;
    }
    --depth_;
    if (depth_ == 0) {
        noRowWhyNot_ = nullptr;
        commitChecks_.clear();
        OutermostEnded();
    }
}

void Connection::RollbackUnit() noexcept {
    if (depth_ == 0) return;
    std::string keep = lastError_;
    try {
        if (depth_ == 1)
            RollbackOutermost();
        else
            RollbackNested("tallyra_unit_" + std::to_string(depth_ - 1));
    } catch (...) {
        // The engine may have ended the transaction itself (a lost connection, a full
        // disk); the unit is over either way.
    }
    lastError_ = std::move(keep);
    if (failedLevel_ >= depth_) failedLevel_ = 0;
    --depth_;
    if (depth_ == 0) {
        noRowWhyNot_ = nullptr;
        commitChecks_.clear();
        OutermostEnded();
    }
}

}  // namespace tallyra::db
