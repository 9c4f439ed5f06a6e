// Master data changed after documents used it. A4 gets a pack unit on the item's screen, at
// a factor the user chooses; goods are received in packs; later the pack's factor is changed
// or the unit deleted. Lines converted their quantities with the factor they met, so while a
// line holds the pack the shop refuses both and nothing the documents moved moves; once no
// line holds it, both are taken and new documents use the new factor.
#include "inventory/Stock_In.h"
#include "masterdata/Item_Edit.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The units grid's columns: the unit, then its factor.
inline constexpr int kUnitColumn = 0, kFactorColumn = 2;

// The factor the shop keeps for a unit of A4; 0 without one.
Currency StoredUnit(db::Connection& db, int unit) {
    return Amount(db.Scalar("Select Qty From Items_units Where Item_id = ? And Unit_id = ?", {kPackItem, unit}));
}

}  // namespace

bool LinesStored(db::Connection& db, const std::vector<TLineRef>& lines) {
    for (const auto& [table, store, type, number, row] : lines) {
        // A table of one kind of document (the offers' lines) has no type.
        const bool typed = type >= 0;
        const std::string sql = "Select 1 From " + table + " Where Store_id = ? And " +
                                (typed ? "Trans_type = ? And " : "") + "Trans_id = ? And Row_id = ?";
        const db::Params key = typed ? db::Params{store, type, number, row} : db::Params{store, number, row};
        if (!db.Query(sql, key).Empty()) return true;
    }
    return false;
}

TItemEdit* OpenItemScreen(TActor& a, TModel& m, const std::string& item, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TItemEdit>();
    TakeMessages(ui, out);
    bool found = false;
    ui.Run([&] { found = f.LocateItem(item); });
    if (found) return &f;
    out.text += ": item " + item + " not found";
    m.termBreaches.push_back(out.text);
    CloseIfShown(ui, f, out.messages);
    return nullptr;
}

// On the item's screen: the pack added when the item has none, else its factor retyped or the
// unit deleted. Refused exactly while a line holds the pack. While one does, the user mostly
// works on a box unit of A4 instead, which no document takes: every sound change of it is
// taken (the same change beside the pack's, on its other side of the rule).
TOutcome PackUnitChange(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    out.text = "opens item A4";
    TItemEdit* screen = OpenItemScreen(a, m, kPackItem, out);
    if (!screen) return out;
    TItemEdit& f = *screen;
    ui.ChooseTab(f.pc, f.tsUnits);
    const bool packUsed = m.pack.factor > Currency() && LinesStored(db, m.pack.lines);
    const bool box = packUsed && d.Chance(60);
    const int unit = box ? kBoxUnit : kPackUnit;
    Currency& held = box ? m.pack.box : m.pack.factor;
    const bool used = !box && packUsed;
    const std::string name = box ? "box" : "pack";
    const std::string factor = d.Of(std::vector<std::string>{"4", "10", "24"});
    Currency want = held;
    if (held == Currency()) {
        out.text = "adds a " + name + " of " + factor + " to A4";
        ui.Click(f.db2.btnAdd);
        ui.EditCell(f.db2.grid, f.db2.grid.Row(), kUnitColumn, std::to_string(unit));
        ui.EditCell(f.db2.grid, f.db2.grid.Row(), kFactorColumn, factor);
        ui.Click(f.db2.btnSave);
        want = Qty(factor);
    } else if (d.Chance(60)) {
        out.text = "changes A4's " + name + " of " + held.ToString() + " to " + factor;
        ui.Run([&] { f.db2.ds.Locate("Unit_id", Variant(int32_t(unit))); });
        ui.EditCell(f.db2.grid, f.db2.grid.Row(), kFactorColumn, factor);
        ui.Click(f.db2.btnSave);
        if (!used) want = Qty(factor);
    } else {
        out.text = "deletes A4's " + name + " of " + held.ToString();
        ui.Run([&] { f.db2.ds.Locate("Unit_id", Variant(int32_t(unit))); });
        ui.Click(f.db2.btnDel);
        if (!used) want = Currency();
    }
    TakeMessages(ui, out);
    if (f.db2.Editing()) ui.Click(f.db2.btnCancel);
    CloseIfShown(ui, f, out.messages);
    const Currency kept = StoredUnit(db, unit);
    out.text += used ? " while lines hold it" : "";
    out.accepted = kept != held;
    out.text += out.accepted ? "" : " refused";
    if (kept != want)
        m.termBreaches.push_back(out.text + ": the " + name + " should be " + want.ToString() + ", the shop keeps " +
                                 kept.ToString());
    if (!box && kept == Currency()) m.pack.lines.clear();
    held = kept == want ? want : held;
    return out;
}

// Goods received in packs into the user's own store: in units of the pack's factor as the
// simulator last saw it set; refused when A4 has no pack.
TOutcome PackReceive(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TStockIn>();
    const std::string typed = TypedDate(shop, a, d, d.Of(DrawnDates()));
    out.text = "receives packs of A4 dated " + typed + ":";
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xTrans_date, typed); })) return out;
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    const std::string qty = d.Of(std::vector<std::string>{"1", "2", "3"});
    const TLineSaved line = SaveNewLine(ui, db, f, {kPackItem, kPackUnit, 1}, qty, out);
    out.text += " " + qty + " of " + m.pack.factor.ToString() + (line.taken ? "" : " refused");
    if (line.taken != (m.pack.factor > Currency()))
        m.termBreaches.push_back(out.text +
                                 (line.taken ? ", taken though A4 has no pack" : ", though nothing refuses it"));
    if (line.taken) {
        out.accepted = true;
        m.stock[{store, kPackItem}] += Qty(qty) * m.pack.factor;
        const Variant row = db.Scalar(
            "Select Max(Row_id) From Trans_b Where Store_id = ? And Trans_type = 1 And Trans_id = ?", {store, number});
        m.pack.lines.emplace_back("Trans_b", store, 1, number, row.IsNothing() ? 0 : row.AsInt());
    }
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
