// The business rules every return against an invoice keeps, sales and purchases alike (see
// BusinessRuleAudit.h).
#include <string>

#include "engine/BusinessRuleAudit.h"

namespace tallyra::rules {

// The returns' live lines are matched to the invoice line they name (header Serial_id to its
// Trans_id, Return_id to its Row_id) and summed over all returns together, so several small
// returns can break the rule where none does alone. For 10 sold, returns of 6 and 5 give 11 >
// 10.00005, a breach.
void ReturnedUnitsWithinLines(db::Connection& conn, const std::string& rule, int invoiceType, int returnType,
                              std::vector<TBusinessRuleBreach>& out) {
    const std::string invoice = std::to_string(invoiceType), back = std::to_string(returnType);
    // Quantities are compared a little above their last decimal: SQLite keeps them as REAL.
    const std::string above = " > 0.00005 + ";
    // Paid and bonus units are tested apart, so unreturned bonus can't cover paid units returned
    // in excess. A missing bonus counts as 0, since a null would make its comparison never true.
    // The inner joins leave out lines without returns.
    BreachesOf(conn, rule, {"Trans_a", "Trans_b"},
               "Select b.Store_id, b.Trans_id, b.Row_id, b.Qty As sold, Coalesce(b.Bonus_Qty, 0) As bonus, "
               "Sum(r.Qty) As returned, Sum(Coalesce(r.Bonus_Qty, 0)) As bonus_returned From Trans_b b Join (Select "
               "ra.Store_id, ra.Serial_id, r.Return_id, r.Qty, r.Bonus_Qty From Trans_a ra Join Trans_b r On "
               "r.Store_id = ra.Store_id And r.Trans_type = ra.Trans_type And r.Trans_id = ra.Trans_ID And r.Deleted "
               "= 0 Where ra.Trans_type = " +
                   back +
                   " And ra.Deleted = 0) r On r.Store_id = b.Store_id And r.Serial_id = b.Trans_id And "
                   "r.Return_id = b.Row_id Where b.Trans_type = " +
                   invoice +
                   " And b.Deleted = 0 Group By b.Store_id, b.Trans_id, b.Row_id, b.Qty, b.Bonus_Qty Having "
                   "Sum(r.Qty)" +
                   above + "b.Qty Or Sum(Coalesce(r.Bonus_Qty, 0))" + above +
                   "Coalesce(b.Bonus_Qty, 0) Order By b.Store_id, b.Trans_id, b.Row_id",
               out);
}

}  // namespace tallyra::rules
