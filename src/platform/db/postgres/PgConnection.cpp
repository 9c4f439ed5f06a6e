#include "platform/db/postgres/PgConnection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/db/SqlText.h"
#include "platform/db/StatementWatch.h"
#include "platform/db/UnitGate.h"
#include "platform/rtl/Text.h"

namespace tallyra::db {
namespace {

constexpr size_t kCacheCapacity = 256;
constexpr const char* kAdvisoryLock = "SELECT pg_advisory_xact_lock(hashtextextended(?, 0))";
// Each statement run on its one plan for any values, to the transaction's end: the command,
// and the same as a query for a pipeline's implicit transaction, which takes no SET LOCAL.
constexpr const char* kPlansForAnyValues = "SET LOCAL plan_cache_mode = force_generic_plan";
constexpr const char* kPlansForAnyValuesQuery = "SELECT set_config('plan_cache_mode', 'force_generic_plan', true)";
// A held change that is to change a row counts the rows it changed and fails when none:
// casting this text to a number is what fails, on the server, in the statement's run (the
// cast of a value that depends on the count cannot be done ahead when it is planned).
constexpr std::string_view kNoRowText = "tallyra: no row changed";
// The first object id of user tables; system catalogs have no flag domains.
constexpr Oid kFirstUserOid = 16384;

enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kNumeric = 1700
};

std::string ResultMessage(const PGresult* r, const PGconn* conn) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary) return primary;
    const char* message = r ? PQresultErrorMessage(r) : nullptr;
    if (message && *message) return TrimCopy(message);
    return TrimCopy(PQerrorMessage(conn));
}

std::string ResultState(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

// The failure of a held change that changed no row: its cast refused the text.
bool IsNoRowFailure(const PGresult* r) {
    if (ResultState(r) != "22P02") return false;
    const char* message = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return message && std::string_view(message).find(kNoRowText) != std::string_view::npos;
}

// A held statement that fails unless the rows it is given are not none.
std::string SomeRowSql(std::string_view rows) {
    constexpr std::string_view head = "WITH tallyra_changed AS (",
                               count = ") SELECT CAST(CASE WHEN Count(*) > 0 THEN '1' ELSE '",
                               tail = "' END AS integer) FROM tallyra_changed";
    std::string sql;
    sql.reserve(head.size() + rows.size() + count.size() + kNoRowText.size() + tail.size());
    sql.append(head).append(rows).append(count).append(kNoRowText).append(tail);
    return sql;
}

std::string ChangingRowSql(std::string_view change) { return SomeRowSql(std::string(change) + " RETURNING 1"); }

// A held statement that fails unless its rows, numbered, hold every number from 1 to
// `count`: the failure's text names the first number missing. The rows are read once,
// whole (each found is locked as the query asks), not once a number. The count is written
// into the text: given as a value, the server took the plan made for each count for
// cheaper than its plan for any, and planned the statement afresh at every run (a till's
// scan paid more for the plan than for the rows).
std::string EachRowSql(std::string_view rows, size_t count) {
    constexpr std::string_view head = "WITH tallyra_found (tallyra_row) AS MATERIALIZED (",
                               missing = ") SELECT CAST(COALESCE((SELECT '",
                               series = " ' || MIN(tallyra_n) FROM generate_series(1, ",
                               tail =
                                   ") AS tallyra_n WHERE tallyra_n NOT IN (SELECT tallyra_row FROM tallyra_found)), "
                                   "'1') AS integer)";
    const std::string counted = std::to_string(count);
    std::string sql;
    sql.reserve(head.size() + rows.size() + missing.size() + kNoRowText.size() + series.size() + counted.size() +
                tail.size());
    sql.append(head).append(rows).append(missing).append(kNoRowText).append(series).append(counted).append(tail);
    return sql;
}

// The number a failure of EachRowSql names; 0 when it names none.
size_t MissingRowOf(const PGresult* r) {
    const char* message = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!message) return 0;
    const std::string_view text(message);
    size_t at = text.find(kNoRowText);
    if (at == std::string_view::npos) return 0;
    at += kNoRowText.size();
    while (at < text.size() && text[at] == ' ') ++at;
    size_t n = 0;
    std::from_chars(text.data() + at, text.data() + text.size(), n);
    return n;
}

int64_t ParseInt(const char* s, int len) {
    int64_t v = 0;
    std::from_chars(s, s + len, v);
    return v;
}

