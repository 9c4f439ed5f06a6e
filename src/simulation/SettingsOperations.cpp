// The firm's settings that change the figures, saved by a manager on the general settings
// screen as the shop's day goes on: the sales tax (none, or a whole percent), whether the
// purchases move the cash box, the rounding of documents' totals (none, to whole units, up
// to the next half) and whether batches and expiry dates are kept. The model keeps its own
// copy of each, and every operation after the save figures with it.
#include <memory>
#include <string>
#include <vector>

#include "shell/GeneralOptions.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

using ui::TUiTester;

namespace {

// The purchases' hold on the cash box may change only while no purchase invoice (cash or
// postponed) was ever saved, deleted or not: the box's months rest on the rule they were
// saved under.
bool PurchasesEverSaved(db::Connection& db) {
    return !db.Query("Select 1 From Trans_a Where Trans_type In (5, 10) Limit 1").Empty();
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

const char* RoundingName(int rounding) {
    return rounding == 1 ? "to whole units" : rounding == 2 ? "up to the next half" : "none";
}

// The batches and expiry dates may be switched on or off only while no document line (of
// a store's documents or a till's) ever carried one.
bool DatedLinesEverSaved(db::Connection& db) {
    return !db.Query("Select 1 From Trans_b Where Exp_date > 0 Or Batch_id > 0 Limit 1").Empty() ||
           !db.Query("Select 1 From Trans_pos_b Where Exp_date > 0 Or Batch_id > 0 Limit 1").Empty();
}

// The rounding as the screen shows it: the rounding box and which of its two ways.
int ShownRounding(const TGeneralOptions& f) {
    if (!f.cbUseApproximateTotal.Checked()) return 0;
    return f.TotalApproxmation.Checked() ? 1 : f.ApproxHalf.Checked() ? 2 : 0;
}

}  // namespace

TOutcome FirmSettingsChange(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    // The manager works in a session of his own: the clerks' sessions meet the saved settings
    // as any other session does, by the settings' stored version.
    const std::unique_ptr<testing::TScreenSession> manager = OtherUser(a);
    TUiTester& ui = manager->Ui();
    const std::string tax = d.Of(std::vector<std::string>{"0", "5", "10", "15", "16"});
    const bool flipBox = d.Chance(50);
    const int rounding = d.Below(3);
    const bool flipExpiry = d.Chance(30);
    auto& f = manager->Open<TGeneralOptions>();
    TakeMessages(ui, out);
    ui.ChooseTab(f.Pages, f.pgGeneral);
    out.text = "saves the firm's settings: tax " + tax + "%";
    // The screen opens on the settings as the model says the shop holds them.
    const auto shownTax = Currency::Parse(f.txtSalesTax.Text());
    if (!shownTax || *shownTax != m.webTax)
        m.shownWrong.push_back("the settings screen shows a tax of " + f.txtSalesTax.Text() + "%, the shop's is " +
                               m.webTax.ToString() + "%");
    if (f.cbPurchaseAffectCashBox.Checked() != m.purchasesInCashBox)
        m.shownWrong.push_back("the settings screen shows purchases moving the cash box " +
                               OnOff(f.cbPurchaseAffectCashBox.Checked()) + ", the shop has it " +
                               OnOff(m.purchasesInCashBox));
    if (ShownRounding(f) != m.totalsRounding)
        m.shownWrong.push_back(std::string("the settings screen shows totals rounded ") + RoundingName(ShownRounding(f)) +
                               ", the shop rounds them " + RoundingName(m.totalsRounding));
    if (f.UseExpireDate.Checked() != m.expiryTracked)
        m.shownWrong.push_back("the settings screen shows batches and expiry dates " +
                               OnOff(f.UseExpireDate.Checked()) + ", the shop has them " + OnOff(m.expiryTracked));
    const bool datedLocked = DatedLinesEverSaved(db);
    if (f.UseExpireDate.Enabled() == datedLocked)
        (datedLocked ? m.rulesBroken : m.soundRefused)
            .push_back(std::string("the batches and expiry dates ") +
                       (datedLocked ? "may be switched after a line carried one" : "are locked before any line carried one"));
    const bool locked = PurchasesEverSaved(db);
    const bool mayFlip = f.cbPurchaseAffectCashBox.Enabled();
    if (mayFlip == locked)
        (locked ? m.rulesBroken : m.soundRefused)
            .push_back(std::string("the purchases' hold on the cash box ") +
                       (locked ? "may change after purchases were saved" : "is locked before any purchase"));
    ui.SetText(f.txtSalesTax, tax);
    // The shop sells to its cash customer and buys from its general vendor (the seeded rows 0):
    // the manager keeps both in use, else the save switches those rows off.
    ui.SetChecked(f.cbUseCashCustomer, true);
    ui.SetChecked(f.cbUseGeneralVendor, true);
    bool box = m.purchasesInCashBox;
    if (flipBox && mayFlip) {
        box = !box;
        ui.SetChecked(f.cbPurchaseAffectCashBox, box);
    }
    out.text += ", purchases move the cash box " + OnOff(box) + (box != m.purchasesInCashBox ? " from now" : "");
    // Each box ticked as the browser commits it: the rounding box opens its two ways.
    const auto tick = [&](ui::TUniCheckBox& box, bool on) {
        ui.SetChecked(box, on);
        ui.Change(box);
    };
    tick(f.cbUseApproximateTotal, rounding != 0);
    if (rounding == 1) tick(f.TotalApproxmation, true);
    if (rounding == 2) tick(f.ApproxHalf, true);
    out.text += std::string(", totals rounded ") + RoundingName(rounding);
    bool dated = m.expiryTracked;
    if (flipExpiry && f.UseExpireDate.Enabled()) {
        dated = !dated;
        ui.SetChecked(f.UseExpireDate, dated);
    }
    out.text += ", batches and expiry dates " + OnOff(dated);
    ui.Click(f.btnOk);
    TakeMessages(ui, out);
    out.accepted = !StillShown(ui, f);
    if (!out.accepted) {
        // Nothing typed here is beyond what the screen takes.
        m.soundRefused.push_back(out.text + ": refused");
        CloseIfShown(ui, f, out.messages);
        return out;
    }
    m.webTax = *Currency::Parse(tax);
    // What was saved before the rounding changes is figured under the rounding it was saved with.
    if (rounding != m.totalsRounding) NoteRoundedTotals(shop, true);
    m.totalsRounding = rounding;
    m.expiryTracked = dated;
    if (box != m.purchasesInCashBox) shop.ConfirmReportsAgain();
    m.purchasesInCashBox = box;
    return out;
}

}  // namespace tallyra::simulation
