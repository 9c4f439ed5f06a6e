// The fixed assets at the edges of their rules, each drawn on both sides: a salvage value
// typed below nothing or at nothing and above; a sale dated before the asset last moved or
// on that day and after; a check-out begun before the asset's last check-in or on that day
// and after; an asset whose pieces a confirmed removal took edited, beside one no removal
// took. The model decides from its own books of each asset whether the screen must take the
// step; one it must refuse is refused in words and leaves the register as it was.
#include <algorithm>

#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Asset_checkout.h"
#include "custody/assets/Asset_sell.h"
#include "simulation/ListSteps.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The screen its command shows, a change left being typed on it given up (a new row is kept:
// cancelling it on an empty list closes the screen).
template <class F>
F& Shown(TActor& a, void (*show)(), TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    ui.Run([show] { show(); });
    F& f = a.session->Module().Form<F>();
    TakeMessages(ui, out);
    if (f.DataSet().State() == TDataSetState::dsEdit) ui.Click(f.btnCancel);
    TakeMessages(ui, out);
    return f;
}

// Save clicked, a question answered Yes; whether the screen kept the row (nothing said
// against it, no longer being edited). A refused row is cancelled.
bool Saved(TUiTester& ui, TMasterListForm& f, TOutcome& out) {
    const size_t seen = out.messages.size();
    ui.Click(f.btnSave);
    if (!ui.Dialogs().empty() && ui.Dialogs().back().Buttons.size() > 1) ui.Answer(ui::mrYes);
    TakeMessages(ui, out);
    const bool kept = out.messages.size() == seen && !simulation::Editing(f.DataSet());
    if (simulation::Editing(f.DataSet())) ui.Click(f.btnCancel);
    TakeMessages(ui, out);
    return kept;
}

// The step's answer against the model's; a step the model refuses must be refused in words,
// the register as it was.
void JudgeAloud(TModel& m, const std::string& what, bool taken, const std::optional<std::string>& refuse,
                const TOutcome& out, bool unchanged) {
    JudgeAnswer(m, what, taken, refuse, out);
    if (taken || !refuse) return;
    if (out.messages.empty()) m.rulesBroken.push_back(what + " was refused without a word: " + *refuse);
    if (!unchanged) m.rulesBroken.push_back(what + " was refused, yet the register changed");
}

// An asset's row as the register keeps it, and its schedule and movements: what a refused
// step must leave as it was.
std::string StoredAsset(db::Connection& db, int32_t asset) {
    std::string kept;
    for (const char* sql :
         {"Select Qty, Value_start, Value_salvage, Class_id, Location_id, Status_id, Sell_date, Locked From Assets "
          "Where Asset_id = ?",
          "Select Trans_id, Trans_date, Amount, Cur_Val From Trans_1 Where Asset_id = ? Order By Trans_id",
          "Select Trans_id, Date_out, Date_in From Trans_3 Where Asset_id = ? Order By Trans_id"}) {
        const db::RecordSet rs = db.Query(sql, {asset});
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            for (int c = 0; c < rs.FieldCount(); ++c) kept += rs.Value(r, c).AsString() + ',';
            kept += ';';
        }
    }
    return kept;
}

// The last day the asset moved by the model's books: a check-out or check-in of it, or a
// confirmed removal of some of its pieces.
int32_t LastMoved(const TAssetModel& held) {
    int32_t last = held.lastConfirmedRemoval;
    for (const auto& [wentOut, back] : held.custody) last = std::max({last, wentOut, back});
    return last;
}

// The last day it came back from a check-out; 0 when it never did.
int32_t LastBack(const TAssetModel& held) {
    int32_t last = 0;
    for (const auto& [wentOut, back] : held.custody) last = std::max(last, back);
    return last;
}

// The available assets the predicate picks, by number.
template <class P>
std::vector<int32_t> Available(const TModel& m, P pick) {
    std::vector<int32_t> ids;
    for (const auto& [id, held] : m.assets)
        if (held.status == 0 && pick(held)) ids.push_back(id);
    return ids;
}

// A day on the edge `last` draws from: half of them on it or after (the latest of the drawn
// days), half the day before it or earlier still.
int32_t DayAround(TDraw& d, int32_t last) {
    std::vector<int32_t> after, before;
    for (int32_t day : DrawnDates()) (day >= last ? after : before).push_back(day);
    switch (d.Below(4)) {
        case 0:
            return last;
        case 1:
            return after.empty() ? last : d.Of(after);
        case 2:
            return AddDays(last, -1);
        default:
            return before.empty() ? AddDays(last, -1) : d.Of(before);
    }
}

}  // namespace

