// Employee groups and their members: names, members moved in and out (three chosen rows
// at once), and a deleted or renumbered group's members.
#include "custody/staff/Groups_List.h"

#include <gtest/gtest.h>

#include "custody/staff/Ask_For.h"
#include "custody/staff/Emp_choose.h"
#include "custody/staff/Group_Edit.h"
#include "custody/staff/StaffTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// Fixture for the groups screen; its helpers drive the form as a user would, while checks read the
// database directly, so a form that shows a change it never saved is caught.
class GroupsTest : public tallyra::testing::MasterListsTest {
protected:
    TGroupsList& OpenGroups() {
        Ui().Run([] { ShowGroupsList(); });
        return Module().Form<TGroupsList>();
    }
    // A new group named in the grid's cells, saved.
    void AddGroup(TGroupsList& f, const std::string& nameA, const std::string& nameE) {
        Ui().Click(f.btnAdd);
        // Grid rows count from 0 and the new row stands last, so the record count is its index:
        // with one group saved, the second is typed in row 1.
        int row = f.DataSet().RecordCount();
        // An empty name leaves its cell untouched, so a test can see what the save does with a
        // missing name.
        if (!nameA.empty()) Ui().EditCell(f.G, row, 1, nameA);
        if (!nameE.empty()) Ui().EditCell(f.G, row, 2, nameE);
        Ui().Click(f.btnSave);
    }
    std::string GroupOf(int emp) {
        return Conn().Db().Scalar("Select Group_id From Employees Where Emp_id = ?", {emp}).AsString();
    }
};

}  // namespace

TEST_P(GroupsTest, GroupsAndTheirMembers) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    LoginStaff();
    TGroupsList& f = OpenGroups();
    // Only the English name is typed; the save copies it into the Arabic one, and the first group
    // gets number 1.
    AddGroup(f, "", "Drivers");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Table_02", "Group_id = 1 And Name_a = 'Drivers' And Name_e = 'Drivers'"), 1);
    AddGroup(f, "", "");
    EXPECT_EQ(TakeMessage(), "Incorrect group name.");
    // The refused record is still pending, so it is dropped before the next Add; the count of 2
    // below shows that nothing of it was written.
    Ui().Click(f.btnCancel);
    AddGroup(f, "حراس", "Guards");
    EXPECT_EQ(Count("Table_02"), 2);

    // Through the picker: an employee of another group moves; choosing nothing changes nothing.
    Ui().Run([&] { f.DataSet().Locate("Group_id", Variant(1)); });
    // "ali" picks employee 1. "zz" picks no one, and the checks after the loop show that the
    // second pass neither moved him out nor brought anybody in.
    for (const char* typed : {"ali", "zz"}) {
        Ui().Click(f.btn_Add2);
        auto& picker = Module().Form<TEmpChoose>();
        Ui().SetText(picker.xName, typed);
        Ui().Change(picker.xName);
        Ui().Key(picker, "Enter");
    }
    EXPECT_EQ(GroupOf(1), "1");
    EXPECT_EQ(f.db2.RecordCount(), 1);
    Ui().Run([&] { f.DataSet().Locate("Group_id", Variant(2)); });
    // Group_id is one column on the employee's own row, so joining group 2 takes him out of group
    // 1 without a separate removal.
    Ui().Run([&] { f.AddMember("1"); });
    EXPECT_EQ(GroupOf(1), "2");
    EXPECT_EQ(f.db2.RecordCount(), 1);
    // Select among the members: a text that is no number, and a number that is not a member.
    for (const char* typed : {"x", "3"}) {
        // Number 3 belongs to an existing employee who has no group, so the message proves that
        // the search covers the members alone and not the whole register.
        Ui().Run([&] { f.JumpToMember(typed); });
        EXPECT_EQ(TakeMessage(), "Employee number not found.") << typed;
    }

    // The members screen: three chosen rows move, and only they.
    Ui().Click(f.btn_Emps);
    auto& edit = Module().Form<TGroupEdit>();
    EXPECT_EQ(edit.GroupId, 2);
    // An assertion that stops the test, because the row numbers chosen below mean the right
    // employees only with these four rows in this order.
    ASSERT_EQ(edit.db1.RecordCount(), 4);  // 2, 3, 5, 17 have no group
    // Rows 0, 2 and 3 are employees 2, 5 and 17; employee 3 in row 1 is skipped. With employee 1
    // already inside, the group comes to four.
    Ui().SelectRows(edit.G1, {0, 2, 3});
    Ui().Click(edit.btn_Add);
    EXPECT_EQ(Count("Employees", "Group_id = 2"), 4);
    EXPECT_EQ(GroupOf(3), "0");
    // The selection is emptied after the move; the last Add of this test relies on that to take
    // the current row alone.
    EXPECT_TRUE(edit.G1.SelectedRows().empty());
    Ui().SelectRows(edit.G2, {0, 1});  // employees 1 and 2
    // Members 1 and 2 leave, so 5 and 17 remain.
    Ui().Click(edit.btn_Del);
    EXPECT_EQ(Count("Employees", "Group_id = 2"), 2);
    Ui().Key(edit, "F4", true);  // every employee without a group joins
    EXPECT_EQ(Count("Employees", "Group_id = 2"), 5);
    // Leaving a group writes 0 to Group_id, so all five employees count as having none.
    Ui().Click(edit.btn_DelAll);
    EXPECT_EQ(Count("Employees", "Group_id = 0"), 5);
    Ui().Click(edit.btn_Add);  // the current row alone
    EXPECT_EQ(Count("Employees", "Group_id = 2"), 1);
    Ui().Click(edit.btn_Close);
}

