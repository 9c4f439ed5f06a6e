// A credit sales invoice repriced after goods were given back against it: its header
// discount or its first line's price retyped. What a return credited was figured from what
// the invoice charged, so goods given back freeze the invoice: the change must be refused,
// and nothing the model holds moves.
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

// A credit invoice of the class customer with nothing against it (no return, no voucher, not
// paid, not made from another document), whose header discount may change; 0 when none.
int32_t FreeInvoice(db::Connection& db, int32_t store, TDraw& d) {
    return DrawNumber(db, d,
                      "Select a.Trans_ID From Trans_a a Where a.Trans_type = 7 And a.Deleted = 0 And a.Posted = 0 And "
                      "a.Cust_id = 3 And Coalesce(a.Serial_id, 0) = 0 And Coalesce(a.Amount, 0) = 0 And a.Items_cost > 0 "
                      "And a.Store_id = " +
                          std::to_string(store) +
                          " And Not Exists (Select 1 From Trans_a r Where r.Store_id = a.Store_id And r.Serial_id = "
                          "a.Trans_ID And r.Trans_type = 8) And Not Exists (Select 1 From Vouchers v Where "
                          "v.Deleted = 0 And v.Source_type = 7 And v.Source_id = a.Trans_ID) Order By a.Trans_ID");
}

}  // namespace

// Mostly the same change of an invoice nothing was given back against (nor paid, nor
// made from another document) of the class customer, whose header discount the shop takes:
// the edge of the freeze, decided by the model either way.
TOutcome RepriceReturnedInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    db::Connection& db = shop.Db();
    ui::TUiTester& ui = a.session->Ui();
    const int32_t store = a.spec->store;
    const int32_t free = d.Chance(80) ? FreeInvoice(db, store, d) : 0;
    out.text = "reprices a sales invoice of store " + std::to_string(store) +
               (free ? " nothing was given back against" : " with goods given back");
    const db::RecordSet invoices = db.Query(
        "Select Distinct a.Trans_ID From Trans_a a Join Trans_a r On r.Store_id = a.Store_id And r.Serial_id = "
        "a.Trans_ID And r.Trans_type = 8 And r.Deleted = 0 Where a.Trans_type = 7 And a.Deleted = 0 And a.Cust_id > 0 "
        "And a.Store_id = ? Order By a.Trans_ID",
        {store});
    if (!free && invoices.Empty()) {
        out.text += ": none yet";
        return out;
    }
    const int32_t number = free ? free : invoices.Value(size_t(d.Below(int(invoices.RowCount()))), 0).AsInt();
    out.text += ": invoice " + std::to_string(number);
    // A return whose lines are all gone gives nothing back: the invoice may change then.
    if (!free && InvoiceCredits(shop, 8, store, number).returned <= Currency()) {
        out.text += ", its returns hold no units";
        return out;
    }
    auto& f = OpenOnNumber<TSalesInvoice>(a, number, out);
    if (f.CurrentNumber() != number || StoreOf(f) != store) {
        out.text += " not found";
        Leave(ui, f, out);
        return out;
    }
    const std::string before = StoredShape(db, store, 7, number);
    if (free || d.Chance(50)) {
        const bool ten = Amount(db.Scalar("Select Disc_b From Trans_a Where Store_id = ? And Trans_type = 7 And "
                                          "Trans_ID = ?",
                                          {store, number})) != Currency(10);
        const std::string percent = free ? (ten ? "10" : "50") : d.Of(std::vector<std::string>{"10", "50"});
        Type(ui, f.xDisc_b, percent);
        ui.Click(f.btnSave);
        out.text += ", a discount of " + percent + "%";
    } else {
        const std::string price = d.Of(std::vector<std::string>{"1", "3.3333"});
        ui.Run([&] { f.db2.First(); });
        TypeCell(ui, f, "Price", price);
        ui.Click(f.btnSave2);
        out.text += ", its first line at " + price;
    }
    TakeMessages(ui, out);
    Leave(ui, f, out);
    const bool kept = StoredShape(db, store, 7, number) == before;
    out.text += kept ? " refused" : " taken";
    out.accepted = !kept;
    JudgeAnswer(shop.Model(), "a step that " + out.text, !kept,
                free ? std::nullopt : std::optional<std::string>("goods were given back against it"), out);
    return out;
}

}  // namespace tallyra::simulation
