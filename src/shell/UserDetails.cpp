/*
 * Edits one account: its name, password, contact data, expiry, feature flags and four rights for
 * each screen. LoadUser fills the widgets and Rights, which is the working copy: toggles change it
 * and FillRightsGrid redraws the grid from it, so a changed right reaches the database only
 * through Save. A UserId of 0 marks a new account. Save gathers everything into one TUserAccount,
 * and its outcome decides whether the dialog closes or shows a refusal.
 */
#include "shell/UserDetails.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UniFormCalendar.h"
#include "lib/DateTextFormat.h"
#include "shell/AccountSave.h"
#include "shell/MainModule.h"

namespace tallyra {
namespace {

const TRegistrar registration([] { RegisterScreen(kUserDetailsKey, "User_Details", "بيانات مستخدم"); });

// Column 0 holds the screen name, so a right's action index is its column minus this: column 3
// gives action 2, Edit.
constexpr int kFirstRightColumn = 1;  // the grid column of Operate
// The order must match the cases of RightRef, since LoadUser uses one index for both.
const char* const kActionNames[] = {"Open", "Add", "Edit", "Delete"};

// Returns a reference so callers can assign through it. An index other than 0 to 2 lands on
// CanDel, so callers must keep the action within 0 to 3.
bool& RightRef(TzSecUsersFormPreviliges& r, int action) {
    switch (action) {
        case 0:
            return r.CanOperate;
        case 1:
            return r.CanAdd;
        case 2:
            return r.CanEdit;
        default:
            return r.CanDel;
    }
}

Variant Mark(bool on) { return Variant(std::string(on ? "✓" : "")); }

}  // namespace

// Builds the form top down, with y as the running row position: five edit rows of 28 from 46 put
// the expiry row at 186 and the group row at 214.
TUserDetails::TUserDetails(TUniMainModule& module) : ui::TUniForm(module, "UserDetails"), module_(module) {
    StaffGate(*this);
    SetClientSize(720, 450);
    btnSave.SetBounds(10, 8, 80, 28);
    btnCancel.SetBounds(100, 8, 80, 28);
    int y = 46;
    for (auto [label, edit] : {std::pair{&lblName, &edtName},
                               {&lblPass, &edtPass},
                               {&lblConfirm, &xpass},
                               {&lblPhone, &edtPhone},
                               {&lblEmail, &edtEmail}}) {
        label->SetBounds(10, y, 100, 22);
        edit->SetBounds(110, y, 130, 24);
        y += 28;
    }
    edtName.MaxLength = 50;
    edtPhone.MaxLength = 15;
    edtEmail.MaxLength = 128;
    edtPass.Password = true;
    xpass.Password = true;
    lblExpire.SetBounds(10, y, 100, 22);
    xUserExpires.SetBounds(110, y, 24, 22);
    edtExpireDate.SetBounds(136, y, 80, 24);
    edtExpireDate.ReadOnly = true;
    btnExpireDate.SetBounds(218, y, 24, 24);
    y += 28;
    lblGroup.SetBounds(10, y, 100, 22);
    xGroupName.SetBounds(110, y, 130, 22);
    pnlScreens.SetBounds(250, 46, 460, 396);
    G.SetBounds(0, 24, 460, 340);
    G.SetDataSource(&dsScrPerm);
    dsScrPerm.SetReadOnly(true);
    // The grid takes no typing; rights change through the double click and the space key below,
    // which both go to ToggleRight.
    G.ReadOnly = true;
    G.AddColumn("FormName", "Screen Name", 200);
    for (const char* f : {"CanOperate", "CanAdd", "CanEdit", "CanDelete"})
        G.AddColumn(f, f, 60).Alignment = ui::taCenter;
    int x = 0;
    for (ui::TUniCheckBox* all : {&cbOperateAll, &cbAddAll, &cbEditAll, &cbDeleteAll}) {
        all->SetBounds(x, 370, 110, 22);
        all->OnClick = [this, all] { cbAllClick(*all); };
        x += 115;
    }
    G.OnDblClick = [this] { ToggleRight(G.Row(), G.Col()); };
    G.OnKeyDown = [this](ui::TKeyEvent& k) {
        // Space is accepted as key code 32 or under either of two key names; other keys are left
        // unhandled for the grid.
        if (k.KeyCode != 32 && !k.Is(" ") && !k.Is("Space")) return;
        k.Handled = true;
        ToggleRight(G.Row(), G.Col());
    };
    xUserExpires.OnClick = [this] { ShowExpiry(); };
    for (ui::TUniButton* b : {&btnSave, &btnCancel, &btnExpireDate}) b->OnClick = [this, b] { Button_Click(*b); };
    Setup.Caption(*this, "بيانات مستخدم", "User  details")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "اهمال", "Cancel")
        .Caption(btnExpireDate, "...", "...")
        .Caption(lblName, "اسم المستخدم :", "User name:")
        .Caption(lblPass, "كلمة السر :", "Password :")
        .Caption(lblConfirm, "تأكيد :", "Confirm :")
        .Caption(lblPhone, "رقم التليفون :", "Phone :")
        .Caption(lblEmail, "الايميل :", "Email :")
        .Caption(lblExpire, "له مده :", "Account Expire :")
        .Caption(lblGroup, "المجموعة :", "Group :")
        .Caption(pnlScreens, "صلاحيات الشاشات", "Screens Permissions")
        .Column(G, 0, "اسم الشاشة", "Screen Name")
        .Column(G, 1, "تشغيل", "Operate")
        .Column(G, 2, "أضافة", "Add")
        .Column(G, 3, "تعديل", "Edit")
        .Column(G, 4, "حذف", "Delete")
        .Caption(cbOperateAll, "تشغيل الكل", "Operate All")
        .Caption(cbAddAll, "أضافة الكل", "Add All")
        .Caption(cbEditAll, "تعديل الكل", "Edit All")
        .Caption(cbDeleteAll, "حذف الكل", "Delete All")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
    CloseOnEscape(*this);
    // Set once, from the rights held when the form is built. The rights grid and Save check
    // CanEditPerm again at each action.
    Flags.SetReadOnly(!module.UserInfo.secUser.CanEditPerm);
}

