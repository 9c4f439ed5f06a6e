/*
 * Edits one group's name and management flags and passes them to SaveGroupAccount.
 * ShowGroupDetails checks the right to open, has LoadGroup fill the boxes, then shows the form
 * modally. Button_Click saves, and only a save without a refusal closes with mrOk, which runs the
 * caller's callback; a refusal leaves the form open.
 */
#include "shell/GroupDetails.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "shell/AccountSave.h"
#include "shell/MainModule.h"

namespace tallyra {
namespace {

const TRegistrar registration([] { RegisterScreen(kGroupDetailsKey, "Group_Details", "بيانات مجموعة"); });

}  // namespace

TGroupDetails::TGroupDetails(TUniMainModule& module) : ui::TUniForm(module, "GroupDetails"), module_(module) {
    StaffGate(*this);
    SetClientSize(260, 310);
    btnSave.SetBounds(10, 8, 80, 28);
    btnCancel.SetBounds(100, 8, 80, 28);
    edtName.SetBounds(10, 64, 240, 24);
    lblName.SetBounds(10, 42, 240, 20);
    edtName.MaxLength = 50;
    for (ui::TUniButton* b : {&btnSave, &btnCancel}) b->OnClick = [this, b] { Button_Click(*b); };
    Setup.Caption(*this, "بيانات مجموعة", "Group  details")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "اهمال", "Cancel")
        .Caption(lblName, "اسم المجموعة :", "Group name:")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
    CloseOnEscape(*this);
    // Without this right the flags can be seen but not changed; Button_Click tests the same right
    // again before saving.
    Flags.SetReadOnly(!module.UserInfo.secUser.CanEditPerm);
}

void TGroupDetails::LoadGroup(int32_t groupId) {
    GroupId = groupId;
    // Cleared before the query, so an id that finds no row cannot leave the previous group's
    // snapshot behind.
    Shown = nullptr;
    if (groupId == 0) {
        edtName.Text = "";
        Flags.SetFeatures(NewGroupFeatures(module_));
        edtName.SetFocus();
        return;
    }
    // Parent_id = 0 limits the lookup to groups; a user's id finds nothing.
    db::RecordSet rs = module_.Conn.Db().Query(
        "Select User_name, Features From secUsers Where User_id = ? And Parent_id = 0", {groupId});
    if (rs.Empty()) return;
    edtName.Text = rs.Value(0, "User_name").AsString();
    Flags.SetFeatures(rs.Value(0, "Features").AsInt());
    // A constant copy of the row as read, apart from the boxes being edited. The save receives
    // both.
    Shown = std::make_shared<const TGroupAccount>(
        TGroupAccount{groupId, rs.Value(0, "User_name").AsString(), rs.Value(0, "Features").AsInt()});
}

void TGroupDetails::Button_Click(ui::TUniButton& sender) {
    if (&sender == &btnCancel) {
        SetModalResult(ui::mrCancel);
        return;
    }
    if (!module_.UserInfo.secUser.CanEditPerm)
        ShowErrorAbort(AccountRefusalText(TAccountRefusal::NoPermission, RTL()), this);
    // The Edit right is asked only for a stored group; a new one, with GroupId 0, needs just the
    // flag tested above.
    if (GroupId != 0 && !HasPermission(kGroupDetailsKey, "Edit"))
        ShowErrorAbort(
            SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"), this);
    const TAccountOutcome r =
        SaveGroupAccount(module_.Conn, module_, {GroupId, edtName.Text(), Flags.Features(), Shown});
    // The refusal cases have no break because ShowErrorAbort leaves by an exception; if it
    // returned, InvalidName would run on into NameTaken.
    switch (r.Refusal) {
        case TAccountRefusal::None:
            break;
        case TAccountRefusal::InvalidName:
            ShowErrorAbort(Fx.GetItem(2), this);
        case TAccountRefusal::NameTaken:
            ShowErrorAbort(Fx.GetItem(1), this);
        default:
            ShowErrorAbort(AccountRefusalMessage(r, RTL()), this);
    }
    GroupId = r.User_id;
    SetModalResult(ui::mrOk);
}

bool ShowGroupDetails(int32_t groupId, std::function<void()> onOk) {
    if (!HasPermission(kGroupDetailsKey, "Open")) return false;
    TGroupDetails& form = UniMainModule().Form<TGroupDetails>();
    form.LoadGroup(groupId);
    // The result arrives in a callback, so a caller learns of a save through onOk and not from the
    // return value.
    form.ShowModal([onOk = std::move(onOk)](ui::TModalResult r) {
        if (r == ui::mrOk && onOk) onOk();
    });
    return false;
}

}  // namespace tallyra
