// The firm's settings that change the figures, saved by a manager on the general settings
// screen as the shop's day goes on: the sales tax (none, or a whole percent) and whether the
// purchases move the cash box. The model keeps its own copy of both, and every operation
// after the save figures with it.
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
    if (box != m.purchasesInCashBox) shop.ConfirmReportsAgain();
    m.purchasesInCashBox = box;
    return out;
}

}  // namespace tallyra::simulation