// The features argument counts only for a new account; an existing one takes its flags from the
// stored row. The order matters at the end: ShowExpiry and FillRightsGrid draw from Expire_date
// and Rights, so both must be set first.
void TUserDetails::LoadUser(int32_t userId, int32_t groupId, int32_t features) {
    UserId = userId;
    GroupId = groupId;
    // The password boxes never receive the stored value: empty keeps it.
    edtPass.Text = "";
    xpass.Text = "";
    db::Connection& db = module_.Conn.Db();
    db::RecordSet group = db.Query("Select User_name From secUsers Where User_id = ?", {groupId});
    xGroupName.Caption = group.Empty() ? std::string() : group.Value(0, 0).AsString();
    if (userId == 0) {
        edtName.Text = edtPhone.Text = edtEmail.Text = "";
        xUserExpires.Checked = false;
        Expire_date = 0;
        Flags.SetFeatures(features);
        // A new user starts with the rights its creator holds.
        Rights.clear();
        for (const TScreen_List& s : Registries().Screens()) {
            TzSecUsersFormPreviliges r{s.Key, s.ScreenNameA, s.ScreenNameE};
            // Asks for each registered screen and action whether the current user holds it; a
            // creator without Delete on a screen gives the new account no Delete there unless it
            // is ticked.
            for (int a = 0; a < 4; ++a) RightRef(r, a) = HasPermissionFor(module_, s.Key, kActionNames[a]);
            Rights.push_back(r);
        }
        edtName.SetFocus();
    } else {
        db::RecordSet rs = db.Query(
            "Select User_name, Features, Expires, Expire_date, Phone, Email From secUsers Where User_id = ?", {userId});
        if (!rs.Empty()) {
            auto text = [&](const char* f) {
                // Null columns read as empty text here and as 0 in num, so a row with no phone or
                // expiry loads without a special case.
                return rs.Value(0, f).IsNothing() ? std::string() : rs.Value(0, f).AsString();
            };
            auto num = [&](const char* f) { return rs.Value(0, f).IsNothing() ? 0 : rs.Value(0, f).AsInt(); };
            edtName.Text = text("User_name");
            edtPhone.Text = text("Phone");
            edtEmail.Text = text("Email");
            xUserExpires.Checked = num("Expires") != 0;
            Expire_date = num("Expire_date");
            Flags.SetFeatures(num("Features"));
        }
        Rights = StoredRights(module_.Conn, userId);
    }
    // Keeps the account as it was stored at load, apart from the widgets being edited, and sends
    // it along with the save. A new account has no stored state, hence the null pointer.
    Shown = userId == 0 ? nullptr : std::make_shared<const TUserAccount>(StoredUserAccount(module_.Conn, userId));
    ShowExpiry();
    FillRightsGrid();
}

// A date of 0 means none is chosen. Unticking the box only disables the button; Expire_date is
// kept, so ticking it again brings back the same date.
void TUserDetails::ShowExpiry() {
    edtExpireDate.Text = Expire_date > 0 ? SessionDateText(Expire_date) : std::string();
    btnExpireDate.Enabled = xUserExpires.Checked();
}

// Rebuilds all rows in the order of Rights. ToggleRight relies on this, using the grid row as an
// index into the vector, so sorting or filtering only one side would change the wrong screen's
// right.
void TUserDetails::FillRightsGrid() {
    const int current = dsScrPerm.CurrentRow();
    dsScrPerm.Clear();
    for (const TzSecUsersFormPreviliges& r : Rights) {
        // A screen for which no name is found is listed under its key, so its rights can still be
        // seen and changed.
        const std::string name = ScreenName(r.ScreenKey);
        dsScrPerm.AppendRow({Variant(r.ScreenKey), Variant(name.empty() ? r.ScreenKey : name), Mark(r.CanOperate),
                             Mark(r.CanAdd), Mark(r.CanEdit), Mark(r.CanDel)});
    }
    // Clearing the rows loses the cursor, so it is put back to keep the user on the row just
    // toggled. The bound covers a reload that leaves fewer rows than before.
    if (current >= 0 && current < dsScrPerm.RecordCount()) dsScrPerm.SetCurrentRow(current);
}

