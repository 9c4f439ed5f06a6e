// The fixed assets: an asset entered (its schedule built from awkward values) or an existing
// one's depreciation changed (the schedule built again), handed to a custodian and taken
// back, moved to another location, pieces of it removed (the schedule re-planned), sold.
// Each screen is driven as the custody clerk drives it; the asset audit and the business
// rules run after every step.
#include <algorithm>

#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Asset_Remove.h"
#include "custody/assets/Asset_checkin.h"
#include "custody/assets/Asset_checkout.h"
#include "custody/assets/Asset_sell.h"
#include "custody/assets/Depreciation.h"
#include "custody/assets/Loc_change.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

bool Editing(TMasterListForm& f) { return simulation::Editing(f.DataSet()); }

// The screen its command shows.
template <class F>
F& Shown(TActor& a, void (*show)()) {
    a.session->Ui().Run([show] { show(); });
    return a.session->Module().Form<F>();
}

// The screen its command shows, on a new row.
template <class F>
F& OnNewRow(TActor& a, void (*show)(), TOutcome& out) {
    F& f = Shown<F>(a, show);
    TakeMessages(a.session->Ui(), out);
    if (f.DataSet().State() != TDataSetState::dsInsert) a.session->Ui().Click(f.btnAdd);
    return f;
}

// Save clicked, a question answered Yes; whether the screen kept the row (nothing said
// against it, no longer being edited). A refused row is cancelled.
bool SaveRow(TUiTester& ui, TMasterListForm& f, TOutcome& out, const std::string& question = "") {
    ui.Click(f.btnSave);
    if (!question.empty() && !ui.Dialogs().empty() && ui.Dialogs().back().Text.find(question) != std::string::npos) {
        out.messages.push_back(ui.Dialogs().back().Text);
        ui.Answer(ui::mrYes);
    }
    const size_t asked = out.messages.size();
    TakeMessages(ui, out);
    const bool kept = out.messages.size() == asked && !Editing(f);
    if (Editing(f)) ui.Click(f.btnCancel);
    TakeMessages(ui, out);
    return kept;
}

void Close(TUiTester& ui, ui::TUniForm& f, TOutcome& out) { CloseIfShown(ui, f, out.messages); }

// The list's row of that key made current, as a click on its grid row does.
bool OnRow(TUiTester& ui, TMasterListForm& f, const char* key, int32_t value) {
    bool found = false;
    ui.Run([&] { found = f.DataSet().Locate(key, Variant(value)); });
    return found;
}

void ChooseIndex(TUiTester& ui, ui::TUniDBLookupComboBox& combo, int index) {
    ui.SetItemIndex(combo, index);
    ui.Change(combo);
}

// A date as the actor types it into a date box, across month and year ends.
std::string DrawnDate(TShop& shop, TActor& a, TDraw& d) { return TypedDate(shop, a, d, d.Of(DrawnDates())); }

int32_t DrawAsset(TShop& shop, TDraw& d, bool availableOnly = false) {
    return DrawNumber(shop.Db(), d,
                      std::string("Select Asset_id From Assets") + (availableOnly ? " Where Status_id = 0" : "") +
                          " Order By Asset_id");
}

// An asset of the register drawn for what the clerk is doing, mostly an available one; 0,
// the outcome saying so, while there is none.
int32_t AssetFor(TShop& shop, TDraw& d, const char* doing, TOutcome& out) {
    const int32_t asset = DrawAsset(shop, d, d.Chance(75));
    if (!asset) out.text = std::string(doing) + ": no asset yet";
    return asset;
}

// A new asset depreciated in a straight line: every period but the last takes the same
// share of what the clerk typed, the start less the salvage over the life (to the last
// decimal kept), and there are as many periods as the life.
void CheckStraightLine(TShop& shop, const std::string& start, const std::string& salvage, const std::string& life) {
    db::Connection& db = shop.Db();
    const int32_t asset = db.Scalar("Select Max(Asset_id) From Assets").AsInt();
    if (db.Scalar("Select Dep_method From Assets Where Asset_id = ?", {asset}).AsInt() != kStraightLine) return;
    // The screen keeps a start below one unit as one, and a life below one period as one.
    const Currency cost = std::max(Qty(start), Currency(1));
    const int periods = std::max(1, std::atoi(life.c_str()));
    const Currency each = Currency::FromDouble((cost - Qty(salvage)).ToDouble() / periods);
    const db::RecordSet rows =
        db.Query("Select Trans_id, Amount From Trans_1 Where Asset_id = ? Order By Trans_id", {asset});
    const std::string what = "asset " + std::to_string(asset) + " (start " + start + ", salvage " + salvage +
                             ", life " + life + ")";
    if (rows.RowCount() != size_t(periods))
        shop.Model().rulesBroken.push_back(what + " has " + std::to_string(rows.RowCount()) + " periods");
    for (size_t r = 0; r + 1 < rows.RowCount(); ++r) {
        const Currency amount = rows.Value(r, 1).AsCurrency();
        if (amount - each > Currency::FromRaw(1) || each - amount > Currency::FromRaw(1))
            shop.Model().rulesBroken.push_back(what + " depreciates " + amount.ToString() + " in period " +
                                               std::to_string(rows.Value(r, 0).AsInt()) + ", not " + each.ToString());
    }
}

}  // namespace

