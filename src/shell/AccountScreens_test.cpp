// The groups and users manager with its two editors, driven as a user would.
#include <gtest/gtest.h>

#include "shell/GroupDetails.h"
#include "shell/GroupsUsersSec.h"
#include "shell/UserDetails.h"
#include "shell/UserSecurity.h"
#include "testing/FormShown.h"
#include "testing/ScreenFixture.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class AccountScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped()) return;
        LoginStaff();  // ali (2) of group 1, every flag and right
        Conn().Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (3, 0, 'Sales', 4)");
    }
    int32_t Int(const std::string& sql, const db::Params& p = {}) { return Conn().Db().Scalar(sql, p).AsInt(); }
    // Opens the manager inside the UI session and fetches the form from the module. Flags a test
    // wants the manager to see are set before this call.
    TGroupsUsersSec& Manager() {
        Ui().Run([] { ShowGroupsUsersSec(); });
        return Module().Form<TGroupsUsersSec>();
    }
    // Tree nodes are found by account id. The assertion ends only this helper, not the test, and
    // it needs the void return type.
    void Choose(TGroupsUsersSec& m, int32_t id) {
        ui::TUniTreeNode* node = m.Tree.FindData(Variant(id));
        ASSERT_NE(node, nullptr);
        Ui().SelectNode(m.Tree, *node);
    }
    // Gives an empty text when no dialog is open, so it can also be used in failure messages.
    std::string LastDialog() { return Ui().Dialogs().empty() ? std::string() : Ui().Dialogs().back().Text; }
};

TEST_P(AccountScreensTest, AUserMadeInTheEditorLogsInWithItsRights) {
    TGroupsUsersSec& m = Manager();
    Choose(m, 3);
    EXPECT_TRUE(m.btnAddUser.Visible());
    EXPECT_FALSE(m.btnHistory.Visible()) << "a group has no log";
    Ui().Click(m.btnAddUser);
    TUserDetails& e = Module().Form<TUserDetails>();
    ASSERT_TRUE(e.IsModal());
    // Group 3 was stored with flag 4, CanAddUser, and the editor takes it over for the new user.
    EXPECT_TRUE(e.Flags.GAddUser.Checked()) << "the group's flags";
    Ui().SetText(e.edtName, "omar");
    Ui().SetText(e.edtPass, "pw1");
    Ui().SetText(e.xpass, "pw2");
    Ui().Click(e.btnSave);
    EXPECT_EQ(LastDialog(), "Password not the same");
    Ui().Answer(ui::mrOk);
    // The refused save must leave no row, and the editor stays open so the same form can be
    // corrected.
    EXPECT_EQ(Int("Select Count(*) From secUsers Where User_name = 'omar'"), 0);

    Ui().SetText(e.xpass, "pw1");
    // Take Add away on the first screen, and Delete everywhere.
    Ui().SelectCell(e.G, 0, 2);
    Ui().DblClickRow(e.G, 0);
    Ui().SetChecked(e.cbDeleteAll, false);
    Ui().Change(e.cbDeleteAll);
    // Copied now, because the editor and its list are gone once the save succeeds.
    const std::string firstKey = e.Rights.at(0).ScreenKey;
    const int editor = e.Id();  // a save closes and frees the editor
    Ui().Click(e.btnSave);
    ASSERT_TRUE(Ui().Dialogs().empty()) << LastDialog();
    EXPECT_FALSE(FormShown(Ui(), editor));
    // Ids 1 to 3 exist, so omar becomes 4.
    EXPECT_NE(m.Tree.FindData(Variant(4)), nullptr) << "the tree was refreshed";

    TUserSecurity security(Conn());
    ASSERT_TRUE(security.Login_User(EncodeTransport("omar"), EncodeTransport("pw1")));
    std::string userText, rightsText;
    security.GetAccountInfo("omar", userText, rightsText);
    TSessionUser omar;
    UnpackUserPrivileges(userText, rightsText, omar.UserInfo, omar.UserScreenPrivileges);
    EXPECT_EQ(omar.UserInfo.Parent_ID, 3);
    EXPECT_TRUE(omar.UserInfo.secUser.CanAddUser);
    EXPECT_FALSE(omar.UserInfo.secUser.CanEditPerm);
    // Add is gone on the first screen only through the double click, while Edit there is
    // untouched; Delete is checked on another screen, since the checkbox applies to all of them.
    EXPECT_FALSE(HasPermissionFor(omar, firstKey, "Add"));
    EXPECT_TRUE(HasPermissionFor(omar, firstKey, "Edit"));
    EXPECT_FALSE(HasPermissionFor(omar, kGroupSecKey, "Delete"));

    // Opened again: no box holds the stored hash, and two empty boxes keep it.
    const std::string hash = Conn().Db().Scalar("Select User_pass From secUsers Where User_id = 4").AsString();
    Choose(m, 4);
    EXPECT_TRUE(m.btnHistory.Visible());
    Ui().Click(m.btnEdit);
    TUserDetails& again = Module().Form<TUserDetails>();
    EXPECT_EQ(again.edtPass.Text(), "");
    EXPECT_EQ(again.xpass.Text(), "");
    // Searches the whole last answer, so a hash sent outside the two password boxes would be
    // noticed too.
    EXPECT_EQ(Ui().LastAnswer().find(hash), std::string::npos);
    Ui().SetText(again.edtPhone, "0555");
    Ui().Click(again.btnSave);
    ASSERT_TRUE(Ui().Dialogs().empty()) << LastDialog();
    EXPECT_EQ(Conn().Db().Scalar("Select User_pass From secUsers Where User_id = 4").AsString(), hash);
    EXPECT_EQ(Conn().Db().Scalar("Select Phone From secUsers Where User_id = 4").AsString(), "0555");
}