TEST_P(GroupsTest, ADeletedGroupLeavesNoMembersAndARenumberedOneTakesThem) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    Conn().Db().Execute("Insert Into Table_02 (Group_id, Name_a, Name_e) Values (1, 'أ', 'A'), (2, 'ب', 'B')");
    Conn().Db().Execute("Update Employees Set Group_id = 1 Where Emp_id In (1, 2)");
    // Employee 3 is both a member and the manager of group 2, and employee 5 manages group 1
    // without being in it, so both columns are tested apart from each other.
    Conn().Db().Execute("Update Employees Set Group_id = 2, Manage_Group_ID = 2 Where Emp_id = 3");
    Conn().Db().Execute("Update Employees Set Manage_Group_ID = 1 Where Emp_id = 5");
    LoginStaff();
    TGroupsList& f = OpenGroups();
    Ui().EditCell(f.G, 1, 0, "7");  // group 2 becomes 7
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    // The new number must reach both columns in the save that renumbers the group, or employee 3
    // would point at a group 2 that is gone.
    EXPECT_EQ(Count("Employees", "Emp_id = 3 And Group_id = 7 And Manage_Group_ID = 7"), 1);
    Ui().Run([&] { f.DataSet().Locate("Group_id", Variant(1)); });
    Ui().Click(f.btnDel);
    // Checked before back() is called, which needs a list that is not empty.
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Delete this record");
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Table_02"), 1);
    // Employees 1 and 2 lose their membership and employee 5 his managed group.
    EXPECT_EQ(Count("Employees", "Group_id = 1 Or Manage_Group_ID = 1"), 0);
    // The next group given number 1 starts empty.
    AddGroup(f, "جديد", "New");
    // The proposal is one past the highest number, 7, so the freed number 1 is not reused by
    // itself and has to be typed below.
    EXPECT_EQ(Count("Table_02", "Group_id = 8"), 1);
    Ui().Run([&] { f.DataSet().Locate("Group_id", Variant(8)); });
    Ui().EditCell(f.G, f.G.Row(), 0, "1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(Count("Table_02", "Group_id = 1"), 1);
    // Had the deletion left Group_id = 1 on employees 1 and 2, they would turn up here as members
    // of the new group.
    EXPECT_EQ(f.db2.RecordCount(), 0);
}

// A group deleted on the groups screen while its members screen is open takes no one in.
TEST_P(GroupsTest, NoOneJoinsAGroupDeletedMeanwhile) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    Conn().Db().Execute("Insert Into Table_02 (Group_id, Name_a, Name_e) Values (1, 'أ', 'A'), (2, 'ب', 'B')");
    LoginStaff();
    TGroupsList& f = OpenGroups();
    Ui().Run([&] { f.DataSet().Locate("Group_id", Variant(2)); });
    Ui().Click(f.btn_Emps);
    auto& edit = Module().Form<TGroupEdit>();
    // Done straight in the database, so both open screens still hold group 2 and only a fresh
    // check when members are added can notice.
    Conn().Db().Execute("Delete From Table_02 Where Group_id = 2");  // in another session
    Ui().Key(edit, "F4", true);
    EXPECT_EQ(TakeMessage(), "The chosen group (no. 2) no longer exists. Choose another.");
    Ui().SelectRows(edit.G1, {0});
    Ui().Click(edit.btn_Add);
    EXPECT_EQ(TakeMessage(), "The chosen group (no. 2) no longer exists. Choose another.");
    Ui().Click(edit.btn_Close);
    // The third way in: the groups list still has the deleted group as its current row, because
    // nothing has refreshed it.
    Ui().Run([&] { f.AddMember("3"); });
    EXPECT_EQ(TakeMessage(), "The chosen group (no. 2) no longer exists. Choose another.");
    EXPECT_EQ(Count("Employees", "Group_id = 2"), 0);
}

TEST_P(GroupsTest, MembershipNeedsTheEditRight) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    Conn().Db().Execute("Insert Into Table_02 (Group_id, Name_a, Name_e) Values (1, 'أ', 'A')");
    Conn().Db().Execute("Update Employees Set Group_id = 1 Where Emp_id = 1");
    // The first right alone is given on both screens: enough to open them, not to change members.
    LoginStaff({{"Groups_List", true, false, false, false}, {"Group_Edit", true, false, false, false}});
    TGroupsList& f = OpenGroups();
    Ui().Click(f.btn_DelAll);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    Ui().Click(f.btn_Emps);
    auto& edit = Module().Form<TGroupEdit>();
    Ui().Key(edit, "F4", true);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    // Employee 1 is still the only member, so the refused removal took no one out and the refused
    // F4 brought no one in.
    EXPECT_EQ(Count("Employees", "Group_id = 1"), 1);
}

TALLYRA_DB_ENGINES(GroupsTest);
