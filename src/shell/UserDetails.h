#pragma once
// The user editor: name, password with confirmation (never filled from the store), phone,
// e-mail, expiry, the six management flags and the rights on every registered screen.
// The account is saved in one unit; a refusal leaves the editor open.
#include <functional>
#include <memory>

#include "common/FormSetup.h"
#include "common/UserRights.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "shell/AccountSave.h"
#include "shell/UserFlagBoxes.h"

namespace tallyra {

class TUniMainModule;

inline constexpr const char* kUserDetailsKey = "User_Details";

class TUserDetails : public ui::TUniForm {
public:
    explicit TUserDetails(TUniMainModule& module);

    // User 0: a new user of the group, starting with the given flags and with the rights
    // its creator holds.
    void LoadUser(int32_t userId, int32_t groupId, int32_t features);
    // The grid from the working rights list.
    void FillRightsGrid();
    void Button_Click(ui::TUniButton& sender);
    // Switches one right of a grid row (grid column 1..4: operate, add, edit, delete).
    void ToggleRight(int row, int col);
    void cbAllClick(ui::TUniCheckBox& sender);

    int32_t UserId = 0, GroupId = 0;
    int32_t Expire_date = 0;
    TUserScreenPrivileges Rights;               // the working list, one entry per registered screen
    std::shared_ptr<const TUserAccount> Shown;  // the stored account as loaded; none for a new user

    ui::TUniButton btnSave{*this, "btnSave"};
    ui::TUniButton btnCancel{*this, "btnCancel"};
    ui::TUniLabel lblName{*this, "lblName"}, lblPass{*this, "lblPass"}, lblConfirm{*this, "lblConfirm"};
    ui::TUniLabel lblPhone{*this, "lblPhone"}, lblEmail{*this, "lblEmail"}, lblExpire{*this, "lblExpire"};
    ui::TUniLabel lblGroup{*this, "lblGroup"}, xGroupName{*this, "xGroupName"};
    ui::TUniEdit edtName{*this, "edtName"};
    ui::TUniEdit edtPass{*this, "edtPass"};
    ui::TUniEdit xpass{*this, "xpass"};
    ui::TUniEdit edtPhone{*this, "edtPhone"};
    ui::TUniEdit edtEmail{*this, "edtEmail"};
    ui::TUniCheckBox xUserExpires{*this, "xUserExpires"};
    ui::TUniEdit edtExpireDate{*this, "edtExpireDate"};
    ui::TUniButton btnExpireDate{*this, "btnExpireDate"};
    TFormSetup Setup{*this};
    TUserFlagBoxes Flags{*this, "pnlAdmin", 10, 250, Setup, "صلاحيات الادارة", "Administration Permissions"};
    ui::TUniPanel pnlScreens{*this, "pnlScreens"};
    ui::TMemoryDataSource dsScrPerm{{"Sec_name", "FormName", "CanOperate", "CanAdd", "CanEdit", "CanDelete"}};
    ui::TUniDBGrid G{pnlScreens, "G"};
    ui::TUniCheckBox cbOperateAll{pnlScreens, "cbOperateAll"}, cbAddAll{pnlScreens, "cbAddAll"};
    ui::TUniCheckBox cbEditAll{pnlScreens, "cbEditAll"}, cbDeleteAll{pnlScreens, "cbDeleteAll"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "يوجد اختلاف فى كلمة السر", "Password not the same"},
                         {2, "لا يوجد كلمة سر", "Password is empty"},
                         {3, "اسم المستخدم غير صحيح", "Invalid user name"},
                         {4, "اسم المستخدم موجود مسبقا", "User name already exist"},
                     }};

private:
    void ShowExpiry();
    void CheckCanEditPerm();
    TUniMainModule& module_;
};

// With the "Open" right on "User_Details" shows the editor modally; OnOk runs after a save.
bool ShowUserDetails(int32_t userId, int32_t groupId, int32_t features, std::function<void()> onOk = {});

}  // namespace tallyra
