// Saved documents changed after their first save: a receiving, issue or transfer voucher, a
// purchase invoice, a credit sales invoice or a return of either opened again and one of its lines retyped or
// deleted, the whole document deleted, or its date moved to another month. The model
// follows what the user did: what the document's lines hold in their own units (the
// numbers the screen kept), times each unit's factor, before and after the change.
#include <set>

#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Transfer.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Reject.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

// A saved document as the shop keeps it: its header's date, figures and whether it is
// deleted, and its live lines' quantities and amounts.
std::string StoredShape(db::Connection& db, int32_t store, int type, int32_t number) {
    std::string kept;
    const auto add = [&](const db::RecordSet& rs) {
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            for (int c = 0; c < rs.FieldCount(); ++c) kept += rs.Value(r, c).AsString() + ',';
            kept += ';';
        }
    };
    add(
        db.Query("Select Trans_date, Deleted, Extra_cost, Disc_a, Disc_b, Net_cost From Trans_a Where Store_id = ? "
                 "And Trans_type = ? And Trans_ID = ?",
                 {store, type, number}));
    add(
        db.Query("Select Row_id, Qty, Bonus_Qty, Price, Disc_a From Trans_b Where Store_id = ? And Trans_type = ? "
                 "And Trans_id = ? And Deleted = 0 Order By Row_id",
                 {store, type, number}));
    return kept;
}

namespace {

using ui::TUiTester;

// The date a document's header carries; 0 when it is gone.
int32_t HeaderDate(db::Connection& db, int32_t store, int type, int32_t number) {
    const Variant v = db.Scalar("Select Trans_date From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ?",
                                {store, type, number});
    return v.IsNothing() ? 0 : v.AsInt();
}

// What a document's live lines hold of each item in base units, the bonus units with them.
std::map<std::string, Currency> LinesHeld(db::Connection& db, int32_t store, int type, int32_t number) {
    std::map<std::string, Currency> held;
    const Variant deleted = db.Scalar(
        "Select Deleted From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ?", {store, type, number});
    if (deleted.IsNothing() || deleted.AsInt() != 0) return held;
    const db::RecordSet lines = db.Query(
        "Select Item_id, Unit_id, Qty, Coalesce(Bonus_Qty, 0) From Trans_b Where Store_id = ? And Trans_type = ? And "
        "Trans_id = ? And Deleted = 0",
        {store, type, number});
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = lines.Value(r, 0).AsString();
        held[item] += (lines.Value(r, 2).AsCurrency() + lines.Value(r, 3).AsCurrency()) *
                      UnitFactor(db, item, lines.Value(r, 1).AsInt());
    }
    return held;
}

// Whether every change of the invoice must be refused (see ChangeDocument); a deletion also
// when its own receipt names it. A purchase invoice is frozen by goods sent back against it or
// a voucher other than its own payment; its own payment keeps only its lines and itself from
// being deleted (`removal`: a line or the whole invoice deleted).
bool Frozen(TShop& shop, int type, int32_t store, int32_t number, bool deletion, bool removal) {
    db::Connection& db = shop.Db();
    if (type == 5) {
        if (InvoiceCredits(shop, 6, store, number).returned > Currency()) return true;
        const bool othersPaid =
            !db.Query("Select 1 From Vouchers v Join Trans_a a On a.Store_id = ? And a.Trans_type = 5 And a.Trans_ID = ? "
                      "Where v.Deleted = 0 And v.Source_type = 5 And v.Source_id = a.Trans_ID And (v.Trans_type In (5, "
                      "7) Or (v.Trans_type = 6 And v.Trans_id <> Coalesce(a.Voucher_id, 0)))",
                      {store, number})
                 .Empty();
        return othersPaid || (removal && Amount(db.Scalar("Select Amount From Trans_a Where Store_id = ? And "
                                                          "Trans_type = 5 And Trans_ID = ?",
                                                          {store, number})) > Currency());
    }
    if (type != 7) return false;
    if (InvoiceCredits(shop, 8, store, number).returned > Currency()) return true;
    return !db.Query("Select 1 From Vouchers v Join Trans_a a On a.Store_id = ? And a.Trans_type = 7 And a.Trans_ID = ? "
                     "Where v.Deleted = 0 And v.Source_type = 7 And v.Source_id = a.Trans_ID And v.Trans_type In (0, "
                     "1, 2) And (? Or v.Trans_type <> 0 Or v.Trans_id <> Coalesce(a.Voucher_id, 0))",
                     {store, number, deletion ? 1 : 0})
                .Empty();
}

