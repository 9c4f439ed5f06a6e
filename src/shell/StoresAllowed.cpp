/*
 * Lists the accounts and, for the one under the cursor, splits the stores into those still to be
 * allowed and those already allowed. LoadUsers fills db1; the AfterScroll hook then reloads db2
 * and db3 as the cursor moves, so both lists follow the account row. The buttons act on the
 * datasets' current rows instead of a separate selection, and hand the change to the account
 * service.
 */
#include "shell/StoresAllowed.h"

#include <limits>

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "platform/rtl/Abort.h"
#include "shell/AccountSave.h"
#include "shell/MainModule.h"
#include "shell/SessionSqlMain.h"
#include "shell/UserFlagBoxes.h"

namespace tallyra {
namespace {

const TRegistrar registration([] {
    RegisterScreen(kStoresAllowedKey, "Stores Allowed for users", "المخازن المتاحية للمستخدمين");
});

}  // namespace

// Only layout and wiring happen here; the lists stay unfilled until LoadUsers runs. The store
// columns bind to one of two name fields, picked once from the session's text direction.
TStoresAllowed::TStoresAllowed(TUniMainModule& module)
    : ui::TUniForm(module, "StoresAllowed"), db1(&module.Conn), db2(&module.Conn), db3(&module.Conn), module_(module) {
    StaffGate(*this);
    SetClientSize(720, 420);
    xUserName.SetBounds(10, 8, 300, 22);
    G1.SetBounds(10, 36, 220, 330);
    G2.SetBounds(240, 36, 220, 330);
    G3.SetBounds(490, 36, 220, 330);
    for (ui::TUniDBGrid* g : {&G1, &G2, &G3}) g->ReadOnly = true;
    G1.SetDataSource(&ds1);
    G1.AddColumn("User_Name", "User name", 190);
    G2.SetDataSource(&ds2);
    G2.AddColumn(module.RTL() ? "Store_name" : "Store_nameE", "Stores", 190);
    G3.SetDataSource(&ds3);
    G3.AddColumn(module.RTL() ? "Store_name" : "Store_nameE", "Allowed Stores", 190);
    btnAdd.SetBounds(240, 376, 80, 28);
    btnDel.SetBounds(330, 376, 80, 28);
    btnClear.SetBounds(420, 376, 80, 28);
    btnClose.SetBounds(630, 376, 80, 28);
    // The pointer b is captured by value, since the loop variable is gone when a click arrives.
    // Button_Click compares that address to tell the buttons apart.
    for (ui::TUniButton* b : {&btnAdd, &btnDel, &btnClear}) b->OnClick = [this, b] { Button_Click(*b); };
    btnClose.OnClick = [this] { Close(); };
    db1.AfterScroll = [this](Tx60ADODataSet&) { LoadStores(); };
    Setup.Caption(*this, "المخازن المتاحة للمستخدمين", "Stores Allowed for users")
        .Column(G1, 0, "اسم المستخدم", "User name")
        .Column(G2, 0, "المخازن", "Stores")
        .Column(G3, 0, "المخازن المتاحة", "Allowed Stores")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDel, "حذف", "Del")
        .Caption(btnClear, "إلغاء", "Clear")
        .Caption(btnClose, "اغلاق", "Close")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
}

void TStoresAllowed::LoadUsers() {
    try {
        OpenQueryMain(db1, "Select * From secUsers Where User_id > 0 Order By User_id", {}, true);
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
    }
    // Also runs after a failed query, so that the caption, lists and buttons match whatever db1
    // now holds.
    LoadStores();
}

// The account is compared as a whole number, so that an account beyond the 16-bit column
// lists no allowed store instead of failing on the server.
void TStoresAllowed::LoadStores() {
    // Without a current account the queries run for 0, a number the user query leaves out.
    const Variant account = db1.Active() && !db1.IsEmpty() ? db1.FieldByName("User_id").Value() : Variant(0);
    xUserName.Caption = db1.Active() && !db1.IsEmpty() ? db1.FieldByName("User_name").AsString() : std::string();
    // The left join keeps a Stores_user row whose store is no longer in Stores, so it still
    // appears in the list, without a name.
    OpenQueryMain(db3,
                  "Select Stores_user.*, Stores.Store_name, Stores.Store_nameE From Stores_user Left Join Stores On "
                  "Stores_user.Store_id = Stores.Store_id Where Stores_user.User_id = Cast(? As Integer) Order By "
                  "Stores_user.Store_id",
                  {account}, true);
    // The complement of the list above: with stores 1, 2 and 3, and 1 and 2 allowed, only 3 is
    // left here.
    OpenQueryMain(db2,
                  "Select * From Stores Where Not Exists (Select * From Stores_user Where (Stores.Store_id = "
                  "Stores_user.Store_id) And (User_id = Cast(? As Integer))) Order By Store_id",
                  {account}, true);
    const bool anyAllowed = db3.Active() && !db3.IsEmpty();
    btnDel.Enabled = anyAllowed;
    btnClear.Enabled = anyAllowed;
    btnAdd.Enabled = db2.Active() && !db2.IsEmpty();
}

int32_t TStoresAllowed::ChosenAccount() {
    if (!db1.Active() || db1.IsEmpty()) Abort();
    // Read as 64 bits so the range test sees the full number; 65541 cut to 16 bits would be 5.
    const int64_t account = db1.FieldByName("User_id").AsLargeInt();
    // Stores_user keeps the account in a 16-bit column: a larger number is refused, not
    // wrapped onto another account.
    if (account < 1 || account > std::numeric_limits<int16_t>::max()) ShowErrorAbort(Fx.GetItem(2), this);
    return int32_t(account);
}

// The right is checked first, then the account, then the store row; a failed check ends the click
// before the service is called.
void TStoresAllowed::Button_Click(ui::TUniButton& sender) {
    TAccountOutcome outcome;
    if (&sender == &btnAdd) {
        CheckAddPermission(kStoresAllowedKey);
        const int32_t account = ChosenAccount();
        if (!db2.Active() || db2.IsEmpty()) return;
        outcome = AllowAccountStore(module_.Conn, module_, account, db2.FieldByName("Store_id").AsInteger());
    } else if (&sender == &btnDel) {
        CheckDeletePermission(kStoresAllowedKey);
        const int32_t account = ChosenAccount();
        if (!db3.Active() || db3.IsEmpty()) return;
        outcome = WithdrawAccountStores(module_.Conn, module_, account, db3.FieldByName("Store_id").AsInteger());
    } else if (&sender == &btnClear) {
        CheckDeletePermission(kStoresAllowedKey);
        // Store 0 asks for all of the account's stores, where Del passes a single id.
        outcome = WithdrawAccountStores(module_.Conn, module_, ChosenAccount(), 0);
    }
    // Reloading comes before the refusal is shown, because ShowErrorAbort leaves the method and
    // the lists would otherwise stay stale.
    LoadStores();
    if (outcome.Refusal != TAccountRefusal::None) ShowErrorAbort(AccountRefusalMessage(outcome, RTL()), this);
}

void ShowStoresAllowed() {
    if (!HasPermission(kStoresAllowedKey, "Open")) return;
    TStoresAllowed& form = UniMainModule().Form<TStoresAllowed>();
    form.LoadUsers();
    form.Show();
}

}  // namespace tallyra
