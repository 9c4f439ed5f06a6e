/*
 * Walks the Trans_pos_a headers and compares their stored amounts with sums taken again from
 * lines, returns and vouchers. Each mismatch becomes one line of text in a single list, which
 * CheckLink also appends to. Line totals are checked for whatever type a header has; the checks
 * after that apply to sales (type 7) alone. The live returns of a sale are summed before its
 * vouchers are looked at, because that sum decides how strictly the vouchers are compared.
 */
#include "pos/PosAudit.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"
#include "sales/SalesDocuments.h"

namespace tallyra {

namespace {

// Sum over no rows gives null, so null reads as zero here and matches a stored 0.
Currency Money(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

// Reads columns 0 to 3 of the header query by position, so rs must be that result and not a
// voucher or line set.
std::string Document(const db::RecordSet& rs, size_t r) {
    return "POS document " + rs.Value(r, 1).AsString() + "/" + rs.Value(r, 2).AsString() + " of terminal " +
           rs.Value(r, 3).AsString() + " in store " + rs.Value(r, 0).AsString();
}

// A link (number and terminal) names a live receipt of the sale holding the amount.
// A sale with returns lowered its amounts, not its vouchers: only the voucher is checked then.
void CheckLink(db::Connection& conn, const db::RecordSet& rs, size_t r, int idColumn, Currency amount, int16_t payMode,
               const char* what, bool amountsKept, std::vector<std::string>& off) {
    const Variant& id = rs.Value(r, idColumn);
    const bool linked = !id.IsNothing() && id.AsInt() > 0;
    if (!linked) {
        // No link is fine for a zero amount. After returns the header amount no longer tells what
        // was paid, so nothing is reported then.
        if (amountsKept && amount != Currency())
            off.push_back(Document(rs, r) + ": " + what + " " + amount.ToString() + " without a voucher");
        return;
    }
    // The link's terminal column stands two after its number column: 9 pairs with 11 for cash, 10
    // with 12 for card. Pay_mode is read rather than filtered on, so a receipt of the wrong mode
    // is not reported as missing.
    const db::RecordSet v = conn.Query(
        "Select Credits, Pay_mode From POS_Vouchers Where POS_id = ? And Trans_type = 0 And Trans_id = ? And "
        "Source_type = 7 And Source_id = ? And Deleted = 0",
        {rs.Value(r, idColumn + 2), id, rs.Value(r, 2)});
    if (v.Empty()) {
        off.push_back(Document(rs, r) + ": its " + what + " voucher " + id.AsString() + " is missing");
        return;
    }
    // Card money taken after a receipt was handed over at the end of day sits in a receipt of
    // its own: the sale's card receipts together hold its card amount.
    const Currency held =
        payMode == 2 ? Money(conn.Scalar("Select Sum(Credits) From POS_Vouchers Where POS_id = ? And Trans_type = 0 "
                                         "And Source_type = 7 And Source_id = ? And Pay_mode = 2 And Deleted = 0",
                                         {rs.Value(r, idColumn + 2), rs.Value(r, 2)}))
                     : Money(v.Value(0, 0));
    // A card amount of 50 taken as receipts of 30 and 20 passes, since held is their sum and not
    // the linked receipt's 30. The pay mode is compared even when returns rule out comparing
    // amounts.
    if ((amountsKept && held != amount) || v.Value(0, 1).AsInt() != payMode)
        off.push_back(Document(rs, r) + ": its " + what + " voucher holds " + held.ToString() + ", the sale " +
                      amount.ToString());
}

}  // namespace

std::vector<std::string> AuditPosDocuments(db::Connection& conn) {
    std::vector<std::string> off;
    // Columns are read by position below and in the helpers, so a new one belongs at the end of
    // the list.
    const db::RecordSet docs = conn.Query(
        "Select Store_id, Trans_type, Trans_id, Cashier_id, Items_cost, TaxAmount, Amount_Cash, Amount_Credit, "
        "AmountRejected, V_Cash_Id, V_Credit_ID, V_Cash_POS, V_Credit_POS From Trans_pos_a Order By Trans_type, "
        "Trans_id");
    for (size_t r = 0; r < docs.RowCount(); ++r) {
        const int16_t store = int16_t(docs.Value(r, 0).AsInt()), type = int16_t(docs.Value(r, 1).AsInt()),
                      cashier = int16_t(docs.Value(r, 3).AsInt());
        const int32_t number = docs.Value(r, 2).AsInt();
        const TSalesTotals lines = SalesLineTotals(
            conn, store, type, number, {.table = "Trans_pos_b", .cashierId = cashier, .taxInItemsCost = false});
        // A null tax counts as 0, as Money does for the amounts.
        const double tax = docs.Value(r, 5).IsNothing() ? 0.0 : docs.Value(r, 5).AsFloat();
        if (Money(docs.Value(r, 4)) != lines.itemsCost || tax != lines.taxAmount)
            off.push_back(Document(docs, r) + ": items cost " + Money(docs.Value(r, 4)).ToString() + ", tax " +
                          std::to_string(tax) + "; its lines " + lines.itemsCost.ToString() + ", " +
                          std::to_string(lines.taxAmount));
        if (type != 7) continue;
        // The order store, terminal, number must match the placeholders of both queries that take
        // this key.
        const db::Params key{int(store), int(cashier), number};
        const Currency rejected = Money(conn.Scalar(
            "Select Sum(Net_cost) From Trans_pos_a Where Trans_type = 8 And Deleted = 0 And Rej_Store_id = ? And "
            "Rej_Trans_type = 7 And Rej_Cashier_id = ? And Rej_Trans_id = ?",
            key));
        if (Money(docs.Value(r, 8)) != rejected)
            off.push_back(Document(docs, r) + ": rejected " + Money(docs.Value(r, 8)).ToString() +
                          ", its live returns " + rejected.ToString());
        // Column 1 is the line's stored Qty_in, column 2 the sum over live returns whose Return_id
        // is this line's Row_id; Coalesce makes a line without returns 0.
        const db::RecordSet returned = conn.Query(
            "Select l.Row_id, l.Qty_in, (Select Coalesce(Sum(b.Qty_in), 0) From Trans_pos_b b Join Trans_pos_a a On "
            "a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And a.Cashier_id = b.Cashier_id And a.Trans_id = "
            "b.Trans_id Where a.Trans_type = 8 And a.Deleted = 0 And a.Rej_Store_id = l.Store_id And a.Rej_Trans_type "
            "= 7 And a.Rej_Cashier_id = l.Cashier_id And a.Rej_Trans_id = l.Trans_id And b.Return_id = l.Row_id) From "
            "Trans_pos_b l Where l.Store_id = ? And l.Trans_type = 7 And l.Cashier_id = ? And l.Trans_id = ?",
            key);
        for (size_t l = 0; l < returned.RowCount(); ++l)
            if (Money(returned.Value(l, 1)) != Money(returned.Value(l, 2)))
                off.push_back(Document(docs, r) + " line " + returned.Value(l, 0).AsString() + ": Qty_in " +
                              Money(returned.Value(l, 1)).ToString() + ", its returns " +
                              Money(returned.Value(l, 2)).ToString());
        const Currency cash = Money(docs.Value(r, 6)), card = Money(docs.Value(r, 7));
        const Currency credits = Money(conn.Scalar(
            "Select Sum(Credits) From POS_Vouchers Where POS_id = ? And Trans_type = 0 And Source_type = 7 And "
            "Source_id = ? And Deleted = 0",
            {int(cashier), number}));
        // Returns lower the header amounts but leave the receipts alone, so the returned part is
        // added back. A cash sale of 100 with 30 returned holds 70, and 70 + 0 + 30 equals the 100
        // its receipt credits.
        if (credits != cash + card + rejected)
            off.push_back(Document(docs, r) + ": receipts credit " + credits.ToString() + ", the sale holds " +
                          (cash + card + rejected).ToString());
        // Only without returned value do the header amounts still equal what the receipts took.
        const bool kept = rejected == Currency();
        CheckLink(conn, docs, r, 9, cash, 0, "cash", kept, off);
        CheckLink(conn, docs, r, 10, card, 2, "card", kept, off);
    }
    return off;
}

}  // namespace tallyra