// A kind of saved document: its type, whether its lines bring stock in (+1) or take it out
// (-1), and for a transfer the target store that takes what the source gives.
struct TChangedKind {
    const char* what;
    int type;
    int direction;
    bool transfer;
};

template <class F>
TOutcome ChangeDocument(TShop& shop, TActor& a, TDraw& d, const TChangedKind& k) {
    TOutcome out;
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    std::string stores;
    for (int s : a.spec->stores) stores += (stores.empty() ? "" : ", ") + std::to_string(s);
    std::string sql = "Select a.Trans_ID, a.Store_id From Trans_a a Where a.Trans_type = " + std::to_string(k.type) +
                      " And a.Deleted = 0 And a.Store_id In (" + stores + ")";
    if (k.type == 7) sql += " And a.Cust_id > 0";
    // Mostly an invoice nothing was paid or given back against, whose change the shop takes.
    if ((k.type == 5 || k.type == 7) && d.Chance(60))
        sql += k.type == 5 ? " And Coalesce(a.Amount, 0) = 0"
                           : " And Not Exists (Select 1 From Vouchers v Where v.Deleted = 0 And v.Source_type = 7 And "
                             "v.Source_id = a.Trans_ID) And Not Exists (Select 1 From Trans_a r Where r.Trans_type = 8 "
                             "And r.Deleted = 0 And r.Store_id = a.Store_id And r.Serial_id = a.Trans_ID)";
    const db::RecordSet docs = db.Query(sql + " Order By a.Store_id, a.Trans_ID");
    out.text = std::string("changes ") + k.what;
    if (docs.Empty()) {
        out.text += ": none saved yet";
        return out;
    }
    const size_t row = size_t(d.Below(int(docs.RowCount())));
    const int32_t number = docs.Value(row, 0).AsInt(), store = docs.Value(row, 1).AsInt();
    out.text += " " + std::to_string(number) + " of store " + std::to_string(store);
    const int32_t target =
        k.transfer ? db.Scalar("Select TStore_id From Trans_a Where Store_id = ? And Trans_type = 4 And Trans_ID = ?",
                               {store, number})
                         .AsInt()
                   : 0;
    F& f = a.session->Open<F>();
    TakeMessages(ui, out);
    if (StoreOf(f) != store && f.db1.State() == TDataSetState::dsInsert) ui.Click(f.btnCancel);
    ui.Run([&] { f.OpenOn(number); });
    TakeMessages(ui, out);
    if (f.CurrentNumber() != number || StoreOf(f) != store) {
        out.text += ": not found";
        Leave(ui, f, out);
        return out;
    }
    const auto before = LinesHeld(db, store, k.type, number);
    const int32_t datedBefore = HeaderDate(db, store, k.type, number);
    // Goods given back against a sales invoice, or a voucher of another kind naming it,
    // freeze it: every change of it is refused, and its own receipt keeps it from being
    // deleted. A purchase invoice is frozen by goods sent back or another voucher naming it;
    // paid at once, it may change but neither its lines nor itself be deleted.
    const int action = d.Below(10);
    const bool frozen = Frozen(shop, k.type, store, number, action >= 6 && action < 8, action >= 4 && action < 8);
    const std::string keptBefore = frozen ? StoredShape(db, store, k.type, number) : std::string();
    if (action < 4) {
        // The first line's quantity retyped.
        const std::string& qty = d.Of(Quantities());
        ui.Run([&] { f.db2.First(); });
        if (f.db2.IsEmpty()) {
            out.text += ": no line";
        } else {
            TypeCell(ui, f, "Qty", qty);
            ui.Click(f.btnSave2);
            TakeMessages(ui, out);
            if (Editing(f.db2)) ui.Click(f.btnCancel2);
            out.text += ": a line to " + qty;
        }
    } else if (action < 6) {
        ui.Run([&] { f.db2.First(); });
        ui.Click(f.btnDel2);
        TakeMessages(ui, out);
        out.text += ": a line deleted";
    } else if (action < 8) {
        ui.Click(f.btnDel);
        TakeMessages(ui, out);
        out.text += ": deleted";
    } else {
        const int32_t date = d.Of(DrawnDates());
        const std::string typed = TypedDate(shop, a, d, date);
        ui.Run([&] { f.db1.Edit(); });
        Type(ui, f.xTrans_date, typed);
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        if (Editing(f.db1)) ui.Click(f.btnCancel);
        out.text += ": dated " + typed;
    }
    TakeMessages(ui, out);
    Leave(ui, f, out);
    const auto after = LinesHeld(db, store, k.type, number);
    const int32_t datedAfter = HeaderDate(db, store, k.type, number);
    if (frozen && StoredShape(db, store, k.type, number) != keptBefore)
        shop.Model().rulesBroken.push_back(out.text + ", taken though it was paid or goods were given back against it");
    // The lines' stock leaves the month of the header's old date and lies in its new one's.
    if (after != before || datedAfter != datedBefore) {
        out.accepted = true;
        const auto move = [&](const std::map<std::string, Currency>& lines, int32_t date, int sign) {
            for (const auto& [item, q] : lines) {
                const Currency moved = sign * k.direction > 0 ? q : -q;
                MoveStockOn(shop.Model(), store, item, moved, date);
                if (k.transfer) MoveStockOn(shop.Model(), target, item, -moved, date);
            }
        };
        move(before, datedBefore, -1);
        move(after, datedAfter, 1);
    }
    if (k.type == 7) {
        shop.Model().raisesDebt = true;
        // A deleted invoice made from an offer or a booking gives its source back.
        if (db.Scalar("Select Deleted From Trans_a Where Store_id = ? And Trans_type = 7 And Trans_ID = ?",
                      {store, number})
                .AsBool())
            SourceGivenBack(shop, store, number);
    }
    if (!out.accepted) out.accepted = out.messages.empty();
    return out;
}

}  // namespace

