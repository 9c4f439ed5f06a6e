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

// A sale is paid for the goods it keeps and never for those brought back: its cash and card
// stay within its net less what its live returns took back (their items cost), and a
// refund never gives back what paid for the goods kept (once a return refunded anything,
// what the sale still holds covers what it keeps).
void PaidForTheGoodsKept(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    const std::string back =
        "(Select Coalesce(Sum(h.Items_cost), 0) From Trans_pos_a h Where h.Trans_type = 8 And h.Deleted = 0 And "
        "h.Rej_Store_id = s.Store_id And h.Rej_Cashier_id = s.Cashier_id And h.Rej_Trans_id = s.Trans_id)";
    const std::string kept = "(Coalesce(s.Net_cost, 0) - " + back + ")";
    const std::string paid = "(Coalesce(s.Amount_Cash, 0) + Coalesce(s.Amount_Credit, 0))";
    rules::BreachesOf(conn, "pos-paid-for-goods-kept", {"Trans_pos_a"},
                      "Select s.Store_id, s.Cashier_id, s.Trans_id As sale, " + paid + " As paid, " + kept +
                          " As kept, Coalesce(s.AmountRejected, 0) As refunded From Trans_pos_a s Where "
                          "s.Trans_type = 7 And s.Deleted = 0 And (" +
                          paid + kAbove + "(Case When " + kept + " > 0 Then " + kept +
                          " Else 0 End) Or (Coalesce(s.AmountRejected, 0) > 0.00005 And " + kept + kAbove + paid +
                          ")) Order By 1, 2, 3",
                      out);
}

// An end of day hands over what its lines counted, and its lines belong to it.
void EndOfDayTotalsAreTheirLines(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    const std::string rule = "pos-end-of-day-total-is-its-lines";
    rules::BreachesOf(conn, rule, {"POS_CheckOut", "POS_CheckOut_Lines"},
                      std::string("Select h.POS_id, h.CheckOut_id As end_of_day, h.Amount As handed_over, "
                                  "Coalesce(Sum(l.Amount), 0) As lines From POS_CheckOut h Left Join "
                                  "POS_CheckOut_Lines l On l.POS_id = h.POS_id And l.CheckOut_id = h.CheckOut_id "
                                  "Group By h.POS_id, h.CheckOut_id, h.Amount Having Abs(Coalesce(h.Amount, 0) - "
                                  "Coalesce(Sum(l.Amount), 0)) > 0.00005 Order By 1, 2"),
                      out);
    rules::BreachesOf(conn, rule, {"POS_CheckOut", "POS_CheckOut_Lines"},
                      "Select l.POS_id, l.CheckOut_id As end_of_day, Sum(l.Amount) As lines From POS_CheckOut_Lines "
                      "l Where Not Exists (Select 1 From POS_CheckOut h Where h.POS_id = l.POS_id And h.CheckOut_id "
                      "= l.CheckOut_id) Group By l.POS_id, l.CheckOut_id Order By 1, 2",
                      out);
}

// What the ends of day counted of one card or cheque voucher: never more than it took, and
// all of it once it is handed over; nothing of a voucher that is gone or is cash.
void CardVouchersCountedAsHandedOver(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    const std::string rule = "pos-card-voucher-counted-as-handed-over";
    const std::string counted =
        "(Select POS_id, Voucher_type, Voucher_id, Sum(Amount) As counted From POS_CheckOut_Lines Group By POS_id, "
        "Voucher_type, Voucher_id) c";
    const std::string took = "(Case When v.Deleted = 0 Then Coalesce(v.Credits, 0) - Coalesce(v.Debits, 0) Else 0 End)";
    rules::BreachesOf(conn, rule, {"POS_Vouchers", "POS_CheckOut_Lines"},
                      "Select v.POS_id, v.Trans_type, v.Trans_id As voucher, v.Out_Of_Box As handed_over, " + took +
                          " As took, Coalesce(c.counted, 0) As counted From POS_Vouchers v Left Join " + counted +
                          " On c.POS_id = v.POS_id And c.Voucher_type = v.Trans_type And c.Voucher_id = v.Trans_id "
                          "Where v.Pay_mode In (1, 2) And (Abs(Coalesce(c.counted, 0))" +
                          kAbove + "Abs(" + took + ") Or (v.Out_Of_Box <> 0 And Abs(Coalesce(c.counted, 0) - " + took +
                          ") > 0.00005)) Order By 1, 2, 3",
                      out);
    rules::BreachesOf(conn, rule, {"POS_Vouchers", "POS_CheckOut_Lines"},
                      "Select c.POS_id, c.Voucher_type, c.Voucher_id As voucher, c.counted From " + counted +
                          " Where Abs(c.counted) > 0.00005 And Not Exists (Select 1 From POS_Vouchers v Where "
                          "v.POS_id = c.POS_id And v.Trans_type = c.Voucher_type And v.Trans_id = c.Voucher_id And "
                          "v.Pay_mode In (1, 2)) Order By 1, 2, 3",
                      out);
}

}  // namespace

void AddPosRules(std::vector<TBusinessRule>& rules) {
    rules.push_back({"pos-return-within-sale-line", "pos", ReturnsWithinSaleLines});
    rules.push_back({"pos-refund-within-sale", "pos", RefundsWithinSale});
    rules.push_back({"pos-paid-for-goods-kept", "pos", PaidForTheGoodsKept});
    rules.push_back({"pos-end-of-day-total-is-its-lines", "pos", EndOfDayTotalsAreTheirLines});
    rules.push_back({"pos-card-voucher-counted-as-handed-over", "pos", CardVouchersCountedAsHandedOver});
}

}  // namespace tallyra