double ParseFloat(const char* s, int len) {
    double d = 0;
    auto [p, ec] = std::from_chars(s, s + len, d);
    if (ec != std::errc()) return std::strtod(s, nullptr);
    return d;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

Blob ParseBytea(const char* s, int len) {
    Blob out;
    if (len >= 2 && s[0] == '\\' && s[1] == 'x') {
        out.reserve(size_t(len - 2) / 2);
        for (int i = 2; i + 1 < len; i += 2) out.push_back(uint8_t(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
        return out;
    }
    // The older escape format, in case the server was set to it.
    size_t n = 0;
    unsigned char* raw = PQunescapeBytea((const unsigned char*)s, &n);
    if (raw) {
        out.assign(raw, raw + n);
        PQfreemem(raw);
    }
    return out;
}

// Appends a value as the field's type, constructed in place in the record set.
void AppendValue(RecordSet& rs, const char* s, int len, FieldType type, Oid oid) {
    switch (type) {
        case FieldType::Integer: {
            const int64_t i = ParseInt(s, len);
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
                rs.Emplace(int32_t(i));
            else
                rs.Emplace(i);
            return;
        }
        case FieldType::Int64:
            rs.Emplace(ParseInt(s, len));
            return;
        case FieldType::Float:
            rs.Emplace(ParseFloat(s, len));
            return;
        case FieldType::Money: {
            if (auto c = Currency::Parse(std::string_view(s, size_t(len)))) {
                rs.Emplace(*c);
                return;
            }
            const double d = ParseFloat(s, len);
            if (std::isnan(d))
                rs.Emplace(NullValue{});
            else
                rs.Emplace(d);
            return;
        }
        case FieldType::Flag:
            rs.Emplace(oid == kBool ? len > 0 && s[0] == 't' : ParseInt(s, len) != 0);
            return;
        case FieldType::Text:
            rs.Emplace(std::string(s, size_t(len)));
            return;
        case FieldType::Blob:
            rs.Emplace(ParseBytea(s, len));
            return;
    }
    rs.Emplace(NullValue{});
}

// The type a value states for itself, used only when the server cannot infer a
// parameter's type from the statement ("? IS NULL").
Oid TypeOfValue(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Bool:
        case Variant::Kind::Int:
            return kInt4;
        case Variant::Kind::Int64:
            return kInt8;
        case Variant::Kind::Float:
            return kFloat8;
        case Variant::Kind::Money:
            return kNumeric;
        case Variant::Kind::Text:
            return kText;
        case Variant::Kind::Bytes:
            return kBytea;
        default:
            return kText;
    }
}

void IgnoreNotice(void*, const char*) {}

}  // namespace

PgConnection::PgConnection(const ConnectParams& params)
    : cache_(kCacheCapacity, [this](Prepared& p) {
          if (!clearing_) deallocate_.push_back("DEALLOCATE " + p.name);
      }) {
    ConnectParams p = params;
    p.SetKeyword("client_encoding", "UTF8");
    if (p.Keyword("application_name").empty()) p.SetKeyword("application_name", "tallyra-web");
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : p.keywords) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? TrimCopy(PQerrorMessage(conn_)) : "Out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        Fail(message);
    }
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
    try {
        // A lock held by another session is waited for as long as SQLite's busy timeout.
        ExecuteDirect("SET lock_timeout = " + std::to_string(std::max(0, params.busyTimeoutMs)));
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgConnection::~PgConnection() {
    ForgetUnitGate(this);
    clearing_ = true;
    cache_.Clear();
    PQfinish(conn_);
}

void PgConnection::Command(const char* sql) {
    CountSent(1, 1);
    PQclear(PQexec(conn_, sql));
}

std::pair<std::string, std::string> PgConnection::FailureOf(PGresult* result) const {
    std::string state = ResultState(result);
    // A unit refused after its held statement failed: that failure is the reason; a held
    // change that changed no row is told as that.
    if (heldFailure_ && (state == "25P02" || IsNoRowFailure(result))) return *heldFailure_;
    return {ResultMessage(result, conn_), std::move(state)};
}

void PgConnection::FailResult(PGresult* result) {
    auto [message, state] = FailureOf(result);
    Fail(message, std::move(state));
}

bool PgConnection::TryPrepare(const std::string& name, const std::string& text, int count, const Oid* types,
                              std::string& error, std::string& sqlState) {
    CountSent(1, 1);
    Result r(PQprepare(conn_, name.c_str(), text.c_str(), count, types));
    if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK) return true;
    error = ResultMessage(r.get(), conn_);
    sqlState = ResultState(r.get());
    return false;
}

PgConnection::Prepared PgConnection::Describe(std::string_view sql) {
    Prepared p;
    p.name = "tallyra_" + std::to_string(++nextStatement_);
    p.paramCount = CountPlaceholders(sql);
    p.schemaChange = IsSchemaChange(sql);
    const std::string first = FirstWord(sql);
    p.plain = first == "SELECT" || first == "INSERT" || first == "UPDATE" || first == "DELETE" || first == "WITH";
    return p;
}

std::vector<PgConnection::Held> PgConnection::TakeHeldBack() {
    std::vector<Held> held = std::exchange(heldBack_, {});
    // After the unit's BEGIN, which must come before anything takes a snapshot. A failed
    // unit refuses every command until its rollback: the statements let go stay prepared
    // until then (their names are never reused).
    if (!UnitFailed())
        for (std::string& c : std::exchange(deallocate_, {})) held.push_back(Held::Command(std::move(c)));
    return held;
}

uint64_t PgConnection::StatementsHeldBack() const {
    // As Pipeline counts them: a held statement's prepare is a step of its own, and the
    // statements let go are deallocated with the next round trip of a unit that can.
    uint64_t steps = UnitFailed() ? 0 : deallocate_.size();
    for (const Held& h : heldBack_) steps += h.bound && !h.prepare.empty() ? 2 : 1;
    return steps;
}