TOutcome ReceiveChange(TShop& shop, TActor& a, TDraw& d) {
    return ChangeDocument<TStockIn>(shop, a, d, {"receiving voucher", 1, 1, false});
}
TOutcome IssueChange(TShop& shop, TActor& a, TDraw& d) {
    return ChangeDocument<TStockOut>(shop, a, d, {"issue voucher", 2, -1, false});
}
TOutcome TransferChange(TShop& shop, TActor& a, TDraw& d) {
    return ChangeDocument<TStockTransfer>(shop, a, d, {"transfer voucher", 4, -1, true});
}
TOutcome PurchaseInvoiceChange(TShop& shop, TActor& a, TDraw& d) {
    return ChangeDocument<TPurchaseInvoice>(shop, a, d, {"purchase invoice", 5, 1, false});
}
TOutcome SalesInvoiceChange(TShop& shop, TActor& a, TDraw& d) {
    return ChangeDocument<TSalesInvoice>(shop, a, d, {"sales invoice", 7, -1, false});
}

// A saved return changed moves the party by what its live returns credit after less before,
// in the month each return carries (a return moved to another date leaves its old month).
TOutcome PurchaseReturnChange(TShop& shop, TActor& a, TDraw& d) {
    const auto before = ReturnCreditsByMonth(shop, 6);
    TOutcome out = ChangeDocument<TPurchaseReject>(shop, a, d, {"purchase return", 6, -1, false});
    FollowCredits(shop.Model(), before, ReturnCreditsByMonth(shop, 6), &TMoneyModel::vendors, 1);
    return out;
}
TOutcome SalesReturnChange(TShop& shop, TActor& a, TDraw& d) {
    const auto before = ReturnCreditsByMonth(shop, 8);
    TOutcome out = ChangeDocument<TSalesReject>(shop, a, d, {"sales return", 8, 1, false});
    FollowCredits(shop.Model(), before, ReturnCreditsByMonth(shop, 8), &TMoneyModel::customers, -1);
    return out;
}

}  // namespace tallyra::simulation
