// A unit's factor changed, or the unit deleted, on the items screen while a clerk's line has
// chosen it and is not saved yet. The shop's rule, as the model keeps it: a unit no saved line
// holds may change or go; a unit a saved line holds may neither; a line takes the factor its
// unit stores at the line's save, never the one it read when the unit was chosen, and a line
// whose unit is gone is refused with a message, nothing written.
#include "inventory/Stock_In.h"
#include "masterdata/Item_Edit.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The unit the clerk's lines take, beside the item's pieces.
inline constexpr int kOuterUnit = 2;
// The units grid's columns: the unit, then its factor.
inline constexpr int kUnitCell = 0, kFactorCell = 2;

// The factor an item's unit stores; nothing when the item has no such unit.
Currency StoredFactor(db::Connection& db, const std::string& item, int unit) {
    return Amount(db.Scalar("Select Qty From Items_units Where Item_id = ? And Unit_id = ?", {item, unit}));
}

// The items screen of that session standing on the item; null, the screen closed, when it
// cannot find it.
TItemEdit* ItemScreenOn(testing::TScreenSession& session, const std::string& code, TOutcome& out) {
    TUiTester& ui = session.Ui();
    auto& f = session.Open<TItemEdit>();
    TakeMessages(ui, out);
    bool found = false;
    ui.Run([&] { found = f.LocateItem(code); });
    TakeMessages(ui, out);
    if (found) {
        ui.ChooseTab(f.pc, f.tsUnits);
        return &f;
    }
    CloseIfShown(ui, f, out.messages);
    return nullptr;
}

// A new item of the back office, in pieces, added on the items screen of that session, with
// an outer unit of `factor` pieces; whether both were stored.
bool AddItemWithOuterUnit(testing::TScreenSession& session, const std::string& code, const std::string& factor,
                          TOutcome& out) {
    TUiTester& ui = session.Ui();
    auto& item = session.Open<TItemEdit>();
    TakeMessages(ui, out);
    ui.Click(item.btnAdd);
    Type(ui, item.edtItem_id, code);
    Type(ui, item.edtName_e, "Sample " + code);
    ui.SetItemIndex(item.cbUnit, 1);
    ui.Change(item.cbUnit);
    ui.ChooseTab(item.pc, item.tsSite);
    ui.SetChecked(item.chkVisible, false);
    ui.Change(item.chkVisible);
    ui.Click(item.btnSave);
    TakeMessages(ui, out);
    CloseIfShown(ui, item, out.messages);
    TItemEdit* f = ItemScreenOn(session, code, out);
    if (!f) return false;
    ui.Click(f->db2.btnAdd);
    ui.EditCell(f->db2.grid, f->db2.grid.Row(), kUnitCell, std::to_string(kOuterUnit));
    ui.EditCell(f->db2.grid, f->db2.grid.Row(), kFactorCell, factor);
    ui.Click(f->db2.btnSave);
    TakeMessages(ui, out);
    if (f->db2.Editing()) ui.Click(f->db2.btnCancel);
    CloseIfShown(ui, *f, out.messages);
    return StoredFactor(session.Conn().Db(), code, kOuterUnit) == Qty(factor);
}

// On the items screen of that session: the item's outer unit retyped to `factor`, or deleted
// when none is given; whether the stored unit is then as asked.
bool ChangeOuterUnit(testing::TScreenSession& session, const std::string& code,
                     const std::optional<std::string>& factor, TOutcome& out) {
    TUiTester& ui = session.Ui();
    TItemEdit* f = ItemScreenOn(session, code, out);
    if (!f) return false;
    ui.Run([&] { f->db2.ds.Locate("Unit_id", Variant(int32_t(kOuterUnit))); });
    if (factor) {
        ui.EditCell(f->db2.grid, f->db2.grid.Row(), kFactorCell, *factor);
        ui.Click(f->db2.btnSave);
    } else {
        ui.Click(f->db2.btnDel);
    }
    TakeMessages(ui, out);
    if (f->db2.Editing()) ui.Click(f->db2.btnCancel);
    CloseIfShown(ui, *f, out.messages);
    return StoredFactor(session.Conn().Db(), code, kOuterUnit) == (factor ? Qty(*factor) : Currency());
}

}  // namespace

