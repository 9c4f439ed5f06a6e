#include "engine/BusinessRuleAudit.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <set>

#include "platform/db/QueryBatch.h"

namespace tallyra {

const std::vector<TBusinessRule>& BusinessRules() {
    static const std::vector<TBusinessRule> all = [] {
        std::vector<TBusinessRule> r;
        AddStoreRules(r);
        AddStockRules(r);
        AddPurchasingRules(r);
        AddSalesRules(r);
        AddPosRules(r);
        AddMoneyRules(r);
        AddCustodyRules(r);
        return r;
    }();
    return all;
}

std::vector<TBusinessRuleBreach> AuditBusinessRules(db::Connection& conn) { return AuditBusinessRules(conn, {}); }

namespace {

// What an audit pass keeps while its rules run, for its own thread and connection alone and
// only while it runs: the database's tables, read once as it starts (its rules ask again and
// again which tables exist, and a pass only reads), and the queries whose every row is a
// breach, sent together once every rule has run, each query's breaches then put where they
// would have gone had it run in turn.
struct TPass {
    const db::Connection* conn;
    std::set<std::string> tables;  // in lower case
    db::QueryBatch batch;
    struct TWaiting {
        std::vector<TBusinessRuleBreach>* out;
        size_t at;  // where in out its breaches go
        std::string rule;
        size_t query;
    };
    std::vector<TWaiting> waiting;
    explicit TPass(db::Connection& c) : conn(&c), batch(c) {}
};
thread_local TPass* pass = nullptr;

TPass* PassOf(const db::Connection& conn) { return pass && pass->conn == &conn ? pass : nullptr; }

std::string Lower(std::string text) {
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

void AddBreaches(const db::RecordSet& rs, const std::string& rule, std::vector<TBusinessRuleBreach>& out,
                 size_t at) {
    std::vector<TBusinessRuleBreach> found;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        std::string detail;
        for (int c = 0; c < rs.FieldCount(); ++c) {
            if (c) detail += ", ";
            // PostgreSQL folds the names to lower case; both engines read alike.
            detail += Lower(rs.Field(c).name) + " " + rs.Value(r, c).AsString();
        }
        found.push_back({rule, detail});
    }
    out.insert(out.begin() + long(at), found.begin(), found.end());
}

class TPassScope {
public:
    explicit TPassScope(db::Connection& conn) : pass_(conn), outer_(pass) {
        for (const std::string& name : conn.TableNames()) pass_.tables.insert(Lower(name));
        pass = &pass_;
    }
    ~TPassScope() { pass = outer_; }
    TPassScope(const TPassScope&) = delete;
    TPassScope& operator=(const TPassScope&) = delete;
    // Runs the waiting queries and puts their breaches in place, the last first so that
    // the places of those before it hold.
    void Finish() {
        pass = outer_;
        pass_.batch.Run();
        for (auto w = pass_.waiting.rbegin(); w != pass_.waiting.rend(); ++w)
            AddBreaches(pass_.batch.Rows(w->query), w->rule, *w->out, w->at);
    }

private:
    TPass pass_;
    TPass* outer_;
};

}  // namespace

std::vector<TBusinessRuleBreach> AuditBusinessRules(db::Connection& conn, const std::vector<std::string>& only) {
    TPassScope scope(conn);
    // Each rule's breaches apart, so that the waiting ones go in among their own rule's.
    std::deque<std::vector<TBusinessRuleBreach>> byRule;
    for (const TBusinessRule& rule : BusinessRules()) {
        if (!only.empty() && std::find(only.begin(), only.end(), rule.name) == only.end()) continue;
        rule.check(conn, byRule.emplace_back());
    }
    scope.Finish();
    std::vector<TBusinessRuleBreach> breaches;
    for (const auto& found : byRule) breaches.insert(breaches.end(), found.begin(), found.end());
    return breaches;
}

std::string DescribeBreaches(const std::vector<TBusinessRuleBreach>& breaches) {
    std::string text;
    for (const TBusinessRuleBreach& b : breaches) text += b.rule + ": " + b.detail + "\n";
    return text;
}

namespace rules {

std::string TenThousandths(const std::string& amount) {
    return "Cast(Round(Coalesce(" + amount + ", 0) * 10000) As Numeric)";
}

bool HasTables(db::Connection& conn, const std::vector<std::string>& tables) {
    const TPass* p = PassOf(conn);
    for (const std::string& t : tables)
        if (p ? !p->tables.count(Lower(t)) : !conn.TableExists(t)) return false;
    return true;
}

void BreachesOf(db::Connection& conn, const std::string& rule, const std::vector<std::string>& tables,
                const std::string& sql, std::vector<TBusinessRuleBreach>& out) {
    if (!HasTables(conn, tables)) return;
    if (TPass* p = PassOf(conn)) {
        p->waiting.push_back({&out, out.size(), rule, p->batch.Add(sql)});
        return;
    }
    AddBreaches(conn.Query(sql), rule, out, out.size());
}

}  // namespace rules
}  // namespace tallyra
