/*
 * Turns the packed management flags of a group or user into check boxes and back, and gives the
 * account forms their Escape key and the wording of a refused save. SetFeatures and Features both
 * pass through TzSecUserInfo and the shared decode and encode functions, so no bit position
 * appears here. The boxes themselves hold the state between the two calls.
 */
#include "shell/UserFlagBoxes.h"

#include "common/AppLog.h"
#include "common/UserRights.h"
#include "platform/rtl/BiTextError.h"

namespace tallyra {

TUserFlagBoxes::TUserFlagBoxes(ui::TUniControl& parent, std::string panelName, int left, int top, TFormSetup& setup,
                               std::string captionA, std::string captionE)
    : Panel(parent, std::move(panelName)) {
    Panel.SetBounds(left, top, 230, 180);
    Title.SetBounds(10, 2, 210, 20);
    setup.Caption(Title, std::move(captionA), std::move(captionE))
        .Caption(GGAdd, "اضافة / تعديل  مجموعة", "Add/edit group")
        .Caption(GGDelete, "حذف مجموعة", "Delete group")
        .Caption(GAddUser, "اضافة / تعديل مستخدم", "Add/edit user")
        .Caption(GDeleteUser, "حذف مستخدم", "Delete user")
        .Caption(GEditPerm, "تعديل الصلاحيات", "Edit permissions")
        .Caption(GViewUserLog, "رؤية سجل مستخدم", "View user log");
    // The sixth box starts at 24 + 5 * 25 = 149 and ends at 171, inside the panel's height of 180.
    // A seventh would need a taller panel.
    int y = 24;
    for (ui::TUniCheckBox* box : {&GGAdd, &GGDelete, &GAddUser, &GDeleteUser, &GEditPerm, &GViewUserLog}) {
        box->SetBounds(10, y, 210, 22);
        y += 25;
    }
}

void TUserFlagBoxes::SetFeatures(int32_t features) {
    TzSecUserInfo user;
    DecodeUserFeatures(features, user);
    GGAdd.Checked = user.secUser.CanAddGroup;
    GGDelete.Checked = user.secUser.CanDelGroup;
    GAddUser.Checked = user.secUser.CanAddUser;
    GDeleteUser.Checked = user.secUser.CanDelUser;
    GEditPerm.Checked = user.secUser.CanEditPerm;
    GViewUserLog.Checked = user.secUser.CanViewUserLog;
}

int32_t TUserFlagBoxes::Features() const {
    TzSecUserInfo user;
    // Filled by position, so the boxes must stand in the order in which secUser declares its
    // members; a swap would compile and save the wrong flags.
    user.secUser = {GGAdd.Checked(),       GGDelete.Checked(),  GAddUser.Checked(),
                    GDeleteUser.Checked(), GEditPerm.Checked(), GViewUserLog.Checked()};
    return EncodeUserFeatures(user);
}

void TUserFlagBoxes::SetReadOnly(bool readOnly) {
    for (ui::TUniCheckBox* box : {&GGAdd, &GGDelete, &GAddUser, &GDeleteUser, &GEditPerm, &GViewUserLog})
        box->ReadOnly = readOnly;
}

void CloseOnEscape(ui::TUniForm& form) {
    form.KeyPreview = true;
    // The form is captured by reference, which holds because the handler is stored in that same
    // form.
    form.OnKeyDown = [&form](ui::TKeyEvent& key) {
        if (key.Is("Escape") && !key.Shift && !key.Ctrl && !key.Alt) {
            key.Handled = true;
            form.Close();
        }
    };
}

std::string AccountRefusalMessage(const TAccountOutcome& outcome, bool arabic) {
    if (outcome.Refusal == TAccountRefusal::Database) {
        WriteAppLogQuietly("AccountSave: " + outcome.Message);
        return FailureText().Text(arabic);
    }
    return AccountRefusalText(outcome.Refusal, arabic);
}

}  // namespace tallyra