// A new asset whose salvage value is typed below nothing (refused) or at nothing and above.
TOutcome AssetSalvageBelowNothing(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TModel& m = shop.Model();
    auto& f = Shown<TAssetEdit>(a, ShowAssetEdit, out);
    if (f.DataSet().State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    Type(ui, f.xAsset_name, "Asset " + std::to_string(d.Below(1000)));
    ChooseIndex(ui, f.cmbLocation, d.Below(2));
    ChooseIndex(ui, f.cmbClass, d.Below(2));
    ui.ChooseTab(f.Pages, f.pgPurchase);
    Type(ui, f.xQty, d.Of(std::vector<std::string>{"1", "3"}));
    Type(ui, f.xPurchase_date, TypedDate(shop, a, d, d.Of(DrawnDates())));
    ui.ChooseTab(f.Pages, f.pgDepreciation);
    ChooseIndex(ui, f.cmbDep_method, d.Below(4));
    Type(ui, f.xValue_start, d.Of(std::vector<std::string>{"1000", "12000", "3.3333"}));
    const std::string salvage = d.Chance(50) ? d.Of(std::vector<std::string>{"-0.0001", "-1", "-500"})
                                             : d.Of(std::vector<std::string>{"0", "0.0001", "100"});
    Type(ui, f.xValue_salvage, salvage);
    Type(ui, f.xLife_count, d.Of(std::vector<std::string>{"3", "5", "4"}));
    ChooseIndex(ui, f.cmbLife_unit, d.Below(4));
    Type(ui, f.xDep_percent, d.Of(std::vector<std::string>{"30", "12.5", "2.5"}));
    TakeMessages(ui, out);
    if (!simulation::Editing(f.DataSet())) {
        out.text = "enters an asset: the screen took no new row";
        CloseIfShown(ui, f, out.messages);
        return out;
    }
    const auto money = [&](const char* field) { return f.DataSet().FieldByName(field).AsCurrency(); };
    const auto whole = [&](const char* field) { return int(f.DataSet().FieldByName(field).AsLargeInt()); };
    const TAssetTyped typed{money("Qty"),        money("Value_start"), money("Value_salvage"), money("Dep_percent"),
                            whole("Life_count"), whole("Life_unit"),   whole("Dep_method"),    whole("Purchase_date"),
                            whole("Dep_date")};
    const std::optional<std::string> refuse = AssetRefusal(typed);
    // Judged only where the boxes hold what was typed: a box the screen keeps closed leaves
    // the row with what it held.
    const bool asTyped = typed.salvage == Qty(salvage);
    const int64_t before = Count(shop.Db(), "Assets");
    out.accepted = Saved(ui, f, out) && Count(shop.Db(), "Assets") > before;
    out.text = "enters an asset of salvage " + salvage + ", start " + typed.start.ToString() + ", method " +
               std::to_string(typed.method) + (out.accepted ? "" : " refused") + (asTyped ? "" : " (not as typed)");
    if (asTyped)
        JudgeAloud(m, "the asset (" + out.text + ")", out.accepted, refuse, out, Count(shop.Db(), "Assets") == before);
    if (out.accepted && asTyped && !refuse)
        m.assets[shop.Db().Scalar("Select Max(Asset_id) From Assets").AsInt()] = SavedAsset(typed, nullptr);
    CloseIfShown(ui, f, out.messages);
    return out;
}

// An available asset that moved, sold on the day it last moved or later (taken), or on a day
// before (refused: a sale ends what the asset goes through).
TOutcome AssetSaleBeforeLastMove(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TModel& m = shop.Model();
    const std::vector<int32_t> moved = Available(m, [](const TAssetModel& held) { return LastMoved(held) > 0; });
    if (moved.empty()) {
        out.text = "sells an asset that moved: none available";
        return out;
    }
    const int32_t asset = d.Of(moved);
    TAssetModel& held = m.assets[asset];
    const int32_t last = LastMoved(held), day = DayAround(d, last);
    const std::string date = TypedDate(shop, a, d, day);
    out.text = "sells asset " + std::to_string(asset) + " on " + date + ", it last moved on " + std::to_string(last);
    auto& f = Shown<TAssetsell>(a, ShowAssetsell, out);
    ui.Run([&] { f.GoToAsset(asset); });
    TakeMessages(ui, out);
    if (f.DataSet().FieldByName("Asset_id").AsInteger() != asset) {
        out.text += ": not listed";
        CloseIfShown(ui, f, out.messages);
        return out;
    }
    const std::string kept = StoredAsset(shop.Db(), asset);
    Type(ui, f.xSell_date, date);
    Type(ui, f.xInvoice_2, std::to_string(1 + d.Below(90)));
    ChooseIndex(ui, f.cmbCust_id, 1 + d.Below(2));
    Type(ui, f.xPrice, d.Of(std::vector<std::string>{"450.25", "3.3333"}));
    out.accepted = Saved(ui, f, out);
    if (!out.accepted) out.text += " refused";
    const std::optional<std::string> refuse =
        day < last ? std::optional<std::string>("it moved after that day") : std::nullopt;
    JudgeAloud(m, "the sale (" + out.text + ")", out.accepted, refuse, out, StoredAsset(shop.Db(), asset) == kept);
    if (out.accepted) held.status = 2;
    CloseIfShown(ui, f, out.messages);
    return out;
}

// An available asset that came back from a check-out, checked out again on the day it came
// back or later (taken: a hand-over on that day is fine), or on a day before (refused: it was
// still with the employee then).
TOutcome AssetCheckOutOverlapping(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TModel& m = shop.Model();
    const std::vector<int32_t> back = Available(m, [](const TAssetModel& held) { return LastBack(held) > 0; });
    if (back.empty()) {
        out.text = "checks out an asset that came back: none available";
        return out;
    }
    const int32_t asset = d.Of(back);
    TAssetModel& held = m.assets[asset];
    const int32_t last = LastBack(held), day = DayAround(d, last);
    const std::string date = TypedDate(shop, a, d, day);
    out.text = "checks asset " + std::to_string(asset) + " out on " + date + ", it came back on " + std::to_string(last);
    std::optional<std::string> refuse;
    for (const auto& [wentOut, in] : held.custody)
        if (in == 0 || in > day) refuse = "another check-out of it ends after that day";
    auto& f = Shown<TAssetcheckout>(a, ShowAssetcheckout, out);
    if (f.DataSet().State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    const std::string kept = StoredAsset(shop.Db(), asset);
    Type(ui, f.xAsset_id, std::to_string(asset));
    Type(ui, f.xEmp_id, d.Of(std::vector<std::string>{"7", "8"}));
    Type(ui, f.xDate_out, date);
    const int64_t before = Count(shop.Db(), "Trans_3");
    out.accepted = Saved(ui, f, out) && Count(shop.Db(), "Trans_3") > before;
    if (!out.accepted) out.text += " refused";
    JudgeAloud(m, "the check-out (" + out.text + ")", out.accepted, refuse, out, StoredAsset(shop.Db(), asset) == kept);
    if (out.accepted) {
        held.status = 1;
        held.custody.emplace_back(day, 0);
    }
    CloseIfShown(ui, f, out.messages);
    return out;
}

// An available asset's class changed on the asset screen, and for one that never went out
// its pieces retyped: taken for an asset no removal took pieces from, refused for one a
// confirmed removal locked (what it holds is what its removals left).
TOutcome LockedAssetEdit(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TModel& m = shop.Model();
    const std::vector<int32_t> locked = Available(m, [](const TAssetModel& held) { return held.locked; });
    const std::vector<int32_t> open = Available(m, [](const TAssetModel& held) { return !held.locked; });
    if (locked.empty() && open.empty()) {
        out.text = "edits an asset: none available";
        return out;
    }
    const int32_t asset = !locked.empty() && (open.empty() || d.Chance(60)) ? d.Of(locked) : d.Of(open);
    const TAssetModel& held = m.assets[asset];
    out.text = "edits " + std::string(held.locked ? "locked " : "") + "asset " + std::to_string(asset) + ":";
    auto& f = Shown<TAssetEdit>(a, ShowAssetEdit, out);
    if (!OnRow(ui, f, "Asset_id", asset)) {
        out.text += " not listed";
        CloseIfShown(ui, f, out.messages);
        return out;
    }
    const std::string kept = StoredAsset(shop.Db(), asset);
    // The other class: the first the list shows, else the second.
    const int32_t classWas = f.DataSet().FieldByName("Class_id").AsInteger();
    ChooseIndex(ui, f.cmbClass, 0);
    if (f.DataSet().FieldByName("Class_id").AsInteger() == classWas) ChooseIndex(ui, f.cmbClass, 1);
    out.text += " class";
    if (held.locked && held.custody.empty() && d.Chance(50)) {
        ui.ChooseTab(f.Pages, f.pgPurchase);
        const Currency pieces = held.qty + Currency(d.Chance(50) ? 1 : -1);
        Type(ui, f.xQty, pieces.ToString());
        out.text += " and pieces to " + pieces.ToString();
    }
    TakeMessages(ui, out);
    const bool saved = Saved(ui, f, out);
    const bool unchanged = StoredAsset(shop.Db(), asset) == kept;
    out.accepted = saved && !unchanged;
    if (!out.accepted) out.text += " refused";
    const std::optional<std::string> refuse =
        held.locked ? std::optional<std::string>("a confirmed removal took pieces of it") : std::nullopt;
    JudgeAloud(m, "the asset edit (" + out.text + ")", out.accepted, refuse, out, unchanged);
    CloseIfShown(ui, f, out.messages);
    return out;
}

}  // namespace tallyra::simulation