// A new asset, or an existing one's depreciation retyped: the schedule is built from what
// the clerk typed.
TOutcome AssetEntry(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    auto& f = Shown<TAssetEdit>(a, ShowAssetEdit);
    TakeMessages(ui, out);
    const int32_t existing = DrawAsset(shop, d);
    const bool fresh = !existing || d.Chance(50);
    if (fresh) {
        if (f.DataSet().State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
        out.text = "enters a new asset:";
        Type(ui, f.xAsset_name, "Asset " + std::to_string(d.Below(1000)));
        ChooseIndex(ui, f.cmbLocation, d.Below(2));
        ChooseIndex(ui, f.cmbClass, d.Below(2));
        ui.ChooseTab(f.Pages, f.pgPurchase);
        const std::string qty = d.Of(std::vector<std::string>{"4", "4", "1", "2.5", "0.0001", "-3"});
        Type(ui, f.xQty, qty);
        const std::string bought = DrawnDate(shop, a, d);
        Type(ui, f.xPurchase_date, bought);
        out.text += " qty " + qty + " bought " + bought;
    } else {
        out.text = "changes asset " + std::to_string(existing) + ":";
        if (Editing(f)) ui.Click(f.btnCancel);
        if (!OnRow(ui, f, "Asset_id", existing)) {
            out.text += " not listed";
            Close(ui, f, out);
            return out;
        }
    }
    ui.ChooseTab(f.Pages, f.pgDepreciation);
    const int method = d.Below(4);
    ChooseIndex(ui, f.cmbDep_method, method);
    const std::string start =
        d.Of(std::vector<std::string>{"1000", "1000", "12000", "3.3333", "0.0001", "1.0001", "12000", "-3"});
    const std::string salvage = d.Of(std::vector<std::string>{"0", "0", "0", "100", "0.0001", "999.9999"});
    const std::string life = d.Of(std::vector<std::string>{"3", "1", "5", "120", "0"});
    if (fresh || d.Chance(50)) Type(ui, f.xValue_start, start);
    Type(ui, f.xValue_salvage, salvage);
    Type(ui, f.xLife_count, life);
    ChooseIndex(ui, f.cmbLife_unit, d.Below(3));
    if (d.Chance(50)) Type(ui, f.xDep_date, DrawnDate(shop, a, d));
    const int64_t before = Count(shop.Db(), "Assets");
    out.accepted = SaveRow(ui, f, out) && (!fresh || Count(shop.Db(), "Assets") > before);
    if (out.accepted && fresh) CheckStraightLine(shop, start, salvage, life);
    out.text += " method " + std::to_string(method) + ", start " + start + ", salvage " + salvage + ", life " + life +
                (out.accepted ? "" : " refused");
    Close(ui, f, out);
    return out;
}

// An asset (at times one not available) handed to employee 7, 8 or one who is none.
TOutcome AssetCheckOut(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const int32_t asset = AssetFor(shop, d, "checks out", out);
    if (!asset) return out;
    auto& f = OnNewRow<TAssetcheckout>(a, ShowAssetcheckout, out);
    const std::string emp = d.Of(std::vector<std::string>{"7", "8", "8", "99"});
    const std::string date = DrawnDate(shop, a, d);
    Type(ui, f.xAsset_id, std::to_string(asset));
    Type(ui, f.xEmp_id, emp);
    Type(ui, f.xDate_out, date);
    const int64_t before = Count(shop.Db(), "Trans_3");
    out.accepted = SaveRow(ui, f, out) && Count(shop.Db(), "Trans_3") > before;
    out.text = "checks asset " + std::to_string(asset) + " out to employee " + emp + " on " + date +
               (out.accepted ? "" : " refused");
    Close(ui, f, out);
    return out;
}

// An open check-out completed by its check-in date (at times one before the check-out).
TOutcome AssetCheckIn(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const int32_t number = DrawNumber(shop.Db(), d, "Select Trans_id From Trans_3 Where Date_in = 0 Order By Trans_id");
    if (!number) {
        out.text = "checks in: nothing out";
        return out;
    }
    auto& f = Shown<TAssetcheckin>(a, ShowAssetcheckin);
    TakeMessages(ui, out);
    const std::string date = DrawnDate(shop, a, d);
    out.text = "checks in check-out " + std::to_string(number) + " on " + date;
    if (!OnRow(ui, f, "Trans_id", number)) {
        out.text += ": not listed";
        Close(ui, f, out);
        return out;
    }
    Type(ui, f.xDate_in, date);
    out.accepted = SaveRow(ui, f, out, "check in") &&
                   shop.Db().Scalar("Select Date_in From Trans_3 Where Trans_id = ?", {number}).AsInt() != 0;
    if (!out.accepted) out.text += " refused";
    Close(ui, f, out);
    return out;
}

// An available asset moved to the other location.
TOutcome AssetMove(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const int32_t asset = AssetFor(shop, d, "moves", out);
    if (!asset) return out;
    auto& f = Shown<TLocChange>(a, ShowLocChange);
    TakeMessages(ui, out);
    const int location = d.Below(2);
    out.text = "moves asset " + std::to_string(asset) + " to location row " + std::to_string(location + 1);
    if (!OnRow(ui, f, "Asset_id", asset)) {
        out.text += ": not listed";
        Close(ui, f, out);
        return out;
    }
    ChooseIndex(ui, f.cmbLocation_id, location);
    out.accepted = SaveRow(ui, f, out);
    if (!out.accepted) out.text += " refused";
    Close(ui, f, out);
    return out;
}

// Pieces of an asset written off on a date, confirmed (the schedule re-planned) or, now and
// then, stored unconfirmed.
TOutcome AssetRemoval(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const int32_t asset = AssetFor(shop, d, "removes", out);
    if (!asset) return out;
    auto& f = OnNewRow<TAssetRemove>(a, ShowAssetRemove, out);
    const std::string qty = d.Of(std::vector<std::string>{"1", "1", "0.5", "2", "-1", "40"});
    // Within the schedule's periods as well as before its first.
    const std::string date =
        d.Chance(25) ? DrawnDate(shop, a, d) : d.Of(std::vector<std::string>{"20260101", "20261231", "20270630"});
    const bool confirm = d.Chance(80);
    Type(ui, f.xAsset_id, std::to_string(asset));
    Type(ui, f.xRemoved_Qty, qty);
    Type(ui, f.xTrans_Date, date);
    const int64_t before = Count(shop.Db(), "Trans_4");
    const size_t seen = out.messages.size();
    ui.Click(f.btnSave);
    if (!ui.Dialogs().empty() && ui.Dialogs().back().Text.find("Proceed") != std::string::npos) {
        ui.Answer(confirm ? ui::mrYes : ui::mrNo);
    }
    TakeMessages(ui, out);
    out.accepted = Count(shop.Db(), "Trans_4") > before && out.messages.size() == seen;
    if (Editing(f)) ui.Click(f.btnCancel);
    out.text = "removes " + qty + " of asset " + std::to_string(asset) + " on " + date +
               (confirm ? "" : " unconfirmed") + (out.accepted ? "" : " refused");
    Close(ui, f, out);
    return out;
}

// An asset sold (or its sale corrected) to a buyer on a date, at an awkward price.
TOutcome AssetSale(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const int32_t asset = AssetFor(shop, d, "sells", out);
    if (!asset) return out;
    auto& f = Shown<TAssetsell>(a, ShowAssetsell);
    TakeMessages(ui, out);
    ui.Run([&] { f.GoToAsset(asset); });
    TakeMessages(ui, out);
    const std::string date = DrawnDate(shop, a, d);
    const std::string price = d.Of(std::vector<std::string>{"450.25", "0.0001", "3.3333", "-3", "0"});
    out.text = "sells asset " + std::to_string(asset) + " on " + date + " for " + price;
    if (f.DataSet().FieldByName("Asset_id").AsInteger() != asset) {
        out.text += ": not listed";
        Close(ui, f, out);
        return out;
    }
    Type(ui, f.xSell_date, date);
    Type(ui, f.xInvoice_2, std::to_string(1 + d.Below(90)));
    // The first row of the buyers' list is none.
    ChooseIndex(ui, f.cmbCust_id, d.Chance(10) ? 0 : 1 + d.Below(2));
    Type(ui, f.xPrice, price);
    out.accepted = SaveRow(ui, f, out);
    if (!out.accepted) out.text += " refused";
    Close(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
