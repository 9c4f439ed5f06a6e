// A credit invoice's first line retyped or deleted: one an offer or a booking became keeps
// the lines its source booked (the tax among them), so the screen shows them locked and
// nothing of the invoice changes; one typed on the screen, nothing paid or given back against
// it, takes the change, and the model follows its goods.
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// What an invoice's live lines hold of each item in base units.
std::map<std::string, Currency> ItemsHeld(db::Connection& db, int32_t store, int32_t number) {
    std::map<std::string, Currency> held;
    const db::RecordSet lines = db.Query(
        "Select b.Item_id, b.Unit_id, b.Qty + Coalesce(b.Bonus_Qty, 0) From Trans_b b Join Trans_a a On a.Store_id = "
        "b.Store_id And a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id And a.Deleted = 0 Where b.Store_id = ? "
        "And b.Trans_type = 7 And b.Trans_id = ? And b.Deleted = 0",
        {store, number});
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = lines.Value(r, 0).AsString();
        held[item] += lines.Value(r, 2).AsCurrency() * UnitFactor(db, item, lines.Value(r, 1).AsInt());
    }
    return held;
}

// A typed invoice of the actor's stores nothing was paid or given back against and the
// simulator sold on no terms it follows; 0 for none.
int32_t TypedInvoice(TShop& shop, TActor& a, TDraw& d, int32_t& store) {
    std::string stores;
    for (int s : a.spec->stores) stores += (stores.empty() ? "" : ", ") + std::to_string(s);
    const db::RecordSet rs = shop.Db().Query(
        "Select a.Trans_ID, a.Store_id From Trans_a a Where a.Trans_type = 7 And a.Deleted = 0 And a.Posted = 0 And "
        "a.Cust_id > 0 And Coalesce(a.Serial_id, 0) = 0 And a.Store_id In (" +
        stores +
        ") And Coalesce(a.Amount, 0) = 0 And Not Exists (Select 1 From Vouchers v Where v.Deleted = 0 And "
        "v.Source_type = 7 And v.Source_id = a.Trans_ID And (v.Trans_type <> 0 Or v.Trans_id <> Coalesce(a.Voucher_id, "
        "0))) And Not Exists (Select 1 From Trans_a r Where r.Trans_type = 8 And r.Deleted = 0 And r.Store_id = "
        "a.Store_id And r.Serial_id = a.Trans_ID) Order By a.Store_id, a.Trans_ID");
    std::vector<std::pair<int32_t, int32_t>> free;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const int32_t number = rs.Value(r, 0).AsInt(), at = rs.Value(r, 1).AsInt();
        const auto sold = shop.Model().soldLines.lower_bound({at, number, 0});
        if (sold == shop.Model().soldLines.end() || std::get<0>(sold->first) != at || std::get<1>(sold->first) != number)
            free.emplace_back(number, at);
    }
    if (free.empty()) return 0;
    const auto& [number, at] = d.Of(free);
    store = at;
    return number;
}

}  // namespace

TOutcome ConvertedInvoiceLineEdit(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    std::vector<std::pair<int32_t, int32_t>> made;
    for (const auto& [key, c] : m.converted)
        if (std::find(a.spec->stores.begin(), a.spec->stores.end(), key.first) != a.spec->stores.end())
            made.push_back(key);
    int32_t store = 0, number = 0;
    const bool converted = !made.empty() && d.Chance(50);
    if (converted) std::tie(store, number) = d.Of(made);
    if (!converted) number = TypedInvoice(shop, a, d, store);
    if (!number && !made.empty()) std::tie(store, number) = made.front();
    const bool locked = m.converted.count({store, number}) > 0;
    out.text = std::string("changes a line of ") + (locked ? "converted " : "") + "invoice " + std::to_string(number);
    if (!number) {
        out.text += ": none";
        return out;
    }
    auto& f = OpenOnNumber<TSalesInvoice>(a, number, out);
    if (f.CurrentNumber() != number || StoreOf(f) != store) {
        out.text += ": not found";
        Leave(ui, f, out);
        return out;
    }
    const std::string keptBefore = StoredShape(db, store, 7, number);
    const auto before = ItemsHeld(db, store, number);
    const int32_t dated = db.Scalar("Select Trans_date From Trans_a Where Store_id = ? And Trans_type = 7 And "
                                    "Trans_ID = ?",
                                    {store, number})
                              .AsInt();
    const bool readOnly = f.G.ReadOnly;
    ui.Run([&] { f.db2.First(); });
    if (d.Chance(75)) {
        const std::string qty = d.Of(std::vector<std::string>{"1", "2", "0.5"});
        TypeCell(ui, f, "Qty", qty);
        ui.Click(f.btnSave2);
        out.text += ": the first line to " + qty;
    } else {
        ui.Click(f.btnDel2);
        if (!ui.Dialogs().empty() && ui.Dialogs().back().Buttons.size() > 1) ui.Answer(ui::mrYes);
        out.text += ": the first line deleted";
    }
    TakeMessages(ui, out);
    if (Editing(f.db2)) ui.Click(f.btnCancel2);
    Leave(ui, f, out);
    const bool changed = StoredShape(db, store, 7, number) != keptBefore;
    out.accepted = changed;
    out.text += changed ? "" : " refused";
    if (locked) {
        // Its lines are its source's: the screen shows them locked, or says why it keeps them.
        if (changed) m.rulesBroken.push_back(out.text + ": the lines its source booked were changed");
        if (!changed && !readOnly && out.messages.empty())
            m.rulesBroken.push_back(out.text + ": its lines were open to typing, and kept without a word");
        return out;
    }
    if (!changed) return out;
    m.raisesDebt = true;
    for (const auto& [item, qty] : before) MoveStockOn(m, store, item, qty, dated);
    for (const auto& [item, qty] : ItemsHeld(db, store, number)) MoveStockOn(m, store, item, -qty, dated);
    return out;
}

}  // namespace tallyra::simulation