// Ends the caller's action through the abort, so code after this call runs only for a user with
// CanEditPerm.
void TUserDetails::CheckCanEditPerm() {
    if (!module_.UserInfo.secUser.CanEditPerm)
        ShowErrorAbort(AccountRefusalText(TAccountRefusal::NoPermission, RTL()), this);
}

void TUserDetails::ToggleRight(int row, int col) {
    // Clicks outside the rows or on the name column do nothing, and give no message because this
    // test precedes the permission check.
    if (row < 0 || row >= int(Rights.size()) || col < kFirstRightColumn || col > kFirstRightColumn + 3) return;
    CheckCanEditPerm();
    bool& right = RightRef(Rights[size_t(row)], col - kFirstRightColumn);
    right = !right;
    FillRightsGrid();
}

void TUserDetails::cbAllClick(ui::TUniCheckBox& sender) {
    const int action = &sender == &cbOperateAll ? 0 : &sender == &cbAddAll ? 1 : &sender == &cbEditAll ? 2 : 3;
    if (!module_.UserInfo.secUser.CanEditPerm) {
        // The click has already flipped the box, so it is flipped back before the check aborts; in
        // the other order it would show a change that was not made.
        sender.Checked = !sender.Checked();
        CheckCanEditPerm();
    }
    // Each right is set to the box's state, not inverted, so a mixed column becomes uniform.
    for (TzSecUsersFormPreviliges& r : Rights) RightRef(r, action) = sender.Checked();
    FillRightsGrid();
}

void TUserDetails::Button_Click(ui::TUniButton& sender) {
    if (&sender == &btnCancel) {
        SetModalResult(ui::mrCancel);
        return;
    }
    if (&sender == &btnExpireDate) {
        if (!xUserExpires.Checked()) return;
        ShowCalendarDialog(
            [this](TTUniFormCalendar& f, ui::TModalResult r) {
                // Cancelling or returning no date keeps the earlier Expire_date.
                if (r != ui::mrOk || f.IntDate == 0) return;
                Expire_date = f.IntDate;
                ShowExpiry();
            },
            false, &edtExpireDate);
        return;
    }
    // Cancel and the date button have returned by now, so the rest is Save.
    CheckCanEditPerm();
    // The values are matched by position, so their order must follow the fields of TUserAccount.
    // The date goes along even when the box is unticked; the 0 beside it says that the account
    // does not expire.
    TUserAccount user{UserId,       GroupId,          edtName.Text(),  edtPass.Text(),
                      xpass.Text(), edtPhone.Text(),  edtEmail.Text(), xUserExpires.Checked() ? 1 : 0,
                      Expire_date,  Flags.Features(), Rights,          Shown};
    const TAccountOutcome r = SaveUserAccount(module_.Conn, module_, user);
    // The refusal cases need no break because ShowErrorAbort does not return. A refusal therefore
    // never reaches SetModalResult, and the dialog stays open with what was typed.
    switch (r.Refusal) {
        case TAccountRefusal::None:
            break;
        case TAccountRefusal::PasswordMismatch:
            ShowErrorAbort(Fx.GetItem(1), this);
        case TAccountRefusal::PasswordEmpty:
            ShowErrorAbort(Fx.GetItem(2), this);
        case TAccountRefusal::InvalidName:
            ShowErrorAbort(Fx.GetItem(3), this);
        case TAccountRefusal::NameTaken:
            ShowErrorAbort(Fx.GetItem(4), this);
        default:
            ShowErrorAbort(AccountRefusalMessage(r, RTL()), this);
    }
    // Takes over the id reported by the save, so a new account no longer counts as 0 in this form.
    UserId = r.User_id;
    edtPass.Text = "";
    xpass.Text = "";
    SetModalResult(ui::mrOk);
}

bool ShowUserDetails(int32_t userId, int32_t groupId, int32_t features, std::function<void()> onOk) {
    if (!HasPermission(kUserDetailsKey, "Open")) return false;
    TUserDetails& form = UniMainModule().Form<TUserDetails>();
    form.LoadUser(userId, groupId, features);
    // The callback owns onOk by move, so it remains valid after this function returns. It runs
    // only on mrOk, which Button_Click sets after a successful save, and an empty function is
    // allowed.
    form.ShowModal([onOk = std::move(onOk)](ui::TModalResult r) {
        if (r == ui::mrOk && onOk) onOk();
    });
    return false;
}

}  // namespace tallyra