bool PgConnection::HoldsStatements() const {
    return std::any_of(heldBack_.begin(), heldBack_.end(), [](const Held& h) { return h.bound; });
}

void PgConnection::ForgetUnprepared(const std::string& sql, const std::string& name) {
    const Prepared* cached = cache_.Find(sql);
    if (!cached || cached->name != name) return;
    clearing_ = true;
    cache_.Remove(sql);
    clearing_ = false;
}

void PgConnection::DropHeld(std::vector<Held>::iterator from, std::vector<Held>::iterator to) {
    for (auto h = from; h != to; ++h)
        if (h->bound && !h->prepare.empty()) ForgetUnprepared(h->text, h->name);
    heldBack_.erase(from, to);
}

void PgConnection::FlushHeld() {
    Answer answer = Pipeline({});
    if (answer.refused) FailResult(answer.result.get());
}

void PgConnection::SendHeldBack() {
    if (!heldBack_.empty() || !deallocate_.empty()) ExecuteDirect("");
}

PGconn* PgConnection::Handle() {
    SendHeldBack();
    return conn_;
}

PgConnection::Answer PgConnection::Pipeline(const std::vector<Sending>& statements, const char* last) {
    enum class Step { Command, Prepare, HeldPrepare, Held, Statement };
    std::vector<Step> steps;
    // The statement each step belongs to (Answer::kNone for the held-back ones and the last).
    std::vector<size_t> owner;
    // Inside a unit a refused prepare would spoil the whole unit, so each gets a savepoint of
    // its own, in the same pipeline.
    const bool guard = InTransaction() && !UnitFailed();
    if (!PQenterPipelineMode(conn_)) Fail(TrimCopy(PQerrorMessage(conn_)));
    // Held-back commands go one by one: the extended protocol takes one statement a message.
    const std::vector<Held> held = TakeHeldBack();
    // The held statement of each step (its prepare or its run), by step.
    std::vector<const Held*> heldOf;
    bool sent = true;
    auto add = [&](Step step, size_t of, const Held* entry = nullptr) {
        steps.push_back(step);
        owner.push_back(of);
        heldOf.push_back(entry);
    };
    auto command = [&](const std::string& text, size_t of) {
        sent = sent && PQsendQueryParams(conn_, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        add(Step::Command, of);
    };
    for (const Held& h : held) {
        if (!h.bound) {
            command(h.text, Answer::kNone);
            continue;
        }
        if (!h.prepare.empty()) {
            sent = sent && PQsendPrepare(conn_, h.name.c_str(), h.prepare.c_str(), h.paramCount, nullptr);
            add(Step::HeldPrepare, Answer::kNone, &h);
        }
        std::vector<const char*> texts;
        for (size_t i = 0; i < h.values.size(); ++i) texts.push_back(h.nulls[i] ? nullptr : h.values[i].c_str());
        sent = sent &&
               PQsendQueryPrepared(conn_, h.name.c_str(), int(texts.size()), texts.data(), nullptr, nullptr, 0);
        add(Step::Held, Answer::kNone, &h);
    }
    bool anyFresh = false;
    for (size_t k = 0; k < statements.size(); ++k) {
        const Sending& s = statements[k];
        if (s.fresh) {
            anyFresh = true;
            if (guard) command("SAVEPOINT tallyra_prepare", k);
            sent = sent && PQsendPrepare(conn_, s.statement.name.c_str(), s.freshText.c_str(),
                                         s.statement.paramCount, nullptr);
            add(Step::Prepare, k);
            if (guard) command("RELEASE SAVEPOINT tallyra_prepare", k);
        }
        sent = sent && PQsendQueryPrepared(conn_, s.statement.name.c_str(), int(s.values.size()), s.values.data(),
                                           nullptr, nullptr, 0);
        add(Step::Statement, k);
    }
    if (last) {
        sent = sent && PQsendQueryParams(conn_, last, 0, nullptr, nullptr, nullptr, nullptr, 0);
        add(Step::Statement, Answer::kNone);
    }
    sent = sent && PQpipelineSync(conn_);
    CountSent(steps.size(), 1);
    std::vector<Result> results = PipelineResults(sent);

    // From the first step that failed on, the held statements' prepares did not happen.
    auto forgetFrom = [&](size_t first) {
        for (size_t i = first; i < steps.size(); ++i)
            if (steps[i] == Step::HeldPrepare) ForgetUnprepared(heldOf[i]->text, heldOf[i]->name);
    };
    Answer answer;
    answer.guarded = guard && anyFresh;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i >= results.size()) {
            forgetFrom(i);
            answer.failedAt = owner[i];
            answer.refused = steps[i] != Step::Statement;
            answer.prepareRefused = steps[i] == Step::Prepare;
            if (answer.refused) Fail(TrimCopy(PQerrorMessage(conn_)));
            return answer;  // no result: the statement failed with the connection
        }
        const ExecStatusType status = PQresultStatus(results[i].get());
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
        if (!ok) {
            forgetFrom(i);
            std::function<void()> whyNot;
            if (steps[i] == Step::Held && IsNoRowFailure(results[i].get())) {
                whyNot = heldOf[i]->whyNot;
                if (heldOf[i]->whyNotOfRow)
                    whyNot = [of = heldOf[i]->whyNotOfRow, n = MissingRowOf(results[i].get())] { of(n); };
            }
            if (whyNot) {
                heldFailure_.emplace("No row changed", std::string(kNoRowChangedState));
                NoteNoRowChanged(std::move(whyNot));
            } else if (steps[i] == Step::Held || steps[i] == Step::HeldPrepare) {
                heldFailure_.emplace(ResultMessage(results[i].get(), conn_), ResultState(results[i].get()));
            }
            answer.failedAt = owner[i];
            answer.refused = steps[i] != Step::Statement;
            answer.prepareRefused = steps[i] == Step::Prepare;
        }
        if (steps[i] == Step::Statement && owner[i] != Answer::kNone)
            answer.results.push_back(std::move(results[i]));
        else if (steps[i] == Step::Statement || !ok)
            answer.result = std::move(results[i]);
        if (!ok) return answer;
    }
    return answer;
}

