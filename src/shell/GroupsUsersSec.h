#pragma once
// The groups and users manager: the two-level tree of groups and their users, with add,
// edit, delete and history, each guarded by the logged-in user's management flags. The
// editors open modally; the tree is refreshed after a save.
#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

inline constexpr const char* kGroupSecKey = "Group_Sec";

class TGroupsUsersSec : public ui::TUniForm {
public:
    explicit TGroupsUsersSec(TUniMainModule& module);

    void LoadTree();
    void RefreshTree();
    // The chosen account (by the node's id); buttons shown for its kind.
    void TreeChange();
    void Menu_Click(ui::TUniButton& sender);

    // The chosen row: 0 when none.
    int32_t User_id = 0, Parent_id = 0, Features = 0;
    std::string User_name;

    ui::TUniPanel ToolBar{*this, "ToolBar"};
    ui::TUniButton btnClose{ToolBar, "btnClose"}, btnHistory{ToolBar, "btnHistory"};
    ui::TUniButton btnDelete{ToolBar, "btnDelete"}, btnAddUser{ToolBar, "btnAddUser"};
    ui::TUniButton btnAddGroup{ToolBar, "btnAddGroup"}, btnEdit{ToolBar, "btnEdit"};
    ui::TUniButton btnRefresh{ToolBar, "btnRefresh"};
    ui::TUniTreeView Tree{*this, "Tree"};
    Tx60MsgHolder Fx{
        "Fx",
        {
            {1, "هذه المجموعة تحتوى على مجموعات أو مستخدمين", "This Group contain groups or users"},
            {2, "هذا السجل سيتم حذفه", "This record will be deleted :"},
            {3, "ليس لديك الصلاحيات لاداء هذه الوظيفة", "You don't have permission to do this task"},
            {4, "لا يمكن حذف هذا السجل لوجود بيانات مرتبطة به", "You can't delete this record it has related data"},
            {5, "من فضلك اختر مجموعة او مستخدم أولا.", "Please select user or group first."},
        }};

private:
    void SelectAccount(int32_t id);
    void DeleteChosen();
    TUniMainModule& module_;
    TFormSetup Setup{*this};
};

// With the "Open" right on "Group_Sec" shows the manager.
void ShowGroupsUsersSec();

}  // namespace tallyra
