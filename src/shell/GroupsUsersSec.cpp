/*
 * Shows the tree of groups and users and opens the editors, the log or a deletion for the chosen
 * account. Each selection passes through TreeChange, which reads the account's row into User_id,
 * Parent_id, User_name and Features and shows the buttons that suit it. Menu_Click and
 * DeleteChosen work from those fields, not from the tree. After a save or deletion RefreshTree
 * rebuilds the tree and tries to select the same account again.
 */
#include "shell/GroupsUsersSec.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/AccountSave.h"
#include "shell/GroupDetails.h"
#include "shell/MainModule.h"
#include "shell/UserDetails.h"
#include "shell/UserFlagBoxes.h"
#include "shell/UserLog.h"
#include "shell/UserSecurity.h"

namespace tallyra {
namespace {

const TRegistrar registration([] { RegisterScreen(kGroupSecKey, "Group_Sec", "المجموعات والمستخدمين"); });

}  // namespace

TGroupsUsersSec::TGroupsUsersSec(TUniMainModule& module) : ui::TUniForm(module, "GroupsUsersSec"), module_(module) {
    StaffGate(*this);
    SetClientSize(640, 480);
    ToolBar.SetBounds(0, 0, 640, 40);
    // Seven buttons at a step of 90 start at 4, 94 and so on to 544; the last ends at 630, inside
    // the 640 wide toolbar.
    int x = 4;
    for (ui::TUniButton* b : {&btnClose, &btnHistory, &btnDelete, &btnAddUser, &btnAddGroup, &btnEdit, &btnRefresh}) {
        b->SetBounds(x, 6, 86, 28);
        x += 90;
        b->OnClick = [this, b] { Menu_Click(*b); };
    }
    Tree.SetBounds(0, 44, 640, 436);
    Tree.OnChange = [this](ui::TUniTreeNode*) { TreeChange(); };
    Setup.Caption(*this, "المجموعات والمستخدمين", "Groups & Users")
        .Caption(btnClose, "اغلاق", "Close")
        .Caption(btnHistory, "تاريخ السجل", "History")
        .Caption(btnDelete, "حذف", "Delete")
        .Caption(btnAddUser, "اضافة مستخدم", "Add User")
        .Caption(btnAddGroup, "اضافة مجموعة", "Add group")
        .Caption(btnEdit, "تعديل", "Edit")
        .Caption(btnRefresh, "تحديث", "Refresh")
        .Holder(Fx);
    InitUniForm(*this, Setup);
    CloseOnEscape(*this);
}

void TGroupsUsersSec::LoadTree() {
    try {
        // An abort is caught ahead of the general handler and passed on, so it isn't reported as a
        // failure.
        RefreshTree();
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
    }
}

void TGroupsUsersSec::RefreshTree() {
    // Kept before the tree is cleared, because a change of selection runs TreeChange, which
    // overwrites User_id.
    const int32_t chosen = User_id;
    Tree.Clear();
    LoadUsersTree(*this, Tree);
    Tree.FullExpand();
    ui::TUniTreeNode* node = chosen ? Tree.FindData(Variant(chosen)) : nullptr;
    // The chosen account may be gone, or none was chosen; the first node is then taken. An empty
    // tree leaves the selection null.
    if (!node && !Tree.Items().empty()) node = Tree.Items().front().get();
    Tree.Select(node);
    // Called directly, so the fields and buttons are right whether or not Select raised OnChange.
    TreeChange();
}

// Resets the fields first and then reads the row anew, so an account deleted since the tree was
// built counts as no choice.
void TGroupsUsersSec::SelectAccount(int32_t id) {
    User_id = Parent_id = Features = 0;
    User_name.clear();
    db::RecordSet rs = module_.Conn.Db().Query(
        "Select User_id, Parent_id, User_name, Features From secUsers Where User_id = ? And User_id > 0", {id});
    if (rs.Empty()) return;
    User_id = rs.Value(0, "User_id").AsInt();
    Parent_id = rs.Value(0, "Parent_id").AsInt();
    User_name = rs.Value(0, "User_name").AsString();
    Features = rs.Value(0, "Features").AsInt();
}

// An account with a parent is a user, one without is a group. For a group 5 with parent 0 both add
// buttons show and History is hidden; for a user 12 with parent 5 the add buttons go and History
// depends on the right to view the log.
void TGroupsUsersSec::TreeChange() {
    ui::TUniTreeNode* node = Tree.Selected();
    SelectAccount(node && !node->Data().IsNothing() ? node->Data().AsInt() : 0);
    const bool isUser = User_id != 0 && Parent_id != 0;
    btnAddGroup.Visible = !isUser;
    btnAddUser.Visible = !isUser;
    btnDelete.Visible = User_id != 0;
    btnEdit.Visible = User_id != 0;
    btnHistory.Visible = isUser && module_.UserInfo.secUser.CanViewUserLog;
}

// Tests the right for the account's kind, then for accounts beneath it, then for related data, and
// asks for confirmation last, so the user confirms only a deletion that has passed these checks.
void TGroupsUsersSec::DeleteChosen() {
    const bool isGroup = Parent_id == 0;
    const TzSecUsersPreviliges& mine = module_.UserInfo.secUser;
    if (!(isGroup ? mine.CanDelGroup : mine.CanDelUser)) ShowErrorAbort(Fx.GetItem(3), this);
    if (module_.Conn.DCount("secUsers", "Parent_id = ?", {User_id}) > 0) ShowErrorAbort(Fx.GetItem(1), this);
    TUserSecurity security(module_.Conn);
    if (!security.CanDeleteUser(User_id, isGroup)) {
        ShowMsg(this, Fx.GetItem(4));
        return;
    }
    // The answer comes later through a callback, so the id is copied now; User_id may name another
    // account by then.
    const int32_t id = User_id;
    ui::MessageDlg(Fx.GetItem(2) + "\n" + User_name + "\n", ui::mtConfirmation, {ui::mrYes, ui::mrNo},
                   [this, id](ui::TModalResult r) {
                       if (r != ui::mrYes) return;
                       const TAccountOutcome outcome = DeleteAccount(module_.Conn, module_, id);
                       if (outcome.Refusal != TAccountRefusal::None) {
                           ShowMsg(this, AccountRefusalMessage(outcome, RTL()));
                           return;
                       }
                       // The account no longer exists, so RefreshTree should not search for it and
                       // selects the first node instead.
                       User_id = 0;
                       RefreshTree();
                   });
}

// The order of the branches matters. Close, Refresh and Add group work without a chosen account;
// the test for User_id 0 then stops the remaining buttons, which all need one.
void TGroupsUsersSec::Menu_Click(ui::TUniButton& sender) {
    const TzSecUsersPreviliges& mine = module_.UserInfo.secUser;
    auto refresh = [this] { RefreshTree(); };
    if (&sender == &btnClose) {
        Close();
    } else if (&sender == &btnRefresh) {
        RefreshTree();
    } else if (&sender == &btnAddGroup) {
        if (!mine.CanAddGroup) ShowErrorAbort(Fx.GetItem(3), this);
        ShowGroupDetails(0, refresh);
    } else if (User_id == 0) {
        ShowErrorAbort(Fx.GetItem(5), this);
    } else if (&sender == &btnAddUser) {
        if (!mine.CanAddUser) ShowErrorAbort(Fx.GetItem(3), this);
        // Id 0 asks for a new user. The chosen account becomes its parent, which is a group
        // because TreeChange hides this button for users, and the group's Features go along.
        ShowUserDetails(0, User_id, Features, refresh);
    } else if (&sender == &btnDelete) {
        DeleteChosen();
    } else if (&sender == &btnEdit) {
        if (!mine.CanEditPerm) ShowErrorAbort(AccountRefusalText(TAccountRefusal::NoPermission, RTL()), this);
        if (Parent_id != 0)
            ShowUserDetails(User_id, Parent_id, 0, refresh);
        else
            ShowGroupDetails(User_id, refresh);
    } else if (&sender == &btnHistory) {
        ShowUserLog(User_id);
    }
}

void ShowGroupsUsersSec() {
    if (!HasPermission(kGroupSecKey, "Open")) return;
    TGroupsUsersSec& form = UniMainModule().Form<TGroupsUsersSec>();
    form.LoadTree();
    form.Show();
}

}  // namespace tallyra