std::vector<PgConnection::Result> PgConnection::PipelineResults(bool sent) {
    // Each step's result, then the sync's; a lost connection ends the answers early.
    std::vector<Result> results;
    for (int nulls = 0; nulls < 2;) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            ++nulls;
            if (PQstatus(conn_) == CONNECTION_BAD || !sent) break;
            continue;
        }
        nulls = 0;
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        results.emplace_back(r);
    }
    PQexitPipelineMode(conn_);
    return results;
}

bool PgConnection::PrepareStatement(std::string_view sql) {
    if (cache_.Find(sql)) return false;
    Prepared p = Describe(sql);
    if (!p.plain) Refuse("Only a query or a data change is prepared ahead");
    SendHeldBack();  // statements the cache let go: outside a unit, all that waits
    const std::string text = NumberPlaceholders(sql);
    // The prepare, and the prepared statement explained with its plan for any values: that
    // plan is made and kept with the statement (the setting lasts to the pipeline's end,
    // which ends its implicit transaction), and readied to run but not run, which reads its
    // tables and their indexes into the server's caches.
    std::string explain = "EXPLAIN EXECUTE " + p.name;
    for (int i = 0; i < p.paramCount; ++i) explain += i == 0 ? "(NULL" : ", NULL";
    if (p.paramCount > 0) explain += ")";
    if (!PQenterPipelineMode(conn_)) Fail(TrimCopy(PQerrorMessage(conn_)));
    const bool sent = PQsendPrepare(conn_, p.name.c_str(), text.c_str(), p.paramCount, nullptr) &&
                      PQsendQueryParams(conn_, kPlansForAnyValuesQuery, 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                      PQsendQueryParams(conn_, explain.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                      PQpipelineSync(conn_);
    CountSent(3, 1);
    const std::vector<Result> results = PipelineResults(sent);
    if (results.empty() || PQresultStatus(results[0].get()) != PGRES_COMMAND_OK)
        FailResult(results.empty() ? nullptr : results[0].get());
    cache_.Insert(sql, std::move(p));
    for (size_t i = 1; i < 3; ++i)
        if (results.size() <= i || PQresultStatus(results[i].get()) != PGRES_TUPLES_OK)
            FailResult(results.size() <= i ? nullptr : results[i].get());
    return true;
}

PgConnection::Prepared& PgConnection::PrepareTyped(std::string_view sql, const Params& params) {
    // The server could not tell a parameter's type from the text: take the values'.
    Prepared p = Describe(sql);
    const std::string text = NumberPlaceholders(sql);
    const bool guard = InTransaction() && !UnitFailed();
    if (guard) Command("SAVEPOINT tallyra_prepare");
    std::vector<Oid> types;
    for (const Variant& v : params) types.push_back(TypeOfValue(v));
    std::string error, state;
    const bool ok = TryPrepare(p.name, text, p.paramCount, types.data(), error, state);
    if (guard)
        Command(ok ? "RELEASE SAVEPOINT tallyra_prepare"
                   : "ROLLBACK TO SAVEPOINT tallyra_prepare; RELEASE SAVEPOINT tallyra_prepare");
    if (!ok) Fail(error, state);
    return cache_.Insert(sql, std::move(p));
}

std::vector<const char*> PgConnection::ValueTexts(const Params& params, std::vector<std::string>& texts) {
    texts.clear();
    texts.reserve(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
        const Variant& v = params[i];
        if (v.IsNothing()) continue;
        if (v.IsText() && v.AsText().find('\0') != std::string_view::npos)
            Fail("A text value may not contain a NUL character");
        // libpq reads each text up to its terminating NUL.
        texts.push_back(v.IsText() ? std::string(v.AsText()) : ParamText(v));
        values[i] = texts.back().c_str();
    }
    return values;
}

PgConnection::Result PgConnection::Run(std::string_view sql, const Params& params, Prepared** ran) {
    std::vector<std::string> converted;
    const std::vector<const char*> values = ValueTexts(params, converted);
    for (int attempt = 0;; ++attempt) {
        Prepared* cached = cache_.Find(sql);
        Prepared fresh;
        if (!cached) {
            fresh = Describe(sql);
            if (!fresh.plain && !InTransaction()) {
                // A utility statement is prepared on its own first.
                std::string error, state;
                if (!TryPrepare(fresh.name, NumberPlaceholders(sql), fresh.paramCount, nullptr, error, state)) {
                    if (state != "42P18" || int(params.size()) != fresh.paramCount) Fail(error, state);
                    cached = &PrepareTyped(sql, params);
                } else {
                    cached = &cache_.Insert(sql, std::move(fresh));
                }
                SendHeldBack();  // a statement the cache let go for it
            }
        }
        const Prepared& statement = cached ? *cached : fresh;
        if (statement.paramCount != int(params.size()))
            Fail("The statement takes " + std::to_string(statement.paramCount) + " values but " +
                 std::to_string(params.size()) + " were given");
        Result r;
        if (cached && heldBack_.empty() && deallocate_.empty()) {
            CountSent(1, 1);
            r.reset(
                PQexecPrepared(conn_, statement.name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0));
        } else {
            const std::vector<Sending> one{
                {statement, !cached, cached ? std::string() : NumberPlaceholders(sql), values}};
            Answer answer = Pipeline(one);
            if (answer.prepareRefused) {
                const std::string error = ResultMessage(answer.result.get(), conn_);
                const std::string state = ResultState(answer.result.get());
                if (answer.guarded) Command("ROLLBACK TO SAVEPOINT tallyra_prepare; RELEASE SAVEPOINT tallyra_prepare");
                if (state != "42P18") Fail(error, state);
                cached = &PrepareTyped(sql, params);
                CountSent(1, 1);
                r.reset(PQexecPrepared(conn_, cached->name.c_str(), int(values.size()), values.data(), nullptr, nullptr,
                                       0));
            } else if (answer.refused) {
                FailResult(answer.result.get());
            } else {
                if (!cached) cached = &cache_.Insert(sql, std::move(fresh));
                if (!answer.results.empty()) r = std::move(answer.results.front());
            }
        }
        ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
            if (cached->schemaChange)
                ClearStatementCache();
            else if (ran)
                *ran = cached;
            return r;
        }
        // A table changed under a cached statement: prepare it again, once, where that
        // cannot leave a unit half done.
        if (attempt == 0 && ResultState(r.get()) == "0A000" && !InTransaction()) {
            cache_.Remove(std::string(sql));
            continue;
        }
        if (ResultState(r.get()) == "26000") {
            // The statement is gone from the server: forgotten here, with nothing to deallocate.
            clearing_ = true;
            cache_.Remove(std::string(sql));
            clearing_ = false;
        }
        FailResult(r.get());
    }
}

void PgConnection::ExecuteLater(std::string_view sql, const Params& params) {
    if (!HoldBack(sql, params)) Execute(sql, params);
}

bool PgConnection::ExecuteLaterChangingRow(std::string_view sql, const Params& params, std::function<void()> whyNot) {
    if (!InTransaction() || UnitFailed() || !HoldBack(ChangingRowSql(sql), params, std::move(whyNot)))
        return Execute(sql, params) > 0;
    return true;
}

bool PgConnection::ExecuteLaterFindingRow(std::string_view sql, const Params& params, std::function<void()> whyNot) {
    if (!InTransaction() || UnitFailed() || !HoldBack(SomeRowSql(sql), params, std::move(whyNot)))
        return !Query(sql, params).Empty();
    return true;
}

std::vector<size_t> PgConnection::ExecuteLaterFindingRows(std::string_view sql, const Params& params, size_t rows,
                                                          std::function<void(size_t)> whyNot) {
    if (rows == 0 || !InTransaction() || UnitFailed() || !HoldBack(EachRowSql(sql, rows), params))
        return Connection::ExecuteLaterFindingRows(sql, params, rows, std::move(whyNot));
    heldBack_.back().whyNotOfRow = std::move(whyNot);
    return {};
}

bool PgConnection::HoldBack(std::string_view sql, const Params& params, std::function<void()> whyNot) {
    if (!InTransaction() || UnitFailed()) return false;
    Held held;
    held.text = std::string(sql);
    held.bound = true;
    held.whyNot = std::move(whyNot);
    Prepared* cached = cache_.Find(sql);
    if (!cached) {
        Prepared fresh = Describe(sql);
        // A utility statement cannot run in a pipeline; a statement whose values the server
        // cannot type is prepared by Run from the values themselves.
        if (!fresh.plain || fresh.paramCount != int(params.size())) return false;
        held.prepare = NumberPlaceholders(sql);
        cached = &cache_.Insert(sql, std::move(fresh));
    }
    if (cached->paramCount != int(params.size()))
        Fail("The statement takes " + std::to_string(cached->paramCount) + " values but " +
             std::to_string(params.size()) + " were given");
    held.name = cached->name;
    held.paramCount = cached->paramCount;
    for (const Variant& v : params) {
        if (v.IsText() && v.AsText().find('\0') != std::string_view::npos)
            Fail("A text value may not contain a NUL character");
        held.nulls.push_back(v.IsNothing());
        held.values.push_back(v.IsNothing() ? std::string() : v.IsText() ? std::string(v.AsText()) : ParamText(v));
    }
    StatementWatch::Writing(*this, sql);
    heldBack_.push_back(std::move(held));
    return true;
}

int64_t PgConnection::Execute(std::string_view sql, const Params& params) {
    StatementWatch::Writing(*this, sql);
    Result r = Run(sql, params);
    const char* tuples = PQcmdTuples(r.get());
    return tuples && *tuples ? ParseInt(tuples, int(strlen(tuples))) : 0;
}

const PgConnection::TableInfo* PgConnection::Table(Oid table) {
    if (table == InvalidOid || table < kFirstUserOid) return nullptr;
    auto it = tables_.find(table);
    if (it != tables_.end()) return &it->second;
    TableInfo info;
    const std::string oidText = std::to_string(table);
    const char* values[] = {oidText.c_str()};
    CountSent(1, 1);
    Result r(PQexecParams(conn_,
                          "SELECT c.relname, a.attnum, a.attname, CASE WHEN t.typtype = 'd' THEN t.typname ELSE '' END "
                          "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                          "JOIN pg_type t ON t.oid = a.atttypid WHERE c.oid = $1::oid AND a.attnum > 0",
                          1, nullptr, values, nullptr, nullptr, 0));
    if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            info.name = PQgetvalue(r.get(), row, 0);
            info.columns[std::atoi(PQgetvalue(r.get(), row, 1))] = {PQgetvalue(r.get(), row, 2),
                                                                    PQgetvalue(r.get(), row, 3)};
        }
    }
    return &tables_.emplace(table, std::move(info)).first->second;
}

