// The business rules of the money documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

void AddMoneyRules(std::vector<TBusinessRule>& rules) {
    // A box holds what was put in: no month of the cash box, nor of a till, closes with
    // more paid out than it held, whatever was back-dated, lowered or deleted before it.
    rules.push_back(
        {"cash-box-month-not-negative", "money", [](db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
             rules::BreachesOf(conn, "cash-box-month-not-negative", {"Cash_ledger"},
                               "SELECT Year_id, Month_id, End_debits - End_credits AS balance FROM "
                               "Cash_ledger WHERE End_debits - End_credits < 0 ORDER BY Year_id, Month_id",
                               out);
         }});
    // No invoice is paid more than its net cost: what its live vouchers pay towards it (a
    // sales invoice: its customer vouchers' credits less debits; a purchase invoice: its vendor
    // vouchers' debits less credits), read from the vouchers themselves, never from the
    // invoice's Amount, which its returns raise too.
    rules.push_back(
        {"invoice-paid-within-net", "money", [](db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
             const std::string credits = rules::TenThousandths("v.Credits"), debits = rules::TenThousandths("v.Debits");
             const std::string paid = "Sum(Case When a.Trans_type = 7 Then " + credits + " - " + debits + " Else " +
                                      debits + " - " + credits + " End)";
             rules::BreachesOf(
                 conn, "invoice-paid-within-net", {"Trans_a", "Vouchers"},
                 "SELECT a.Trans_type, a.Trans_ID, a.Store_id, a.Net_cost, Round(" + paid +
                     " / 10000.0, 4) AS paid FROM Trans_a a JOIN Vouchers v ON v.Deleted = 0 AND v.Source_id = a.Trans_ID AND "
                     "((a.Trans_type = 7 AND v.Trans_type IN (0, 1, 2)) OR (a.Trans_type = 5 AND v.Trans_type IN (5, "
                     "6, 7))) WHERE a.Trans_type IN (5, 7) AND a.Deleted = 0 GROUP BY a.Trans_type, a.Trans_ID, "
                     "a.Store_id, a.Net_cost HAVING " +
                     paid + " > " + rules::TenThousandths("a.Net_cost") + " ORDER BY a.Trans_type, a.Trans_ID, a.Store_id",
                 out);
         }});
    rules.push_back(
        {"till-month-not-negative", "money", [](db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
             rules::BreachesOf(conn, "till-month-not-negative", {"POS_Cash_ledger"},
                               "SELECT POS_id, Year_id, Month_id, End_debits - End_credits AS balance "
                               "FROM POS_Cash_ledger WHERE End_debits - End_credits < 0 ORDER BY POS_id, "
                               "Year_id, Month_id",
                               out);
         }});
    // Nor does a till pay out, on any day, cash it did not hold at that day's end: a month
    // that closes above nothing may still have days it was short on. The till's cash on a day
    // is what its live cash receipts and deposits brought in, less its refunds and draws, up
    // to that day.
    rules.push_back(
        {"till-day-not-negative", "money", [](db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
             const std::string moved = "CASE WHEN Trans_type IN (0, 3) THEN " + rules::TenThousandths("Credits") +
                                       " ELSE -" + rules::TenThousandths("Debits") + " END";
             rules::BreachesOf(
                 conn, "till-day-not-negative", {"POS_Vouchers"},
                 "SELECT POS_id, short_on, ROUND(held / 10000.0, 4) AS closing FROM (SELECT POS_id, Trans_date AS "
                 "short_on, SUM(SUM(" +
                     moved +
                     ")) OVER (PARTITION BY POS_id ORDER BY Trans_date) AS held FROM POS_Vouchers WHERE Deleted = 0 "
                     "AND (Pay_mode = 0 OR Pay_mode IS NULL) AND Trans_type IN (0, 1, 3, 4) GROUP BY POS_id, "
                     "Trans_date) x WHERE held < 0 ORDER BY POS_id, short_on",
                 out);
         }});
}

}  // namespace tallyra
