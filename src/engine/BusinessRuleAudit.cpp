#include "engine/BusinessRuleAudit.h"

#include <algorithm>
#include <cctype>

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

std::vector<TBusinessRuleBreach> AuditBusinessRules(db::Connection& conn, const std::vector<std::string>& only) {
    std::vector<TBusinessRuleBreach> breaches;
    for (const TBusinessRule& rule : BusinessRules()) {
        if (!only.empty() && std::find(only.begin(), only.end(), rule.name) == only.end()) continue;
        rule.check(conn, breaches);
    }
    return breaches;
}

std::string DescribeBreaches(const std::vector<TBusinessRuleBreach>& breaches) {
    std::string text;
    for (const TBusinessRuleBreach& b : breaches) text += b.rule + ": " + b.detail + "\n";
    return text;
}

namespace rules {

void BreachesOf(db::Connection& conn, const std::string& rule, const std::vector<std::string>& tables,
                const std::string& sql, std::vector<TBusinessRuleBreach>& out) {
    for (const std::string& t : tables)
        if (!conn.TableExists(t)) return;
    const db::RecordSet rs = conn.Query(sql);
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        std::string detail;
        for (int c = 0; c < rs.FieldCount(); ++c) {
            if (c) detail += ", ";
            // PostgreSQL folds the names to lower case; both engines read alike.
            std::string name = rs.Field(c).name;
            for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            detail += name + " " + rs.Value(r, c).AsString();
        }
        out.push_back({rule, detail});
    }
}

}  // namespace rules
}  // namespace tallyra