FieldDef PgConnection::FieldOf(PGresult* result, int column) {
    FieldDef f;
    f.name = PQfname(result, column);
    const Oid oid = PQftype(result, column);
    const int mod = PQfmod(result, column);
    const TableInfo* table = Table(PQftable(result, column));
    const TableInfo::Column* origin = nullptr;
    if (table) {
        auto it = table->columns.find(PQftablecol(result, column));
        if (it != table->columns.end()) {
            origin = &it->second;
            f.baseTable = table->name;
            f.baseColumn = origin->name;
        }
    }
    switch (oid) {
        case kBool:
            f.type = FieldType::Flag;
            break;
        case kBytea:
            f.type = FieldType::Blob;
            break;
        case kInt8:
        case kOid:
            f.type = FieldType::Int64;
            break;
        case kFloat4:
        case kFloat8:
            f.type = FieldType::Float;
            break;
        case kNumeric:
            f.type = FieldType::Money;
            break;
        case kInt2:
        case kInt4:
            // Integer columns declared with the domain "flag" are flags.
            f.type = origin && !origin->domain.empty() && FieldTypeFromDeclared(origin->domain) == FieldType::Flag
                         ? FieldType::Flag
                         : FieldType::Integer;
            break;
        default:
            f.type = FieldType::Text;
            if ((oid == kVarchar || oid == kBpchar) && mod >= 4) f.size = mod - 4;
    }
    if (origin && !origin->domain.empty()) f.declaredType = origin->domain;
    return f;
}

