// The departments tree: generated codes, the save's checks, refused deletions and moves,
// and numbers taken by two sessions at once.
#include "custody/staff/Dep_Tree.h"

#include <gtest/gtest.h>

#include <thread>

#include "custody/staff/StaffTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

// The cases drive the form through the session's UI and read the Firms and Employees tables back
// with SQL, so each expectation is on what was stored, not on what the form shows.
class DepTreeTest : public tallyra::testing::MasterListsTest {
protected:
    TDepTree& OpenTree(TScreenSession& s) {
        s.Ui().Run([] { ShowDepTree(); });
        return s.Module().Form<TDepTree>();
    }
    // Main or Add under a department (0: the current one), an English name, Save.
    static void AddDepartment(TScreenSession& s, TDepTree& f, int under, const std::string& nameE) {
        // The parent must be current before btnAdd is clicked, since Add has no other way here to
        // learn it. Both 0 and -1 skip this step; -1 then clicks btn_Main instead.
        if (under > 0) s.Ui().Run([&] { f.FirmsChange(under); });
        s.Ui().Click(under < 0 ? f.btn_Main : f.btnAdd);
        s.Ui().SetText(f.xName_e, nameE);
        s.Ui().Change(f.xName_e);
        s.Ui().Click(f.btnSave);
    }
    // Code, parent, Arabic name and English name joined with "|", so one comparison covers the
    // row. A department that was not stored gives "none", which shows up as a plain mismatch.
    std::string Row(int firm) {
        db::RecordSet rs = Conn().Db().Query(
            "Select Firm_Code, Parent_id, Desc_Name_a, Desc_Name_e From Firms Where Firm_id = ?", {firm});
        if (rs.Empty()) return "none";
        return rs.Value(0, 0).AsString() + "|" + rs.Value(0, 1).AsString() + "|" + rs.Value(0, 2).AsString() + "|" +
               rs.Value(0, 3).AsString();
    }
};

}  // namespace

TEST_P(DepTreeTest, CodesFollowTheParentAndTheSiblings) {
    LoginStaff();
    TDepTree& f = OpenTree(Session());
    struct Case {
        int under;  // -1: Main
        const char* name;
        int firm;
        const char* row;
    };
    // The order of the cases matters: the departments are numbered 1 to 5 as they are added, and
    // later cases use earlier numbers as parents. Codes are not a plain count of children: HR,
    // first under 1, expects "11", but Payroll, second under 1, expects "14". Just the English
    // name is typed, and the Arabic column is expected to hold the same text.
    for (const Case& c : {Case{-1, "Management", 1, "01|0|Management|Management"},
                          Case{-1, "Finance", 2, "02|0|Finance|Finance"}, Case{1, "HR", 3, "11|1|HR|HR"},
                          Case{1, "Payroll", 4, "14|1|Payroll|Payroll"}, Case{3, "Hiring", 5, "31|3|Hiring|Hiring"}}) {
        SCOPED_TRACE(c.name);
        AddDepartment(Session(), f, c.under, c.name);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Row(c.firm), c.row);
    }
    // The tree shows each under its parent, in the session's language.
    ASSERT_NE(f.Firms.Items().size(), 0u);
    EXPECT_EQ(f.Firms.Items()[0]->Text(), "1:Management");

    // A cleared code becomes the number; both names blank are refused and nothing changes.
    Ui().Run([&] { f.FirmsChange(4); });
    Type(f.xFirm_id, "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(Row(4), "4|1|Payroll|Payroll");
    // One name is a single space and the other is empty, so the refusal has to cover a name made
    // of blanks too.
    Type(f.xName_a, " ");
    Type(f.xName_e, "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Incorrect name.");
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Row(4), "4|1|Payroll|Payroll");
}

