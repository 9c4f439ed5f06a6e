#pragma once
// The item groups tree: main groups at the top, sub-groups under their parent. Items hang
// on groups without sub-groups. Adding, editing and deleting need the Add, Edit and
// Delete rights of "Group_Tree" (a missing right does nothing); opening needs only a staff
// login.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/FormSetup.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

// Held by every unit that changes the tree or hangs an item on a group, so that a group
// is never deleted under a new item or sub-group, nor given items and sub-groups at once.
inline constexpr std::string_view kGroupTreeLock = "IGroups.Group_id";

// The first group (lowest number) whose name of the language starts with the text as
// searches fold it; 0 when none.
int32_t FindGroupByName(const std::string& text, bool arabic);
// The group and parent numbers of a tree node's text ("id:parent: name"); 0 when absent.
void GroupNodeKeys(const ui::TUniTreeNode* node, int32_t& groupId, int32_t& parentId);

class TGroupTree : public ui::TUniForm {
public:
    explicit TGroupTree(TUniMainModule& module);

    // The node's group is the one the next Add or Delete works on.
    void SelectGroup(int32_t groupId);

    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnDelete{pnlTools, "btnDelete"};
    ui::TUniButton btnAdd{pnlTools, "btnAdd"};
    ui::TUniButton btnAddMain{pnlTools, "btnAddMain"};
    ui::TUniButton btnEdit{pnlTools, "btnEdit"};
    ui::TUniButton btnFind{pnlTools, "btnFind"};
    ui::TUniButton btnClose{pnlTools, "btnClose"};
    ui::TUniPanel pnlEdit{*this, "pnlEdit"};
    ui::TUniLabel lblName{pnlEdit, "lblName"};
    ui::TUniEdit edtName{pnlEdit, "edtName"};
    ui::TUniLabel lblNameE{pnlEdit, "lblNameE"};
    ui::TUniEdit edtNameE{pnlEdit, "edtNameE"};
    ui::TUniButton btnOk{pnlEdit, "btnOk"};
    ui::TUniButton btnCancel{pnlEdit, "btnCancel"};
    ui::TUniTreeView tv{*this, "tv"};

    Tx60MsgHolder Fx{
        "Fx",
        {
            {3, "توجد أصناف تابعة للمجموعة الحالية. لا يمكن إضافة مجموعة فرعية لها.",
             "There are items belongs to current group. Can't convert current group to main-group."},
            {4, "لا يمكن حذف هذه المجموعة لأن لها مجموعات فرعية. احذف المجموعات الفرعية أولا.",
             "Can't delete this node because it has children. Please delete children first."},
            {5, "لا يمكن حذف هذا السجل لأنه مستخدم.", "Can't delete this record because it is already deployed."},
            {6, "سيتم حذف الفرع التالي:", "Attempt to delete the following branch:"},
            {7, "بحث", "Find"},
            {9, "لاتوجد بيانات تماثل هذا الإسم.", "Not matched name found."},
            {10, "اكتب اسم المجموعة.", "Enter the group's name."},
            {11, "هذا الاسم مستخدم لمجموعة أخرى.", "This name is already used by another group."},
            {12, "لا توجد أرقام متاحة لمجموعة جديدة.", "No more group numbers are available."},
            {13, "من فضلك اختر المجموعة اولا", "Please select node first"},
            {14, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
        }};

private:
    void LoadTree();
    void ReadCurrentNode();
    void OpenEditPanel(int32_t editedGroup, int32_t parent, const std::string& name, const std::string& nameE);
    void btnAddMainClick();
    void btnAddClick();
    void btnEditClick();
    void btnOkClick();
    void btnDeleteClick();
    void btnFindClick();
    // Saves the panel's names; refusals show their text and leave IGroups as it was.
    void SaveGroup(std::string name, std::string nameE);

    int32_t currentGroup_ = 0, currentParent_ = 0;
    int32_t editedGroup_ = 0;  // 0 while a new group is entered
    int32_t newParent_ = 0;    // 0: a main group
    // The edited group's names as the panel read them: the save writes both.
    std::string shownName_, shownNameE_;
    TFormSetup Setup{*this};
};

TGroupTree& GroupTree();

}  // namespace tallyra