std::shared_ptr<const PgConnection::Layout> PgConnection::LayoutOf(PGresult* result) {
    auto layout = std::make_shared<Layout>();
    const int columns = PQnfields(result);
    layout->fields.reserve(size_t(columns));
    layout->oids.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        layout->fields.push_back(FieldOf(result, c));
        layout->oids.push_back(PQftype(result, c));
    }
    return layout;
}

RecordSet PgConnection::ToRecordSet(PGresult* result, Prepared* statement) {
    std::shared_ptr<const Layout> layout = statement ? statement->layout : nullptr;
    if (!layout) {
        layout = LayoutOf(result);
        if (statement) statement->layout = layout;
    }
    const int columns = PQnfields(result);
    const int rows = PQntuples(result);
    // The server refuses to run a statement whose tables changed its columns; a layout that
    // does not fit is read again all the same rather than trusted.
    if (size_t(columns) != layout->fields.size()) {
        layout = LayoutOf(result);
        if (statement) statement->layout = layout;
    }
    RecordSet rs(layout->fields);
    rs.Reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c))
                rs.Emplace(NullValue{});
            else
                AppendValue(rs, PQgetvalue(result, r, c), PQgetlength(result, r, c), layout->fields[size_t(c)].type,
                            layout->oids[size_t(c)]);
        }
    return rs;
}

RecordSet PgConnection::Query(std::string_view sql, const Params& params) {
    Prepared* ran = nullptr;
    Result r = Run(sql, params, &ran);
    return ToRecordSet(r.get(), ran);
}

void PgConnection::RunBatch(std::vector<BatchedQuery>& queries) { SendBatch(queries, false); }

void PgConnection::CommitOutermostWith(std::vector<BatchedQuery>& reads) {
    if (SendBatch(reads, true)) return;
    for (const BatchedQuery& q : reads)
        if (q.state == BatchedQuery::State::Failed) return;
    CommitOutermost();
}

