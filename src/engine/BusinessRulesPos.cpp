// The business rules of the pos documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

namespace {

// Amounts are compared a little above their last decimal: SQLite keeps them as REAL.
constexpr const char* kAbove = " > 0.00005 + ";

void ReturnsWithinSaleLines(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    rules::BreachesOf(
        conn, "pos-return-within-sale-line", {"Trans_pos_a", "Trans_pos_b"},
        std::string(
            "Select s.Store_id, s.Cashier_id, s.Trans_id As sale, s.Row_id, s.Qty_out As sold, Sum(r.Qty_in) As "
            "returned From Trans_pos_b r Join Trans_pos_a h On h.Store_id = r.Store_id And h.Trans_type = "
            "r.Trans_type And h.Cashier_id = r.Cashier_id And h.Trans_id = r.Trans_id Join Trans_pos_b s On "
            "s.Store_id = h.Rej_Store_id And s.Trans_type = 7 And s.Cashier_id = h.Rej_Cashier_id And s.Trans_id = "
            "h.Rej_Trans_id And s.Row_id = r.Return_id Where r.Trans_type = 8 And r.Deleted = 0 And h.Deleted = 0 "
            "Group By s.Store_id, s.Cashier_id, s.Trans_id, s.Row_id, s.Qty_out Having Sum(r.Qty_in)") +
            kAbove + "Coalesce(s.Qty_out, 0) Order By 1, 2, 3, 4",
        out);
}

// What a sale took in is its cash and card amounts as paid; its returns lower the cash
// amount by what they refund and raise AmountRejected by as much.
void RefundsWithinSale(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    rules::BreachesOf(
        conn, "pos-refund-within-sale", {"Trans_pos_a"},
        std::string("Select s.Store_id, s.Cashier_id, s.Trans_id As sale, Coalesce(s.Amount_Cash, 0) + "
                    "Coalesce(s.Amount_Credit, 0) + Coalesce(s.AmountRejected, 0) As taken, Sum(h.Net_cost) As "
                    "refunded From Trans_pos_a h Join Trans_pos_a s On s.Store_id = h.Rej_Store_id And s.Trans_type = "
                    "7 And s.Cashier_id = h.Rej_Cashier_id And s.Trans_id = h.Rej_Trans_id Where h.Trans_type = 8 And "
                    "h.Deleted = 0 Group By s.Store_id, s.Cashier_id, s.Trans_id, s.Amount_Cash, s.Amount_Credit, "
                    "s.AmountRejected Having Sum(h.Net_cost)") +
            kAbove + "Coalesce(s.Amount_Cash, 0) + Coalesce(s.Amount_Credit, 0) + Coalesce(s.AmountRejected, 0) " +
            "Order By 1, 2, 3",
        out);
}

}  // namespace

void AddPosRules(std::vector<TBusinessRule>& rules) {
    rules.push_back({"pos-return-within-sale-line", "pos", ReturnsWithinSaleLines});
    rules.push_back({"pos-refund-within-sale", "pos", RefundsWithinSale});
}

}  // namespace tallyra
