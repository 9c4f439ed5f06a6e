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
#include "simulation/ListSteps.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

bool OnRow(ui::TUiTester& ui, TMasterListForm& f, const char* key, int32_t value) {
    bool found = false;
    ui.Run([&] { found = f.DataSet().Locate(key, Variant(value)); });
    return found;
}

void ChooseIndex(ui::TUiTester& ui, ui::TUniDBLookupComboBox& combo, int index) {
    ui.SetItemIndex(combo, index);
    ui.Change(combo);
}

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

// The asset screen's fields as its boxes hold them when the clerk saves.
TAssetTyped TypedAsset(TAssetEdit& f) {
    const auto money = [&](const char* field) { return f.DataSet().FieldByName(field).AsCurrency(); };
    const auto whole = [&](const char* field) { return int(f.DataSet().FieldByName(field).AsLargeInt()); };
    return {money("Qty"),       money("Value_start"),  money("Value_salvage"),  money("Dep_percent"),
            whole("Life_count"), whole("Life_unit"),    whole("Dep_method"),     whole("Purchase_date"),
            whole("Dep_date")};
}

// The state an asset screen left the asset in (1 checked out, 0 back, 2 sold).
void FollowState(TModel& m, int32_t asset, int status) {
    if (const auto at = m.assets.find(asset); at != m.assets.end()) at->second.status = status;
}

}  // namespace