bool PgConnection::SendBatch(std::vector<BatchedQuery>& queries, bool commit) {
    auto inTurn = [&] {
        Connection::RunBatch(queries);
        return false;
    };
    std::vector<BatchedQuery*> waiting;
    for (BatchedQuery& q : queries)
        if (q.state == BatchedQuery::State::Waiting) waiting.push_back(&q);
    if (waiting.empty()) return false;
    // A failed unit refuses everything anyway; each query then reports why, in turn.
    if (InTransaction() && UnitFailed()) return inTurn();
    std::vector<Sending> sending;
    std::vector<std::vector<std::string>> texts(waiting.size());
    for (size_t k = 0; k < waiting.size(); ++k) {
        const std::string& sql = waiting[k]->sql;
        Sending s;
        if (const Prepared* cached = cache_.Find(sql)) {
            s.statement = *cached;
        } else {
            // The same text earlier in the batch is prepared there.
            size_t same = 0;
            while (same < k && !(sending[same].fresh && waiting[same]->sql == sql)) ++same;
            if (same < k) {
                s.statement = sending[same].statement;
            } else {
                s.statement = Describe(sql);
                // A utility statement refuses to run in a pipeline: the batch runs in turn.
                if (!s.statement.plain) return inTurn();
                s.fresh = true;
                s.freshText = NumberPlaceholders(sql);
            }
        }
        s.values = ValueTexts(waiting[k]->params, texts[k]);
        sending.push_back(std::move(s));
    }
    Answer answer = Pipeline(sending, commit ? "COMMIT" : nullptr);
    // Where the batch stopped: at the statement that failed, or at the first when a
    // held-back statement of the unit failed ahead of them.
    const size_t stop = answer.refused && answer.failedAt == Answer::kNone ? 0
                                                                            : std::min(answer.failedAt, waiting.size());
    // The statements whose prepare the server took are kept: those before the stop, and the
    // one it stopped at when its run failed.
    const size_t prepared = stop + (stop < waiting.size() && !answer.refused ? 1 : 0);
    for (size_t k = 0; k < prepared; ++k)
        if (sending[k].fresh) cache_.Insert(waiting[k]->sql, sending[k].statement);
    for (size_t k = 0; k < stop; ++k) {
        waiting[k]->rows = ToRecordSet(answer.results[k].get(), cache_.Find(waiting[k]->sql));
        waiting[k]->state = BatchedQuery::State::Answered;
    }
    if (stop == waiting.size()) {
        if (!commit) return false;
        const ExecStatusType status = answer.result ? PQresultStatus(answer.result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK) FailResult(answer.result.get());
        return true;
    }
    if (answer.prepareRefused) {
        if (answer.guarded) Command("ROLLBACK TO SAVEPOINT tallyra_prepare; RELEASE SAVEPOINT tallyra_prepare");
        // A value the server cannot type from the text: the rest run in turn, each prepared
        // with its values' types.
        if (ResultState(answer.result.get()) == "42P18") return inTurn();
    }
    PGresult* refusal = !answer.refused && stop < answer.results.size() ? answer.results[stop].get()
                                                                         : answer.result.get();
    auto [message, state] =
        refusal ? FailureOf(refusal) : std::pair<std::string, std::string>{TrimCopy(PQerrorMessage(conn_)), {}};
    NoteFailure(message);
    if (state == kNoRowChangedState) waiting[stop]->whyNot = NoRowWhyNot();
    waiting[stop]->state = BatchedQuery::State::Failed;
    waiting[stop]->error = std::move(message);
    waiting[stop]->sqlState = std::move(state);
    for (size_t k = stop + 1; k < waiting.size(); ++k) waiting[k]->state = BatchedQuery::State::NotRun;
    return false;
}

RecordSet PgConnection::QueryUnprepared(std::string_view sql, const Params& params) {
    std::vector<std::string> texts;
    const std::vector<const char*> values = ValueTexts(params, texts);
    const std::string text = NumberPlaceholders(sql);
    PGconn* conn = Handle();  // the unit's held-back BEGIN and savepoints go first
    CountSent(1, 1);
    Result r(PQexecParams(conn, text.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) FailResult(r.get());
    return ToRecordSet(r.get());
}

void PgConnection::ExecuteDirect(std::string_view sql) {
    // Held statements take values, which a text of several statements cannot: they go first.
    if (HoldsStatements()) FlushHeld();
    // Inside a unit the held-back commands travel ahead of the text, in the same round trip.
    std::string text;
    for (const Held& c : TakeHeldBack()) text += c.text + "; ";
    if (!InTransaction() && !text.empty()) {
        // Outside a unit only statements let go wait; they go apart, since the statements
        // of one text share a transaction, which VACUUM and the like refuse.
        Command(text.c_str());
        text.clear();
    }
    if (text.empty() && sql.empty()) return;
    text += sql;
    CountSent(1, 1);
    Result r(PQexec(conn_, text.c_str()));
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) FailResult(r.get());
    if (IsSchemaChange(sql)) ClearStatementCache();
}

void PgConnection::ClearStatementCache() {
    clearing_ = true;
    cache_.Clear();
    clearing_ = false;
    deallocate_.clear();
    tables_.clear();
    // Names are never reused, so a DEALLOCATE refused inside a failed unit does no harm.
    Command("DEALLOCATE ALL");
}

