// A visitor of the web shop registers as a customer, choosing a store or none. The model
// keeps the names and logins registered so far and how many registrations the shop has
// kept from the visitors' address, so it knows which registration the rules refuse (a name
// or a login already taken, an e-mail that is no single address, a password not repeated,
// more than five from one address within the hour) and what a kept one must write: one
// new customer of that name and store, owing nothing, not yet active.
#include "common/Registries.h"
#include "simulation/ShopWorld.h"
#include "webshop/Cust_REg_Edit.h"

namespace tallyra::simulation {

namespace {

// How many registrations one address may make within the hour.
constexpr int kRegistrationsPerAddress = 5;

}  // namespace

TOutcome WebRegistration(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& model = shop.Model();
    const std::string number = std::to_string(d.Below(12));
    const std::string name = "Visitor " + number, login = "visitor" + number;
    const int store = d.Below(4);  // 0: no store chosen
    const bool badMail = d.Chance(10), mismatch = d.Chance(10);
    out.text = "a visitor registers as " + name + (store ? " of store " + std::to_string(store) : " without a store") +
               (badMail ? ", two e-mail addresses" : "") + (mismatch ? ", the password not repeated" : "") + ":";
    const bool taken = model.registered.count(name) > 0;
    const bool refused = taken || badMail || mismatch || model.registrationsKept >= kRegistrationsPerAddress;

    testing::TScreenSession visitor(*shop.Actor(0).session, false);
    ui::TUiTester& ui = visitor.Ui();
    ui.Run([] { CallRegisteredProc("CusTReguniEdit"); });
    TakeMessages(ui, out);
    TCustREgEdit& f = visitor.Module().Form<TCustREgEdit>();
    Type(ui, f.xCust_name, name);
    Type(ui, f.xPhone_1, "050-1234567");
    Type(ui, f.xEMail, badMail ? "a@example.com,b@example.com" : login + "@example.com");
    if (store) {
        ui.SetItemIndex(f.xStoreN, store - 1);
        ui.Change(f.xStoreN);
    }
    Type(ui, f.xUser_name, login);
    Type(ui, f.xUser_pass, "Pass-1");
    Type(ui, f.xConfirm, mismatch ? "Pass-2" : "Pass-1");
    db::Connection& db = shop.Db();
    const int64_t before = Count(db, "Customers");
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    const bool kept = Count(db, "Customers") > before;
    out.accepted = kept;
    out.text += kept ? " registered" : " refused";
    if (StillShown(ui, f)) CloseIfShown(ui, f, out.messages);
    if (kept && refused) model.shownWrong.push_back(out.text + ", which the shop's rules refuse");
    if (!kept && !refused) model.soundRefused.push_back(out.text);
    if (!kept) return out;
    model.registered.insert(name);
    ++model.registrationsKept;
    const db::RecordSet row = db.Query(
        "Select Coalesce(Favourite_Store_id, 0), Debits - Credits, Is_active From Customers Where Cust_name = ?",
        {name});
    if (row.RowCount() != 1 || row.Value(0, 0).AsInt() != store ||
        (!row.Value(0, 1).IsNothing() && row.Value(0, 1).AsCurrency() != Currency()) || row.Value(0, 2).AsBool())
        model.shownWrong.push_back(out.text + ": the customer row is not one of store " + std::to_string(store) +
                                   ", owing nothing, waiting for its activation");
    return out;
}

}  // namespace tallyra::simulation