// A new asset, or an existing one's depreciation retyped: the schedule is built from what
// the clerk typed. The model decides from the fields the screen holds whether the save may
// be refused (a salvage value at or above the start, drawn on purpose at its edge; an asset
// no longer available or locked by a removal) and figures the schedule of every method.
TOutcome AssetEntry(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TModel& m = shop.Model();
    auto& f = Shown<TAssetEdit>(a, ShowAssetEdit);
    TakeMessages(ui, out);
    const int32_t existing = DrawAsset(shop, d);
    const bool fresh = !existing || d.Chance(50);
    const auto known = m.assets.find(existing);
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
    ChooseIndex(ui, f.cmbDep_method, d.Below(4));
    const std::string start =
        d.Of(std::vector<std::string>{"1000", "1000", "12000", "3.3333", "0.0001", "1.0001", "12000", "-3"});
    const bool startTyped = fresh || d.Chance(50);
    if (startTyped) Type(ui, f.xValue_start, start);
    // The salvage value at times at the edge of the start (one unit of money below it, taken;
    // equal to it, refused), or half of it, where a declining balance meets it before the
    // last period; the start as the box holds it.
    std::string salvage = d.Of(std::vector<std::string>{"0", "0", "0", "100", "0.0001", "999.9999", "500"});
    if (Editing(f) && d.Chance(35)) {
        const Currency held = std::max(f.DataSet().FieldByName("Value_start").AsCurrency(), Currency(1));
        salvage = d.Of(std::vector<Currency>{held, held - Currency::FromRaw(1), MulDiv(held, Currency(1), Currency(2))})
                      .ToString();
    }
    const std::string life = d.Of(std::vector<std::string>{"3", "1", "5", "120", "0", "2", "4"});
    Type(ui, f.xValue_salvage, salvage);
    Type(ui, f.xLife_count, life);
    ChooseIndex(ui, f.cmbLife_unit, d.Below(4));
    const std::string percent = d.Of(std::vector<std::string>{"30", "2.5", "33.33", "100", "0", "12.5", "99", "1"});
    Type(ui, f.xDep_percent, percent);
    if (d.Chance(50)) Type(ui, f.xDep_date, DrawnDate(shop, a, d));
    TakeMessages(ui, out);
    // The fields as the screen holds them; an asset the screen would not edit keeps its own.
    const bool editable = Editing(f);
    const TAssetTyped typed = editable ? TypedAsset(f) : TAssetTyped{};
    std::optional<std::string> refuse = editable ? AssetRefusal(typed) : std::optional<std::string>("not editable");
    if (!fresh && known != m.assets.end() && (known->second.status != 0 || known->second.locked))
        refuse = "asset " + std::to_string(existing) + " is not available or locked";
    const int64_t before = Count(shop.Db(), "Assets");
    // An edit the screen refused to begin leaves nothing to save.
    out.accepted = SaveRow(ui, f, out) && editable && (!fresh || Count(shop.Db(), "Assets") > before);
    out.text += " method " + std::to_string(typed.method) + ", unit " + std::to_string(typed.unit) + ", start " +
                typed.start.ToString() + ", salvage " + typed.salvage.ToString() + ", life " +
                std::to_string(typed.life) + ", percent " + typed.percent.ToString() + (out.accepted ? "" : " refused");
    // An existing asset the model does not follow (none: every asset is entered here) is left alone.
    if (fresh || known != m.assets.end()) JudgeAnswer(m, "the asset save (" + out.text + ")", out.accepted, refuse, out);
    if (out.accepted && !refuse) {
        const int32_t id = fresh ? shop.Db().Scalar("Select Max(Asset_id) From Assets").AsInt() : existing;
        m.assets[id] = SavedAsset(typed, fresh ? nullptr : &known->second);
    }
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
    // Mostly after every check-out dated so far.
    const bool last = d.Chance(50);
    const int32_t day = last ? DrawnDates().back() : d.Of(DrawnDates());
    const std::string date = last ? std::to_string(day) : TypedDate(shop, a, d, day);
    Type(ui, f.xAsset_id, std::to_string(asset));
    Type(ui, f.xEmp_id, emp);
    Type(ui, f.xDate_out, date);
    const int64_t before = Count(shop.Db(), "Trans_3");
    out.accepted = SaveRow(ui, f, out) && Count(shop.Db(), "Trans_3") > before;
    out.text = "checks asset " + std::to_string(asset) + " out to employee " + emp + " on " + date +
               (out.accepted ? "" : " refused");
    if (out.accepted) {
        FollowState(shop.Model(), asset, 1);
        if (const auto at = shop.Model().assets.find(asset); at != shop.Model().assets.end())
            at->second.custody.emplace_back(day, 0);
    }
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
    // Mostly on or after the day it went out, which the screen takes; at times any day.
    const int32_t wentOut = shop.Db().Scalar("Select Date_out From Trans_3 Where Trans_id = ?", {number}).AsInt();
    std::vector<int32_t> later;
    for (int32_t day : DrawnDates())
        if (day >= wentOut) later.push_back(day);
    const int32_t day = d.Chance(70) && !later.empty() ? d.Of(later) : d.Of(DrawnDates());
    const std::string date = TypedDate(shop, a, d, day);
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
    if (out.accepted) {
        const int32_t asset = shop.Db().Scalar("Select Asset_id From Trans_3 Where Trans_id = ?", {number}).AsInt();
        FollowState(shop.Model(), asset, 0);
        if (const auto at = shop.Model().assets.find(asset); at != shop.Model().assets.end())
            for (auto& [wentOut, back] : at->second.custody)
                if (back == 0) back = day;
    }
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
// then, stored unconfirmed. At times the pieces and the date are drawn at the edges the
// removal keeps: all the pieces but one (taken) or all of them (refused), the first
// period's date (taken) or the day before it (refused). The model decides which.
TOutcome AssetRemoval(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TModel& m = shop.Model();
    // Mostly an asset that may lose a piece: available, of two pieces or more, on a day of its
    // schedule after any removal stored against it.
    std::vector<int32_t> removable;
    for (const auto& [id, held] : m.assets)
        if (held.status == 0 && held.qty >= Currency(2) && !held.rows.empty() && held.lastRemoval <= held.rows.back().date)
            removable.push_back(id);
    const bool steered = !removable.empty() && d.Chance(60);
    const int32_t asset = steered ? d.Of(removable) : AssetFor(shop, d, "removes", out);
    if (!asset) return out;
    const auto known = m.assets.find(asset);
    auto& f = OnNewRow<TAssetRemove>(a, ShowAssetRemove, out);
    std::string qty = d.Of(std::vector<std::string>{"1", "1", "0.5", "2", "-1", "40"});
    // Within the schedule's periods as well as before its first.
    std::string date =
        d.Chance(25) ? DrawnDate(shop, a, d) : d.Of(std::vector<std::string>{"20260101", "20261231", "20270630"});
    if (steered) {
        std::vector<int32_t> days;
        for (const TAssetRowModel& r : known->second.rows)
            if (r.date >= known->second.lastRemoval) days.push_back(r.date);
        qty = "1";
        date = std::to_string(d.Of(days));
    } else if (known != m.assets.end() && d.Chance(40)) {
        const TAssetModel& held = known->second;
        qty = (d.Chance(50) ? held.qty - Currency(1) : held.qty).ToString();
        if (!held.rows.empty() && d.Chance(50)) {
            const int32_t first = held.rows.front().date;
            date = std::to_string(d.Chance(50) ? first : AddDays(first, -1));
        }
    }
    const bool confirm = d.Chance(80);
    Type(ui, f.xAsset_id, std::to_string(asset));
    Type(ui, f.xRemoved_Qty, qty);
    Type(ui, f.xTrans_Date, date);
    TakeMessages(ui, out);
    const Currency removed = f.DataSet().FieldByName("Removed_Qty").AsCurrency();
    const int32_t day = int32_t(f.DataSet().FieldByName("Trans_Date").AsLargeInt());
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
    if (known != m.assets.end()) {
        TAssetModel& held = known->second;
        JudgeAnswer(m, "the " + out.text, out.accepted, RemovalRefusal(held, removed, day), out);
        if (out.accepted && confirm) {
            Remove(held, removed, day);
            held.lastConfirmedRemoval = std::max(held.lastConfirmedRemoval, day);
        }
        if (out.accepted && !confirm) held.lastRemoval = std::max(held.lastRemoval, day);
    }
    Close(ui, f, out);
    return out;
}

namespace {

int32_t LastMoved(const TAssetModel& held);

// An asset the model holds sellable (available, or sold and its sale to be corrected) and a
// day on or after the last day it moved, drawn; 0 while there is none.
std::pair<int32_t, int32_t> SellableOn(TShop& shop, TDraw& d) {
    std::vector<int32_t> sellable;
    for (const auto& [id, held] : shop.Model().assets)
        if (held.status == 0 || held.status == 2) sellable.push_back(id);
    if (sellable.empty()) return {0, 0};
    const int32_t asset = d.Of(sellable);
    const int32_t last = LastMoved(shop.Model().assets.at(asset));
    std::vector<int32_t> later;
    for (int32_t day : DrawnDates())
        if (day >= last) later.push_back(day);
    return {asset, later.empty() ? last : d.Of(later)};
}

}  // namespace

// An asset sold (or its sale corrected) to a buyer on a date, at an awkward price. Mostly
// one the model holds sellable, dated on or after its last check-in or removal; now and then
// any asset on any day, which a check-out or a later move makes the screen refuse.
TOutcome AssetSale(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const auto [steered, steeredDay] = d.Chance(75) ? SellableOn(shop, d) : std::pair<int32_t, int32_t>{0, 0};
    const int32_t asset = steered ? steered : AssetFor(shop, d, "sells", out);
    if (!asset) return out;
    auto& f = Shown<TAssetsell>(a, ShowAssetsell);
    TakeMessages(ui, out);
    ui.Run([&] { f.GoToAsset(asset); });
    TakeMessages(ui, out);
    const std::string date = steered ? TypedDate(shop, a, d, steeredDay) : DrawnDate(shop, a, d);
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
    if (out.accepted) FollowState(shop.Model(), asset, 2);
    Close(ui, f, out);
    return out;
}


namespace {

// The last day the asset moved by the model's own list: a check-out or check-in of it, or a
// confirmed removal of some of its pieces.
int32_t LastMoved(const TAssetModel& held) {
    int32_t last = held.lastConfirmedRemoval;
    for (const auto& [wentOut, back] : held.custody) last = std::max({last, wentOut, back});
    return last;
}

enum class TAssetMove { CheckOut, CheckIn, Sale };

// Why the move dated that day must be refused by what the asset went through before, or
// nothing: one employee holds it at a time, and no check-out may begin before another has
// ended (a hand-over on the day of a check-in is fine); a check-in comes on or after its
// check-out; a sale ends the asset's life, so nothing it went through may come after it, and
// nothing may move it once sold or scrapped.
std::optional<std::string> MoveRefusal(const TAssetModel& held, TAssetMove move, int32_t day) {
    switch (move) {
        case TAssetMove::CheckOut:
            if (held.status != 0) return "the asset is not available";
            for (const auto& [wentOut, back] : held.custody)
                if (back == 0 || back > day) return "another check-out of it ends after that day";
            return std::nullopt;
        case TAssetMove::CheckIn:
            for (const auto& [wentOut, back] : held.custody)
                if (back == 0 && day < wentOut) return "it went out after that day";
            return std::nullopt;
        case TAssetMove::Sale:
            if (held.status != 0 && held.status != 2) return "the asset is checked out or scrapped";
            if (day < LastMoved(held)) return "it moved after that day";
            return std::nullopt;
    }
    return std::nullopt;
}

// The asset checked out to an employee on the check-out screen; whether a row was made.
bool CheckOutOn(TShop& shop, TActor& a, TDraw& d, int32_t asset, const std::string& date, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    auto& f = OnNewRow<TAssetcheckout>(a, ShowAssetcheckout, out);
    Type(ui, f.xAsset_id, std::to_string(asset));
    Type(ui, f.xEmp_id, d.Of(std::vector<std::string>{"7", "8"}));
    Type(ui, f.xDate_out, date);
    const int64_t before = Count(shop.Db(), "Trans_3");
    const bool taken = SaveRow(ui, f, out) && Count(shop.Db(), "Trans_3") > before;
    Close(ui, f, out);
    return taken;
}

// The asset's open check-out completed on the check-in screen; whether its day was stored.
bool CheckInOn(TShop& shop, TActor& a, int32_t asset, const std::string& date, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    const int32_t number =
        shop.Db().Scalar("Select Coalesce(Max(Trans_id), 0) From Trans_3 Where Asset_id = ? And Coalesce(Date_in, 0) = 0",
                         {asset}).AsInt();
    auto& f = Shown<TAssetcheckin>(a, ShowAssetcheckin);
    TakeMessages(ui, out);
    bool taken = false;
    if (number && OnRow(ui, f, "Trans_id", number)) {
        Type(ui, f.xDate_in, date);
        taken = SaveRow(ui, f, out, "check in") &&
                shop.Db().Scalar("Select Coalesce(Date_in, 0) From Trans_3 Where Trans_id = ?", {number}).AsInt() != 0;
    } else {
        out.text += " (its check-out not listed)";
    }
    Close(ui, f, out);
    return taken;
}

// The asset sold on the sale screen to a buyer; whether the screen kept the sale.
bool SellOn(TActor& a, TDraw& d, int32_t asset, const std::string& date, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    auto& f = Shown<TAssetsell>(a, ShowAssetsell);
    TakeMessages(ui, out);
    ui.Run([&] { f.GoToAsset(asset); });
    TakeMessages(ui, out);
    bool taken = false;
    if (f.DataSet().FieldByName("Asset_id").AsInteger() == asset) {
        Type(ui, f.xSell_date, date);
        Type(ui, f.xInvoice_2, std::to_string(1 + d.Below(90)));
        ChooseIndex(ui, f.cmbCust_id, 1 + d.Below(2));
        Type(ui, f.xPrice, d.Of(std::vector<std::string>{"450.25", "3.3333"}));
        taken = SaveRow(ui, f, out);
    } else {
        out.text += " (not listed)";
    }
    Close(ui, f, out);
    return taken;
}

}  // namespace

// A move of an asset that already moved, dated back: on the day it last moved (taken where
// nothing else stands against it), the day before, or a drawn day before that. A check-in
// while it is out, else a check-out or a sale. The model decides from its own list of the
// asset's moves whether the screen must take the move or refuse it, and the check fails if
// the shop disagrees either way.
TOutcome BackDatedAssetMove(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    std::vector<int32_t> moved;
    for (const auto& [id, held] : m.assets)
        if (LastMoved(held) > 0) moved.push_back(id);
    if (moved.empty()) {
        out.text = "moves an asset back: none moved yet";
        return out;
    }
    const int32_t asset = d.Of(moved);
    TAssetModel& held = m.assets[asset];
    const int32_t last = LastMoved(held);
    std::vector<int32_t> earlier;
    for (int32_t day : DrawnDates())
        if (day < AddDays(last, -1)) earlier.push_back(day);
    // Half the moves on the day it last moved, which nothing stands against but its state;
    // the rest on the day before or earlier still, which it must refuse where it moved since.
    const int edge = d.Below(4);
    const int32_t day = edge <= 1 ? last : edge == 2 || earlier.empty() ? AddDays(last, -1) : d.Of(earlier);
    const TAssetMove move = held.status == 1 && d.Chance(70) ? TAssetMove::CheckIn
                            : d.Chance(50)                    ? TAssetMove::CheckOut
                                                              : TAssetMove::Sale;
    const std::string date = TypedDate(shop, a, d, day);
    static const char* const names[] = {"checks out", "checks in", "sells"};
    out.text = std::string(names[int(move)]) + " asset " + std::to_string(asset) + " on " + date +
               ", it last moved on " + std::to_string(last);
    const std::optional<std::string> refuse = MoveRefusal(held, move, day);
    switch (move) {
        case TAssetMove::CheckOut:
            out.accepted = CheckOutOn(shop, a, d, asset, date, out);
            if (out.accepted) held.custody.emplace_back(day, 0), held.status = 1;
            break;
        case TAssetMove::CheckIn:
            out.accepted = CheckInOn(shop, a, asset, date, out);
            if (out.accepted) {
                for (auto& [wentOut, back] : held.custody)
                    if (back == 0) back = day;
                held.status = 0;
            }
            break;
        case TAssetMove::Sale:
            out.accepted = SellOn(a, d, asset, date, out);
            if (out.accepted) held.status = 2;
            break;
    }
    if (!out.accepted) out.text += " refused";
    JudgeAnswer(m, "the back-dated move (" + out.text + ")", out.accepted, refuse, out);
    return out;
}

}  // namespace tallyra::simulation
