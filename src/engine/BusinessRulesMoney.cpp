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
    rules.push_back(
        {"till-month-not-negative", "money", [](db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
             rules::BreachesOf(conn, "till-month-not-negative", {"POS_Cash_ledger"},
                               "SELECT POS_id, Year_id, Month_id, End_debits - End_credits AS balance "
                               "FROM POS_Cash_ledger WHERE End_debits - End_credits < 0 ORDER BY POS_id, "
                               "Year_id, Month_id",
                               out);
         }});
}

}  // namespace tallyra
