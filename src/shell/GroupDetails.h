#pragma once
// The group editor: the group's name and its six management flags, saved with the flags
// copied to its users in one unit. Opened modally by the groups and users manager.
#include <functional>
#include <memory>

#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"
#include "shell/AccountSave.h"
#include "shell/UserFlagBoxes.h"

namespace tallyra {

class TUniMainModule;

inline constexpr const char* kGroupDetailsKey = "Group_Details";

class TGroupDetails : public ui::TUniForm {
public:
    explicit TGroupDetails(TUniMainModule& module);

    // Group 0: a new group, starting with the flags of its creator.
    void LoadGroup(int32_t groupId);
    void Button_Click(ui::TUniButton& sender);

    int32_t GroupId = 0;
    std::shared_ptr<const TGroupAccount> Shown;  // the stored group as loaded; none for a new group
    ui::TUniButton btnSave{*this, "btnSave"};
    ui::TUniButton btnCancel{*this, "btnCancel"};
    ui::TUniLabel lblName{*this, "lblName"};
    ui::TUniEdit edtName{*this, "edtName"};
    TFormSetup Setup{*this};
    TUserFlagBoxes Flags{*this, "pnlAdmin", 10, 96, Setup, "ادارة", "Administration"};
    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "اسم المجموعة موجود مسبقا", "Group name already Exist"},
                         {2, "اسم المجموعة غير صحيح", "Invalid group name"},
                     }};

private:
    TUniMainModule& module_;
};

// With the "Open" right on "Group_Details" shows the editor modally; OnOk runs after a save.
bool ShowGroupDetails(int32_t groupId, std::function<void()> onOk = {});

}  // namespace tallyra
