// The business rules of the sales documents (see BusinessRuleAudit.h).
#include "engine/BusinessRuleAudit.h"

namespace tallyra {

namespace {

// Amounts are compared a little above their last decimal: SQLite keeps them as REAL.
constexpr const char* kAbove = " > 0.00005 + ";

void ReturnsWithinInvoiceLines(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    rules::BreachesOf(
        conn, "sales-return-within-invoice-line", {"Trans_a", "Trans_b"},
        std::string("Select s.Store_id, s.Trans_id As invoice, s.Row_id, s.Qty_out As sold, Sum(r.Qty_in) As returned "
                    "From Trans_b r Join Trans_a h On h.Store_id = r.Store_id And h.Trans_type = r.Trans_type And "
                    "h.Trans_ID = r.Trans_id Join Trans_b s On s.Store_id = h.Store_id And s.Trans_type = 7 And "
                    "s.Trans_id = h.Serial_id And s.Row_id = r.Return_id Where r.Trans_type = 8 And r.Deleted = 0 And "
                    "h.Deleted = 0 Group By s.Store_id, s.Trans_id, s.Row_id, s.Qty_out Having Sum(r.Qty_in)") +
            kAbove + "Coalesce(s.Qty_out, 0) Order By 1, 2, 3",
        out);
}

void ReturnsWithinInvoice(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    rules::BreachesOf(conn, "sales-return-within-invoice", {"Trans_a"},
                      std::string("Select i.Store_id, i.Trans_ID As invoice, i.Net_cost As charged, Sum(h.Net_cost) "
                                  "As credited From Trans_a h Join Trans_a i On i.Store_id = h.Store_id And "
                                  "i.Trans_type = 7 And i.Trans_ID = h.Serial_id Where h.Trans_type = 8 And h.Deleted "
                                  "= 0 Group By i.Store_id, i.Trans_ID, i.Net_cost Having Sum(") +
                          rules::TenThousandths("h.Net_cost") + ") > " + rules::TenThousandths("i.Net_cost") +
                          " Order By 1, 2",
                      out);
}

// Live sales returns (type 8) and their live lines ("r"), each joined to the invoice line it
// takes back ("s") and that line's invoice ("i").
constexpr const char* kReturnedSaleLines =
    "Trans_b r Join Trans_a h On h.Store_id = r.Store_id And h.Trans_type = r.Trans_type And h.Trans_ID = r.Trans_id "
    "Join Trans_b s On s.Store_id = h.Store_id And s.Trans_type = 7 And s.Trans_id = h.Serial_id And s.Row_id = "
    "r.Return_id Join Trans_a i On i.Store_id = s.Store_id And i.Trans_type = 7 And i.Trans_ID = s.Trans_id Where "
    "r.Trans_type = 8 And r.Deleted = 0 And h.Deleted = 0";

// What the invoice charges now for one paid unit of the line: the line's gross over its paid
// units, times the share of the items cost that the invoice's goods charge (net cost less
// extra cost) is. The gross is its units at the price less the discount, and the line's tax,
// each rounded once on the whole line to four decimals, as the invoice added them up.
constexpr const char* kChargedEach =
    "Case When s.Qty > 0 Then (Round(Cast(s.Qty * (s.Price - Coalesce(s.Disc_a, 0)) As Numeric), 4) + "
    "Round(Cast(s.Qty * Coalesce(s.TaxAmount, 0) As Numeric), 4)) / s.Qty Else 0 End * Case When i.Items_cost > 0 "
    "Then (Coalesce(i.Net_cost, 0) - Coalesce(i.Extra_cost, 0)) * 1.0 / i.Items_cost Else 1 End";

// The paid units a line's returns took back credit at most what the invoice charges for them,
// tax included.
void ReturnCreditsWithinLineCharge(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    rules::BreachesOf(conn, "sales-return-credit-within-charge", {"Trans_a", "Trans_b"},
                      std::string("Select s.Store_id, s.Trans_id As invoice, s.Row_id, Sum(r.Qty * r.Price) As "
                                  "credited, Sum(r.Qty * ") +
                          kChargedEach + ") As charged From " + kReturnedSaleLines +
                          " Group By s.Store_id, s.Trans_id, s.Row_id Having Sum(r.Qty * r.Price)" + kAbove +
                          "Sum(r.Qty * " + kChargedEach + ") Order By 1, 2, 3",
                      out);
}

// The returns were valued from the invoice's header and lines, so an invoice with returns
// keeps them: what its returns credit for goods (their items cost, the settling rest in)
// stays within what the invoice as it stands charges for the units they took back. Once
// every paid unit has come back that is the invoice's whole goods charge (net cost less
// extra cost), to the last decimal the books kept, however its lines' figures were rounded;
// before then, each unit's share of it. A discount raised or lines added after a return
// shows here.
void InvoiceWithReturnsKeepsItsFigures(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    const std::string charged =
        "Case When Coalesce(s.sold, 0) > 0 And Coalesce(u.back, 0) > Coalesce(s.sold, 0) - 0.00005 Then u.goods "
        "Else Coalesce(u.charged, 0) End";
    rules::BreachesOf(
        conn, "sales-invoice-with-return-keeps-header", {"Trans_a", "Trans_b"},
        "Select c.Store_id, c.Serial_id As invoice, c.credited, " + charged +
            " As charged From (Select Store_id, Serial_id, Sum(Items_cost) As credited From Trans_a Where "
            "Trans_type = 8 And Deleted = 0 Group By Store_id, Serial_id) c Left Join (Select h.Store_id, "
            "h.Serial_id, Sum(r.Qty * " +
            kChargedEach +
            ") As charged, Sum(r.Qty) As back, Coalesce(i.Net_cost, 0) - Coalesce(i.Extra_cost, 0) As goods From " +
            kReturnedSaleLines +
            " Group By h.Store_id, h.Serial_id, i.Net_cost, i.Extra_cost) u On u.Store_id = c.Store_id And "
            "u.Serial_id = c.Serial_id Left Join (Select Store_id, Trans_id, Sum(Qty) As sold From Trans_b Where "
            "Trans_type = 7 And Deleted = 0 Group By Store_id, Trans_id) s On s.Store_id = c.Store_id And "
            "s.Trans_id = c.Serial_id Where c.credited" +
            kAbove + charged + " Order By 1, 2",
        out);
}

// A booking cancelled by the customer or an employee (states 1 and 2) reserves nothing.
void CancelledBookingsHoldNoStock(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    rules::BreachesOf(conn, "cancelled-booking-holds-no-stock", {"Trans_a", "Trans_b"},
                      "Select h.Store_id, h.Trans_ID As booking, h.DeliveryStatus_id As state, Sum(b.Qty_out) As "
                      "reserved From Trans_a h Join Trans_b b On b.Store_id = h.Store_id And b.Trans_type = "
                      "h.Trans_type And b.Trans_id = h.Trans_ID Where h.Trans_type = 9 And h.DeliveryStatus_id In (1, "
                      "2) And h.Deleted = 0 And Coalesce(h.Posted, 0) = 0 And b.Deleted = 0 And b.Qty_out <> 0 Group "
                      "By h.Store_id, h.Trans_ID, h.DeliveryStatus_id Order By 1, 2",
                      out);
}

// An invoice an offer or a booking became charges, item by item, the tax its source's lines
// booked (a web order taxes every item, whatever the item's VAT flag): its lines may share a
// line out into pieces, never its tax. Each line's tax is its quantity times its unit's tax
// to four decimals.
void ConvertedInvoicesKeepTheirSourcesTax(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    const std::string tax = "b.Qty * Round(Cast(Coalesce(b.TaxAmount, 0) As Numeric), 4)";
    rules::BreachesOf(
        conn, "converted-invoice-keeps-source-tax", {"Trans_a", "Trans_b", "Offers_a", "Offers_b"},
        "Select Store_id, invoice, Item_id, Sum(booked) As source_tax, Sum(charged) As invoice_tax From (Select "
        "h.Store_id, h.Serial_id As invoice, b.Item_id, " +
            tax +
            " As booked, 0 As charged From Trans_a h Join Trans_b b On b.Store_id = h.Store_id And b.Trans_type = 9 "
            "And b.Trans_id = h.Trans_ID Where h.Trans_type = 9 And h.Posted <> 0 And h.Serial_id > 0 And b.Deleted "
            "= 0 Union All Select h.Store_id, h.Invoice_id, b.Item_id, " +
            tax +
            ", 0 From Offers_a h Join Offers_b b On b.Store_id = h.Store_id And b.Trans_id = h.Trans_id Where "
            "h.Posted <> 0 And h.Invoice_id > 0 Union All Select b.Store_id, b.Trans_id, b.Item_id, 0, " +
            tax +
            " From Trans_b b Join Trans_a a On a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And "
            "a.Trans_ID = b.Trans_id Where b.Trans_type = 7 And a.Serial_id > 0 And a.Deleted = 0 And b.Deleted = "
            "0) t Group By Store_id, invoice, Item_id Having Abs(Sum(booked) - Sum(charged)) > 0.00005 Order By 1, "
            "2, 3",
        out);
}

// The debt of a customer with a limit (his latest ledger month's closing balance).
void DebtsWithinCreditLimits(db::Connection& conn, std::vector<TBusinessRuleBreach>& out) {
    rules::BreachesOf(
        conn, "customer-debt-within-credit-limit", {"Customers", "Cust_ledger"},
        std::string("Select c.Cust_id, c.Max_credits As credit_limit, l.End_debits - l.End_credits As debt From "
                    "Customers c Join Cust_ledger l On l.Cust_id = c.Cust_id Where c.Max_credits > 0 And Not Exists "
                    "(Select 1 From Cust_ledger n Where n.Cust_id = l.Cust_id And (n.Year_id > l.Year_id Or "
                    "(n.Year_id = l.Year_id And n.Month_id > l.Month_id))) And l.End_debits - l.End_credits") +
            kAbove + "c.Max_credits Order By 1",
        out);
}

}  // namespace

void AddSalesRules(std::vector<TBusinessRule>& rules) {
    rules.push_back({"sales-return-within-invoice-line", "sales", ReturnsWithinInvoiceLines});
    rules.push_back({"sales-return-within-invoice", "sales", ReturnsWithinInvoice});
    rules.push_back({"sales-return-within-sold", "sales", [](db::Connection& conn, auto& out) {
                         rules::ReturnedUnitsWithinLines(conn, "sales-return-within-sold", 7, 8, out);
                     }});
    rules.push_back({"sales-return-credit-within-charge", "sales", ReturnCreditsWithinLineCharge});
    rules.push_back({"sales-invoice-with-return-keeps-header", "sales", InvoiceWithReturnsKeepsItsFigures});
    rules.push_back({"cancelled-booking-holds-no-stock", "sales", CancelledBookingsHoldNoStock});
    rules.push_back({"converted-invoice-keeps-source-tax", "sales", ConvertedInvoicesKeepTheirSourcesTax});
    rules.push_back({"customer-debt-within-credit-limit", "sales", DebtsWithinCreditLimits});
}

}  // namespace tallyra
