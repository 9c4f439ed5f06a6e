// The business rules of the custody documents (see BusinessRuleAudit.h).
#include <string>
#include <utility>
#include <vector>

#include "engine/BusinessRuleAudit.h"

namespace tallyra {

namespace {

// A rule of the custody area whose query answers one row per breach.
TBusinessRule QueryRule(const char* name, std::vector<std::string> tables, std::string sql) {
    return {name, "custody",
            [name, tables = std::move(tables), sql = std::move(sql)](db::Connection& conn,
                                                                     std::vector<TBusinessRuleBreach>& out) {
                rules::BreachesOf(conn, name, tables, sql, out);
            }};
}

// A monthly ledger none of whose months may close below zero; keys: the account columns
// before the month ("Cust_id, "), or none.
TBusinessRule NoMonthBelowZero(const char* name, const char* table, const char* keys) {
    return QueryRule(name, {table},
                     std::string("SELECT ") + keys + "Year_id, Month_id, End_debits - End_credits AS balance FROM " +
                         table + " WHERE End_credits > End_debits ORDER BY " + keys + "Year_id, Month_id");
}

}  // namespace

void AddCustodyRules(std::vector<TBusinessRule>& rules) {
    // The custody box never hands out cash it does not hold: money in is its debit side.
    rules.push_back(NoMonthBelowZero("custody-box-month-not-negative", "cCash_ledger", ""));
    // Nor does a custodian hand back or settle more than he was given: what he holds is
    // his ledger's debits less its credits.
    rules.push_back(NoMonthBelowZero("custody-custodian-month-not-negative", "cCust_ledger", "Cust_id, "));
    // Nor, on any day, does he hand back or settle more than he held on it: what he holds on
    // a day is his live collects', outlays' and adjustments' debits less their credits up to
    // it, whatever the pay method.
    rules.push_back(
        QueryRule("custody-custodian-holding-not-negative", {"cVouchers"},
                  "SELECT Cust_id, Voucher_date, held FROM (SELECT Cust_id, Voucher_date, "
                  "SUM(SUM(Debits - Credits)) OVER (PARTITION BY Cust_id ORDER BY Voucher_date) AS held FROM cVouchers "
                  "WHERE Deleted = 0 AND Voucher_type IN (0, 1, 2) AND Cust_id <> 0 GROUP BY Cust_id, Voucher_date) h "
                  "WHERE ROUND(held, 4) < 0 ORDER BY Cust_id, Voucher_date"));
    // Nor does a user take out of the box more of a pay method than he put into it, on any
    // day: his holding of cash, cheques or card payments is what his live vouchers of that
    // pay method brought in less what they took out, up to the day; the cheque and card
    // draws move only their own pay method.
    rules.push_back(QueryRule(
        "custody-user-holding-not-negative", {"cVouchers"},
        "SELECT User_id, Pay_method, Voucher_date, held FROM (SELECT User_id, Pay_method, Voucher_date, "
        "SUM(SUM(Credits - Debits)) OVER (PARTITION BY User_id, Pay_method ORDER BY Voucher_date) AS held FROM "
        "cVouchers WHERE Deleted = 0 AND (Voucher_type IN (0, 1, 3, 4) AND Pay_method IN (0, 1, 2) OR Voucher_type = 9 "
        "AND Pay_method = 1 OR Voucher_type = 10 AND Pay_method = 2) GROUP BY User_id, Pay_method, Voucher_date) h "
        "WHERE ROUND(held, 4) < 0 ORDER BY User_id, Pay_method, Voucher_date"));
    // No asset is worth less than nothing: its salvage value is not below zero, nor is
    // any row of its schedule.
    rules.push_back(QueryRule("asset-value-not-below-zero", {"Assets", "Trans_1"},
                              "SELECT a.Asset_id, a.Value_salvage AS salvage, MIN(t.Cur_Val) AS lowest FROM Assets a "
                              "LEFT JOIN Trans_1 t ON t.Asset_id = a.Asset_id GROUP BY a.Asset_id, a.Value_salvage "
                              "HAVING ROUND(a.Value_salvage, 4) < 0 OR ROUND(MIN(t.Cur_Val), 4) < 0 ORDER BY "
                              "a.Asset_id"));
    // A schedule ends at the salvage value of what remains: its last row's value is the
    // asset's salvage value, and without a confirmed removal its total is cost less
    // salvage. A confirmed removal on or after the last period leaves a schedule that has
    // run out, while the pieces removed take their salvage with them. Amounts are compared
    // as money: the file engine keeps them as binary fractions.
    rules.push_back(QueryRule(
        "asset-schedule-ends-at-salvage", {"Assets", "Trans_1", "Trans_4"},
        "SELECT a.Asset_id, t.Total AS total, t.Cur_Val AS ends_at, a.Value_salvage AS salvage "
        "FROM Assets a JOIN Trans_1 t ON t.Asset_id = a.Asset_id "
        "WHERE t.Trans_id = (SELECT MAX(x.Trans_id) FROM Trans_1 x WHERE x.Asset_id = a.Asset_id) "
        "AND NOT EXISTS (SELECT 1 FROM Trans_4 r WHERE r.Asset_id = a.Asset_id AND r.Locked <> 0 "
        "AND r.Trans_Date >= t.Trans_date) "
        "AND (ROUND(t.Cur_Val - a.Value_salvage, 4) <> 0 OR (ROUND(a.Value_start - t.Total - a.Value_salvage, 4) <> 0 "
        "AND NOT EXISTS (SELECT 1 FROM Trans_4 r WHERE r.Asset_id = a.Asset_id AND r.Locked <> 0))) "
        "ORDER BY a.Asset_id"));
    // Nor does a schedule climb back to its salvage value: no period books a negative
    // amount.
    rules.push_back(QueryRule("asset-schedule-never-climbs-back", {"Trans_1"},
                              "SELECT Asset_id, Trans_id, Amount FROM Trans_1 WHERE ROUND(Amount, 4) < 0 "
                              "ORDER BY Asset_id, Trans_id"));
    // A schedule's periods follow one another: each is dated after the one before it.
    rules.push_back(QueryRule("asset-schedule-dated-forward", {"Trans_1"},
                              "SELECT a.Asset_id, a.Trans_id, a.Trans_date, b.Trans_date AS next_date FROM Trans_1 a "
                              "JOIN Trans_1 b ON b.Asset_id = a.Asset_id AND b.Trans_id = a.Trans_id + 1 "
                              "WHERE b.Trans_date <= a.Trans_date ORDER BY a.Asset_id, a.Trans_id"));
    // A sale ends an asset's life: none of its check-outs, check-ins or confirmed removals is
    // dated after the day it was sold.
    rules.push_back(QueryRule(
        "asset-sold-after-its-moves", {"Assets", "Trans_3", "Trans_4"},
        "SELECT a.Asset_id, a.Sell_date, m.last_move FROM Assets a JOIN (SELECT Asset_id, MAX(d) AS last_move FROM "
        "(SELECT Asset_id, Date_out AS d FROM Trans_3 UNION ALL SELECT Asset_id, Date_in FROM Trans_3 UNION ALL "
        "SELECT Asset_id, Trans_Date FROM Trans_4 WHERE Locked <> 0) x GROUP BY Asset_id) m ON m.Asset_id = "
        "a.Asset_id WHERE a.Status_id = 2 AND m.last_move > a.Sell_date ORDER BY a.Asset_id"));
    // An asset is with one employee at a time: no two of its check-outs share a day. A
    // check-out runs from its day to its check-in (open: for good); a hand-over on the day
    // of a check-in is no overlap.
    rules.push_back(
        QueryRule("asset-one-check-out-a-day", {"Trans_3"},
                  "SELECT a.Asset_id, a.Trans_id, b.Trans_id AS later_trans_id "
                  "FROM Trans_3 a JOIN Trans_3 b ON b.Asset_id = a.Asset_id AND b.Trans_id > a.Trans_id "
                  "WHERE a.Date_out < CASE WHEN COALESCE(b.Date_in, 0) = 0 THEN 99999999 ELSE b.Date_in END "
                  "AND b.Date_out < CASE WHEN COALESCE(a.Date_in, 0) = 0 THEN 99999999 ELSE a.Date_in END "
                  "ORDER BY a.Asset_id, a.Trans_id, b.Trans_id"));
}

}  // namespace tallyra