void PgConnection::BeginOutermost(TxMode mode) {
    // A read unit sees one snapshot for all its statements (a header and its lines read
    // apart would otherwise each see the latest commit); read-only, so it never conflicts.
    // The snapshot is taken by the first statement, not by BEGIN, so BEGIN waits for it.
    heldBack_.push_back(
        Held::Command(mode == TxMode::Write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
}

namespace {
bool IsCommand(const auto& held, std::string_view text) { return !held.bound && held.text == text; }
}  // namespace

bool PgConnection::BeginHeldBack() const {
    return std::any_of(heldBack_.begin(), heldBack_.end(),
                       [](const Held& h) { return !h.bound && h.text.starts_with("BEGIN"); });
}

void PgConnection::CommitOutermost() {
    if (HoldsStatements()) {
        // The held statements and the COMMIT in one round trip.
        Answer answer = Pipeline({}, "COMMIT");
        const ExecStatusType status = answer.result ? PQresultStatus(answer.result.get()) : PGRES_FATAL_ERROR;
        if (answer.refused || status != PGRES_COMMAND_OK) FailResult(answer.result.get());
        return;
    }
    if (BeginHeldBack()) {
        heldBack_.clear();
        return;
    }
    ExecuteDirect("COMMIT");
}

void PgConnection::RollbackOutermost() {
    const bool unsent = BeginHeldBack();
    // What was held back belongs to the unit being undone.
    DropHeld(heldBack_.begin(), heldBack_.end());
    if (!unsent) ExecuteDirect("ROLLBACK");
}

void PgConnection::BeginNested(const std::string& savepoint) { heldBack_.push_back(Held::Command("SAVEPOINT " + savepoint)); }

void PgConnection::CommitNested(const std::string& savepoint) {
    // A savepoint not yet sent, with only held statements after it, is not needed: a held
    // statement that fails fails the whole unit.
    auto opened = std::find_if(heldBack_.begin(), heldBack_.end(),
                               [&](const Held& h) { return IsCommand(h, "SAVEPOINT " + savepoint); });
    if (opened != heldBack_.end() && std::all_of(opened + 1, heldBack_.end(), [](const Held& h) { return h.bound; }))
        heldBack_.erase(opened);
    else
        heldBack_.push_back(Held::Command("RELEASE SAVEPOINT " + savepoint));
}

void PgConnection::RollbackNested(const std::string& savepoint) {
    // Held-back commands after the savepoint (deeper savepoints, their release) are undone
    // with it; when the savepoint itself is held back, nothing of it reached the server.
    auto opened = std::find_if(heldBack_.begin(), heldBack_.end(),
                               [&](const Held& h) { return IsCommand(h, "SAVEPOINT " + savepoint); });
    const bool sent = opened == heldBack_.end();
    if (sent) {
        DropHeld(heldBack_.begin(), heldBack_.end());
        ExecuteDirect("ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint);
    } else {
        DropHeld(opened, heldBack_.end());
    }
}

bool PgConnection::UnitFailed() const { return PQtransactionStatus(conn_) == PQTRANS_INERROR; }

void PgConnection::LockForUnit(std::string_view key) {
    if (!InTransaction()) Fail("A number can only be taken inside a unit of work");
    Query(kAdvisoryLock, {LowerAscii(key)});
}

void PgConnection::LockForUnitLater(std::string_view key) {
    if (!InTransaction()) Fail("A number can only be taken inside a unit of work");
    ExecuteLater(kAdvisoryLock, {LowerAscii(key)});
}

void PgConnection::RunOnPlansMadeAhead() {
    Connection::RunOnPlansMadeAhead();
    heldBack_.push_back(Held::Command(kPlansForAnyValues));
}

std::vector<std::string> PgConnection::TableNames() {
    RecordSet rs = Query(
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() ORDER BY 1");
    std::vector<std::string> names;
    for (size_t r = 0; r < rs.RowCount(); ++r) names.push_back(rs.Value(r, 0).AsString());
    return names;
}

std::vector<ColumnInfo> PgConnection::Columns(std::string_view table) {
    RecordSet rs = Query(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, a.atthasdef, "
        "COALESCE((SELECT true FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary "
        "AND a.attnum = ANY(i.indkey)), false), "
        "a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false) "
        "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE a.attrelid = (SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relname = lower(?) AND n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') LIMIT 1) "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        {std::string(table)});
    std::vector<ColumnInfo> columns;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        ColumnInfo c;
        c.name = rs.Value(r, 0).AsString();
        c.declaredType = rs.Value(r, 1).AsString();
        c.type = FieldTypeFromDeclared(c.declaredType);
        c.size = TextSizeFromDeclared(c.declaredType);
        c.notNull = rs.Value(r, 2).AsBool();
        c.hasDefault = rs.Value(r, 3).AsBool();
        c.primaryKey = rs.Value(r, 4).AsBool();
        c.autoIncrement = rs.Value(r, 5).AsBool();
        columns.push_back(std::move(c));
    }
    return columns;
}

}  // namespace tallyra::db