TEST_P(AccountScreensTest, GroupEditorAndDeletion) {
    TGroupsUsersSec& m = Manager();
    Ui().Click(m.btnAddGroup);
    TGroupDetails& g = Module().Form<TGroupDetails>();
    // The editor is opened by ali, who holds all six flags, which is why the saved group ends with
    // 63.
    EXPECT_TRUE(g.Flags.GEditPerm.Checked()) << "a new group starts with the creator's flags";
    // The name is already used by the group from SetUp. Each refusal leaves this editor open, so g
    // remains valid until the third save.
    Ui().SetText(g.edtName, "Sales");
    Ui().Click(g.btnSave);
    EXPECT_EQ(LastDialog(), "Group name already Exist");
    Ui().Answer(ui::mrOk);
    Ui().SetText(g.edtName, "Stock|keepers");
    Ui().Click(g.btnSave);
    EXPECT_EQ(LastDialog(), "Invalid group name");
    Ui().Answer(ui::mrOk);
    Ui().SetText(g.edtName, "Stock");
    Ui().Click(g.btnSave);
    ASSERT_TRUE(Ui().Dialogs().empty()) << LastDialog();
    EXPECT_EQ(Int("Select Features From secUsers Where User_name = 'Stock'"), 63);

    // A group with members cannot go; one's own account cannot go.
    Choose(m, 1);
    Ui().Click(m.btnDelete);
    // Comes at once, without a question first: ali is a member of group 1. A user, by contrast,
    // brings up a confirmation that must be answered with Yes.
    EXPECT_EQ(LastDialog(), "This Group contain groups or users");
    Ui().Answer(ui::mrOk);
    // Written behind the manager's back, so the tree has to be refreshed before node 9 can be
    // chosen.
    Conn().Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (9, 3, 'sara')");
    Ui().Click(m.btnRefresh);
    Choose(m, 2);
    Ui().Click(m.btnDelete);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Ui().Answer(ui::mrYes);
    // The question is asked even for one's own account; the refusal follows only after Yes.
    EXPECT_EQ(LastDialog(), "You cannot delete the account you are logged in with.");
    Ui().Answer(ui::mrOk);
    Choose(m, 9);
    Ui().Click(m.btnDelete);
    Ui().Answer(ui::mrYes);
    EXPECT_TRUE(Ui().Dialogs().empty()) << LastDialog();
    EXPECT_EQ(Int("Select Count(*) From secUsers Where User_id = 9"), 0);
    EXPECT_EQ(m.Tree.FindData(Variant(9)), nullptr);
}

TEST_P(AccountScreensTest, FlagsGuardTheManagersActions) {
    // Only the third flag, CanAddUser, is left on. It is changed inside the UI session and before
    // the manager opens.
    Ui().Run([&] { Module().UserInfo.secUser = {false, false, true, false, false, false}; });
    TGroupsUsersSec& m = Manager();
    Ui().Click(m.btnAddGroup);
    EXPECT_EQ(LastDialog(), "You don't have permission to do this task");
    Ui().Answer(ui::mrOk);
    Choose(m, 3);
    Ui().Click(m.btnEdit);
    EXPECT_EQ(LastDialog(), "You have no premission to do this task");
    Ui().Answer(ui::mrOk);
    // Adding a user is allowed, but the editor's save needs CanEditPerm, held in neither
    // the session nor (after this) the database.
    Ui().Click(m.btnAddUser);
    TUserDetails& e = Module().Form<TUserDetails>();
    // The box for a flag the user lacks is shown but cannot be ticked.
    EXPECT_TRUE(e.Flags.GEditPerm.ReadOnly());
    // No name or password was typed, yet the permission text is expected, so the right is checked
    // ahead of the input.
    Ui().Click(e.btnSave);
    EXPECT_EQ(LastDialog(), "You have no premission to do this task");
}

TALLYRA_DB_ENGINES(AccountScreensTest);

}  // namespace
