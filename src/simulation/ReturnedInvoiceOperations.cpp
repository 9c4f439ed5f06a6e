// A credit sales invoice repriced after goods were given back against it: its header
// discount or its first line's price retyped. What a return credited was figured from what
// the invoice charged, so goods given back freeze the invoice: the change must be refused,
// and nothing the model holds moves.
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

TOutcome RepriceReturnedInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    db::Connection& db = shop.Db();
    ui::TUiTester& ui = a.session->Ui();
    const int32_t store = a.spec->store;
    out.text = "reprices a sales invoice of store " + std::to_string(store) + " with goods given back";
    const db::RecordSet invoices = db.Query(
        "Select Distinct a.Trans_ID From Trans_a a Join Trans_a r On r.Store_id = a.Store_id And r.Serial_id = "
        "a.Trans_ID And r.Trans_type = 8 And r.Deleted = 0 Where a.Trans_type = 7 And a.Deleted = 0 And a.Cust_id > 0 "
        "And a.Store_id = ? Order By a.Trans_ID",
        {store});
    if (invoices.Empty()) {
        out.text += ": none yet";
        return out;
    }
    const int32_t number = invoices.Value(size_t(d.Below(int(invoices.RowCount()))), 0).AsInt();
    out.text += ": invoice " + std::to_string(number);
    // A return whose lines are all gone gives nothing back: the invoice may change then.
    if (InvoiceCredits(shop, 8, store, number).returned <= Currency()) {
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
    if (d.Chance(50)) {
        const std::string percent = d.Of(std::vector<std::string>{"10", "50"});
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
    if (!kept) shop.Model().rulesBroken.push_back(out.text + " though goods were given back against it");
    return out;
}

}  // namespace tallyra::simulation