// Another user adds an item with an outer unit; the clerk's receiving voucher types a line of
// it in that unit, and before the line is saved the other user retypes the unit's factor or
// deletes the unit. Now and then the clerk saved a line of that unit first: the unit is then in
// use, its change refused, and the open line saves at the factor it always had.
TOutcome UnitChangedUnderLine(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const std::unique_ptr<testing::TScreenSession> admin = OtherUser(a);
    int64_t next = Count(db, "Items") * 10 + d.Below(10);
    while (!db.Query("Select 1 From Items Where Item_id = ?", {"U" + std::to_string(next)}).Empty()) ++next;
    const std::string code = "U" + std::to_string(next);
    const std::string first = d.Of(std::vector<std::string>{"4", "10", "24"});
    out.text = "types item " + code + " in its unit of " + first + " into a receiving voucher";
    if (!AddItemWithOuterUnit(*admin, code, first, out)) {
        m.soundRefused.push_back("a new item " + code + " with a unit of " + first + " was refused" +
                                 (out.messages.empty() ? "" : ": " + out.messages.back()));
        return out;
    }
    auto& f = a.session->Open<TStockIn>();
    if (!SaveNewHeader(ui, f, out, nullptr)) return out;
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    Currency factor = Qty(first);
    bool inUse = false;
    if (d.Chance(30)) {
        inUse = SaveNewLine(ui, db, f, {code.c_str(), kOuterUnit, 0}, "1", out).taken;
        out.text += inUse ? ", a line of it saved" : ", its first line refused";
        if (inUse) m.stock[{store, code}] += factor;
        else m.soundRefused.push_back(out.text);
    }
    const std::string qty = d.Of(std::vector<std::string>{"1", "2", "3"});
    ui.Click(f.btnAdd2);
    TypeCell(ui, f, "Item_id", code);
    TypeCell(ui, f, "Unit_id", std::to_string(kOuterUnit));
    TypeCell(ui, f, "Qty", qty);
    // The other user changes the unit while the line holds it unsaved.
    const std::optional<std::string> retyped =
        d.Chance(35) ? std::nullopt : std::optional(d.Of(std::vector<std::string>{"6", "12", "20"}));
    const size_t seen = out.messages.size();
    const bool changed = ChangeOuterUnit(*admin, code, retyped, out);
    out.text += retyped ? "; its factor retyped to " + *retyped : "; the unit deleted";
    out.text += changed ? " meanwhile by another user" : ", refused to another user";
    JudgeAnswer(m, "the change of item " + code + "'s unit", changed,
                inUse ? std::optional<std::string>("a saved line holds the unit") : std::nullopt, out);
    if (!changed && out.messages.size() == seen)
        m.rulesBroken.push_back("the change of item " + code + "'s unit was refused without a word");
    if (changed) factor = retyped ? Qty(*retyped) : Currency();
    const bool gone = factor == Currency();
    // The clerk saves the line he typed before.
    const int64_t lines = Count(db, "Trans_b");
    const size_t before = out.messages.size();
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    const bool taken = Count(db, "Trans_b") > lines;
    out.text += "; then " + qty + " saved" + (taken ? "" : ", refused");
    JudgeAnswer(m, "a line of item " + code + " saved in its unit", taken,
                gone ? std::optional<std::string>("the unit is gone") : std::nullopt, out);
    if (!taken && (out.messages.size() == before || Count(db, "Trans_b") != lines))
        m.rulesBroken.push_back(out.text + ": refused without a word, or with a line written");
    if (taken) {
        const Currency took = Amount(db.Scalar(
            "Select Unit_qty From Trans_b Where Store_id = ? And Trans_type = 1 And Trans_id = ? And Row_id = (Select "
            "Max(Row_id) From Trans_b Where Store_id = ? And Trans_type = 1 And Trans_id = ?)",
            {store, number, store, number}));
        if (took != factor)
            m.termBreaches.push_back(out.text + ": the line took a factor of " + took.ToString() + ", its unit stores " +
                                     factor.ToString());
        m.stock[{store, code}] += Qty(qty) * factor;
    } else if (Editing(f.db2)) {
        ui.Click(f.btnCancel2);
    }
    out.accepted = taken;
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