// Department 1 is tried under itself and then under 3, its own child, with a Cancel after each
// refusal so that the next pass does not start in a half-made edit. A legal move of 3 to
// department 2 follows, to show that the check does not refuse moves as such.
TEST_P(DepTreeTest, NoDepartmentGoesUnderItselfOrItsOwnBranch) {
    tallyra::testing::SeedDepartments(Conn().Db());
    LoginStaff();
    TDepTree& f = OpenTree(Session());
    Ui().Run([&] { f.FirmsChange(1); });
    for (const char* parent : {"1", "3"}) {  // itself, its own sub-department
        SCOPED_TRACE(parent);
        int index = -1;
        // A match at position 0 tests for a prefix. The colon is part of it, so "1" finds "1:" and
        // not an entry that begins with "11:".
        for (int i = 0; i < f.cmbDepartment.ItemCount(); ++i)
            if (f.cmbDepartment.Items()[size_t(i)].rfind(std::string(parent) + ":", 0) == 0) index = i;
        ASSERT_GE(index, 0);
        Ui().SetItemIndex(f.cmbDepartment, index);
        Ui().Change(f.cmbDepartment);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "A department cannot be placed under itself or under one of its sub-departments.");
        Ui().Click(f.btnCancel);
    }
    // Read from the table after both refusals: department 1 is still a main one.
    EXPECT_EQ(Count("Firms", "Parent_id = 0 And Firm_id = 1"), 1);
    // Under another main department it may go.
    Ui().Run([&] { f.FirmsChange(3); });
    Ui().SetItemIndex(f.cmbDepartment, 1);  // "2: Finance"
    Ui().Change(f.cmbDepartment);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Firms", "Firm_id = 3 And Parent_id = 2"), 1);
}

// Department 4, put under 3 here, makes 3 a parent as well. So 1 and 3 are refused for their
// children, 2 for its employee 7, and 4, which has neither, can be deleted.
TEST_P(DepTreeTest, DepartmentsWithBranchesOrEmployeesAreKept) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::AddEmployee(Conn().Db(), 7, "سالم", "Salem", 2);
    Conn().Db().Execute(
        "Insert Into Firms (Firm_ID, Firm_Code, Parent_id, Desc_Name_a, Desc_Name_e) Values (4, '31', 3, 'ت', 'T')");
    LoginStaff();
    TDepTree& f = OpenTree(Session());
    struct Case {
        int firm;
        const char* message;
    };
    for (const Case& c : {Case{1, "Can't delete this records because there are child records."},
                          Case{3, "Can't delete this records because there are child records."},
                          Case{2, "Can't delete this record because it is already used."}}) {
        SCOPED_TRACE(c.firm);
        Ui().Run([&] { f.FirmsChange(c.firm); });
        Ui().Click(f.btnDel);
        EXPECT_EQ(TakeMessage(), c.message);
    }
    Ui().Run([&] { f.FirmsChange(4); });
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete item (4).");  // the number, not the code
    Ui().Answer(mrYes);
    // Three seeded departments and the one inserted above make four; deleting 4 leaves three.
    EXPECT_EQ(Count("Firms"), 3);
    EXPECT_EQ(f.Firms.Items().size(), 2u);  // the tree read again: two main departments
}

// A department an employee of another department manages goes; he manages none of it any
// more, as a deleted group's manager manages no group.
TEST_P(DepTreeTest, ADeletedDepartmentLeavesNoOneManagingIt) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::AddEmployee(Conn().Db(), 7, "سالم", "Salem", 1);
    tallyra::testing::AddEmployee(Conn().Db(), 8, "منى", "Mona", 1);
    Conn().Db().Execute("Update Employees Set IsManager = 1, Manage_Dept_ID = 2 Where Emp_id = 7");
    Conn().Db().Execute("Update Employees Set IsManager = 1, Manage_Dept_ID = 1 Where Emp_id = 8");
    LoginStaff();
    TDepTree& f = OpenTree(Session());
    Ui().Run([&] { f.FirmsChange(2); });
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Firms", "Firm_id = 2"), 0);
    EXPECT_EQ(Count("Employees", "Emp_id = 7 And Manage_Dept_ID = 0"), 1);
    EXPECT_EQ(Count("Employees", "Emp_id = 8 And Manage_Dept_ID = 1"), 1);
}

TEST_P(DepTreeTest, TwoSessionsAddingAtOnceGetTwoNumbers) {
    TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    TDepTree& f = OpenTree(Session());
    TDepTree& g = OpenTree(other);
    // Both screens are opened before the thread starts, so what overlaps is the adding alone. Each
    // thread works its own session and form.
    std::thread second([&] {
        for (int i = 0; i < 4; ++i) AddDepartment(other, g, -1, "B" + std::to_string(i));
    });
    for (int i = 0; i < 4; ++i) AddDepartment(Session(), f, -1, "A" + std::to_string(i));
    // The counts below need both loops finished, and the thread uses locals of this test by
    // reference. Four departments from each side make 8 rows; 8 distinct codes show that none was
    // given twice, and a highest number of 8 that none was skipped.
    second.join();
    EXPECT_EQ(Count("Firms"), 8);
    EXPECT_EQ(Conn().Db().Scalar("Select Count(Distinct Firm_Code) From Firms").AsInt(), 8);
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Firm_id) From Firms").AsInt(), 8);
}

TALLYRA_DB_ENGINES(DepTreeTest);
