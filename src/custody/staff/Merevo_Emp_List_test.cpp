// The employees screen: proposed numbers, the save's refusals, Select and Find across
// departments, employees custody records name, and saves racing a department's deletion.
#include "custody/staff/Merevo_Emp_List.h"

#include <gtest/gtest.h>

#include <thread>

#include "custody/staff/Ask_For.h"
#include "custody/staff/Dep_Tree.h"
#include "custody/staff/StaffTestSupport.h"
#include "engine/BusinessRuleAudit.h"
#include "masterdata/MasterDataTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

// The helpers take the session as an argument, because the last test drives two screens in two
// sessions at once.
class EmpListTest : public tallyra::testing::MasterListsTest {
protected:
    // Looks through the shown forms and may return null, so a test can assert that the screen did
    // not open.
    static TMerevoEmpList* OpenList(TScreenSession& s) {
        s.Ui().Run([] { ShowEmpList(); });
        for (TUniForm* f : s.Module().ShownForms())
            if (f->Name() == "EmpList") return static_cast<TMerevoEmpList*>(f);
        return nullptr;
    }
    // Setting the text and reporting the change are separate steps here; both are needed for the
    // typed value to count as the user's.
    static void TypeIn(TScreenSession& s, TUniCustomEdit& edit, const std::string& text) {
        s.Ui().SetText(edit, text);
        s.Ui().Change(edit);
    }
    // Keeps the proposed number and types only the Arabic name, the least a save accepts.
    static void AddEmployee(TScreenSession& s, TMerevoEmpList& f, const std::string& nameA) {
        s.Ui().Click(f.btnAdd);
        TypeIn(s, f.xName_a, nameA);
        s.Ui().Click(f.btnSave);
    }
    // Department and employee in one string, so a single comparison such as "3/5" catches a list
    // that switched without reaching the employee.
    std::string Current(TMerevoEmpList& f) {
        return std::to_string(f.CurrentDepartment()) + "/" + f.DataSet().FieldByName("Emp_id").AsString();
    }
};

}  // namespace

TEST_P(EmpListTest, WithoutDepartmentsTheScreenSaysSoAndStaysClosed) {
    LoginStaff();
    EXPECT_EQ(OpenList(Session()), nullptr);
    EXPECT_EQ(TakeMessage(), "No records for departments. Please define departments first.");
}

TEST_P(EmpListTest, NumbersNamesAndTheSavesRefusals) {
    tallyra::testing::SeedDepartments(Conn().Db());
    LoginStaff();
    TMerevoEmpList* f = OpenList(Session());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->CurrentDepartment(), 1);
    Ui().Click(f->btnAdd);
    // An empty register and empty custody tables give 1 as the first number, and the code follows
    // it.
    EXPECT_EQ(f->xEmp_id.Text(), "1");
    EXPECT_EQ(f->xEmp_Code.Text(), "1");
    Type(f->xName_a, "سالم");
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    // The name is stored in both languages although only one was typed, and Is_Active comes from
    // the defaults of a new record.
    EXPECT_EQ(Count("Employees", "Emp_id = 1 And Emp_Code = '1' And Firm_id = 1 And Name_e = 'سالم' And Is_Active = 1"),
              1);
    // He becomes number 2 and stays the current record, which the cases below edit.
    AddEmployee(Session(), *f, "خالد");
    struct Case {
        const char* empId;
        const char* nameA;
        const char* nameE;
        const char* message;
    };
    // All cases work on the same record. A refused save leaves it in editing, so each case types
    // number and both names afresh. "1" is a duplicate because the first employee holds it, and
    // the last case is the only one that goes through.
    for (const Case& c :
         {Case{"0", "خالد", "", "Incorrect employee no."}, Case{"2", " ", "", "Incorrect employee name."},
          Case{"1", "خالد", "", "Duplicate Badge id not allowed"},
          // The custody ledgers key an employee by a 16-bit number: one he could not use is
          // no number here either.
          Case{"40000", "خالد", "", "The number must be between 1 and 32767."}, Case{"40", "", "Khaled", ""}}) {
        SCOPED_TRACE(c.empId);
        Type(f->xEmp_id, c.empId);
        Type(f->xName_a, c.nameA);
        Type(f->xName_e, c.nameE);
        Ui().Click(f->btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        // After a refusal the stored row must still be the old one, number 2 with its old name.
        if (*c.message) {
            EXPECT_EQ(Count("Employees", "Emp_id = 2 And Name_a = 'خالد'"), 1);
        }
    }
    EXPECT_EQ(Count("Employees", "Emp_id = 40 And Name_a = 'Khaled' And Name_e = 'Khaled'"), 1);
    // Digits only in the number boxes.
    Ui().SetText(f->xEmp_Code, "12a");
    Ui().Change(f->xEmp_Code);
    EXPECT_NE(f->DataSet().FieldByName("Emp_Code").AsString(), "12a");
}

TEST_P(EmpListTest, SelectAndFindMoveToTheEmployeesDepartment) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    // Department 8 is not among the seeded ones, so this employee exists in the table but has no
    // place in the tree.
    tallyra::testing::AddEmployee(Conn().Db(), 9, "بلا قسم", "Orphan", 8);
    LoginStaff();
    TMerevoEmpList* f = OpenList(Session());
    ASSERT_NE(f, nullptr);
    // Select through its prompt.
    Ui().Click(f->btn_Jump);
    auto& prompt = Module().Form<TUniFormAskFor>();
    EXPECT_EQ(prompt.Prompt_1.Caption(), "Employee no.");
    Ui().SetText(prompt.F1, "5");
    Ui().Click(prompt.btnOk);
    EXPECT_EQ(Current(*f), "3/5");
    struct Case {
        bool find;
        const char* typed;
        const char* current;  // department/employee afterwards
        const char* message;
    };
    // The cases run on from one another, so a failed search must leave the result of the one
    // before: 77, "x1" and 9 all stay at 1/2. "am*" finding employee 5 shows that letter case does
    // not matter, while "_*" finds no one because the underscore is taken literally.
    for (const Case& c :
         {Case{false, "2", "1/2", ""}, Case{false, "77", "1/2", ""}, Case{false, "x1", "1/2", "Incorrect employee no."},
          Case{false, "9", "1/2", "Employee number doesn't exist."}, Case{true, "Ah*", "1/1", ""},
          Case{true, "ah", "1/1", "Employee name doesn't exist."}, Case{true, "*%", "1/17", ""},
          Case{true, "am*", "3/5", ""}, Case{true, "_*", "3/5", "Employee name doesn't exist."}}) {
        SCOPED_TRACE(c.typed);
        Ui().Run([&] { c.find ? f->FindName(c.typed) : f->JumpTo(c.typed); });
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Current(*f), c.current);
    }
}

TEST_P(EmpListTest, EmployeesCustodyNamesKeepTheirNumber) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    // Employee 2 is named by the ledger and employee 3 by an asset check-out, one for each kind of
    // reference.
    Conn().Db().Execute("Insert Into cCust_ledger (Cust_id, Year_id, Month_id) Values (2, 2024, 1)");
    Conn().Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id) Values (1, 1, 3)");
    LoginStaff();
    TMerevoEmpList* f = OpenList(Session());
    ASSERT_NE(f, nullptr);
    for (int emp : {2, 3}) {
        SCOPED_TRACE(emp);
        Ui().Run([&] { f->JumpTo(std::to_string(emp)); });
        // The number box is locked as soon as the employee is reached, not only when a save is
        // tried.
        EXPECT_TRUE(f->xEmp_id.ReadOnly());
        Ui().Click(f->btnDel);
        // The refusal comes instead of the question; the single dialog counted further down
        // belongs to employee 1.
        EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    }
    EXPECT_EQ(Count("Employees"), 5);
    // Employee 1 is named nowhere, which shows that the lock follows the references and is not
    // simply left on from the employees before him.
    Ui().Run([&] { f->JumpTo("1"); });
    EXPECT_FALSE(f->xEmp_id.ReadOnly());
    Ui().Click(f->btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    // The plain question, as he has no attendance rows to lose.
    EXPECT_EQ(Ui().Dialogs().back().Text, "Delete this record");
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Employees", "Emp_id = 1"), 0);
}

// A managed department or group, a job or a task chosen and deleted on its own screen
// before the save: the save names it and writes nothing.
TEST_P(EmpListTest, AChoiceDeletedMeanwhileIsNamedAndNothingIsSaved) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    Conn().Db().Execute("Insert Into Table_02 (Group_id, Name_a, Name_e) Values (4, 'السائقون', 'Drivers')");
    Conn().Db().Execute(
        "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (1, 1, 'محاسب', 'Accountant'), (2, 1, 'تدقيق', "
        "'Audit')");
    LoginStaff();
    TMerevoEmpList* f = OpenList(Session());
    ASSERT_NE(f, nullptr);
    struct Case {
        TUniDBLookupComboBox* combo;
        int key;
        const char* removal;
        const char* message;
    };
    // Each round picks a value while it still exists and removes it before the save, so the box
    // holds a number that only the check made during the save can find missing.
    for (const Case& c : {Case{&f->cmdbManagedDept, 2, "Delete From Firms Where Firm_id = 2",
                               "The chosen department (no. 2) no longer exists. Choose another."},
                          Case{&f->cmdbManagedGroup, 4, "Delete From Table_02 Where Group_id = 4",
                               "The chosen group (no. 4) no longer exists. Choose another."},
                          Case{&f->XJob_id, 1, "Delete From Lists Where List_Id = 1",
                               "The chosen job (no. 1) no longer exists. Choose another."},
                          Case{&f->X_TAsk_id, 1, "Delete From Lists Where List_Id = 2",
                               "The chosen task (no. 1) no longer exists. Choose another."}}) {
        SCOPED_TRACE(c.combo->Name());
        // Brings each round back to employee 2 as he is stored, without the choice of the round
        // before.
        Ui().Run([&] { f->JumpTo("2"); });
        tallyra::testing::ChooseComboKey(Ui(), *c.combo, c.key);
        Conn().Db().Execute(c.removal);  // on its own screen, in another session
        Ui().Click(f->btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        // Null and 0 both mean that nothing is chosen, so Coalesce lets either pass.
        EXPECT_EQ(Count("Employees",
                        "Emp_id = 2 And Coalesce(Manage_Dept_ID, 0) = 0 And Coalesce(Manage_Group_ID, 0) = 0 "
                        "And Coalesce(Job_id, 0) = 0 And Coalesce(Task_id, 0) = 0"),
                  1);
        // Without this the change would still be pending, and the next JumpTo would try to save it
        // on leaving the record and be refused again.
        Ui().Click(f->btnCancel);
    }
}

// Custody money that names a number the register no longer has (from older books): the
// number is never given to a new employee, proposed or typed.
TEST_P(EmpListTest, ANumberCustodyMoneyStillNamesIsNotGivenAgain) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    // 20 is named by a voucher alone and 21 by the ledger alone, so each table has to be looked at
    // to pass this test.
    Conn().Db().Execute(
        "Insert Into cVouchers (Voucher_type, Voucher_id, Voucher_date, Cust_id, Debits, Credits, Pay_method, User_id, "
        "Deleted) Values (1, 1, 20240310, 20, 100, 0, 0, 2, 0)");
    Conn().Db().Execute("Insert Into cCust_ledger (Cust_id, Year_id, Month_id) Values (21, 2024, 3)");
    LoginStaff();
    TMerevoEmpList* f = OpenList(Session());
    ASSERT_NE(f, nullptr);
    Ui().Click(f->btnAdd);
    // The highest employee is 17, which would give 18; the voucher raises it to 21 and the ledger
    // to 22.
    EXPECT_EQ(f->xEmp_id.Text(), "22");
    for (const char* typed : {"20", "21"}) {
        Type(f->xEmp_id, typed);
        Type(f->xName_a, "جديد");
        Ui().Click(f->btnSave);
        // No employee has these numbers, so the duplicate check lets them by and the custody check
        // is the one that speaks.
        EXPECT_EQ(TakeMessage(), "Custody records still name a former employee by this number: choose another.")
            << typed;
    }
    EXPECT_EQ(Count("Employees", "Emp_id In (20, 21)"), 0);
    // An employee renumbered onto it is refused the same way.
    Ui().Click(f->btnCancel);
    Ui().Run([&] { f->JumpTo("17"); });
    Type(f->xEmp_id, "20");
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "Custody records still name a former employee by this number: choose another.");
    // He keeps his old number in the table; the refusal came before anything was written.
    EXPECT_EQ(Count("Employees", "Emp_id = 17"), 1);
    Ui().Click(f->btnCancel);
    Ui().Click(f->btnAdd);
    Type(f->xName_a, "جديد");
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    // The refused attempts used up nothing: the proposal is 22 again, and it can be saved.
    EXPECT_EQ(Count("Employees", "Emp_id = 22"), 1);
}

// Two sessions adding employees get two numbers; a department deleted while an employee is
// saved into it: one of the two wins, and no employee is left without a department.
// An employee numbered past what the custody ledgers hold (from older books) is asked
// about without spoiling the unit he is saved or deleted in.
TEST_P(EmpListTest, AnEmployeeNumberedPastTheLedgersIsReadWithoutAFailure) {
    tallyra::testing::SeedDepartments(Conn().Db());
    // Written straight to the table, since the screen itself would refuse a number past 32767.
    Conn().Db().Execute(
        "Insert Into Employees (Emp_id, Emp_Code, Firm_id, Name_a, Name_e) Values (40000, '40000', 1, 'قديم', 'Old')");
    LoginStaff();
    TMerevoEmpList* f = OpenList(Session());
    ASSERT_NE(f, nullptr);
    Ui().Run([&] { f->JumpTo("40000"); });
    EXPECT_EQ(f->DataSet().FieldByName("Emp_id").AsString(), "40000");
    // The ledger cannot hold 40000, so nothing there can name him, and his number stays open to
    // change. Were it locked, he could never be brought into range.
    EXPECT_FALSE(f->xEmp_id.ReadOnly());
    // He is kept only under a number the ledgers hold.
    Type(f->xName_e, "Older");
    Ui().Click(f->btnSave);
    // Only the name was changed, yet the save is refused: the range is tested on each save and not
    // just when the number changes.
    EXPECT_EQ(TakeMessage(), "The number must be between 1 and 32767.");
    // The refused edit is still open, so the new name goes in together with the new number.
    Type(f->xEmp_id, "41");
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Employees", "Emp_id = 41 And Name_e = 'Older'"), 1);
    // A second such employee, to try the deletion, which also asks the custody tables about a
    // number too large for one of them.
    Conn().Db().Execute(
        "Insert Into Employees (Emp_id, Emp_Code, Firm_id, Name_a, Name_e) Values (40001, '40001', 1, 'قديم', 'Old')");
    Ui().Run([&] { f->JumpTo("40001"); });
    Ui().Click(f->btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Employees", "Emp_id = 40001"), 0);
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Conn().Db())), "");
}

TEST_P(EmpListTest, SavesAndADepartmentsDeletionAtOnce) {
    tallyra::testing::SeedDepartments(Conn().Db());
    // A second session with its own screen and user on the same database, so two users can save at
    // the same moment.
    TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    TMerevoEmpList* f = OpenList(Session());
    TMerevoEmpList* g = OpenList(other);
    ASSERT_TRUE(f && g);
    // Each session is driven by a single thread; the two meet only in the database.
    std::thread second([&] {
        for (int i = 0; i < 3; ++i) AddEmployee(other, *g, "ب" + std::to_string(i));
    });
    for (int i = 0; i < 3; ++i) AddEmployee(Session(), *f, "أ" + std::to_string(i));
    second.join();
    EXPECT_EQ(Count("Employees"), 6);
    // Six rows with different numbers from 1 up and a highest of 6 can only be 1 to 6. A proposal
    // taken by the other session was therefore replaced by the next free number, not refused and
    // not doubled.
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Emp_id) From Employees").AsInt(), 6);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Departments 10, 11 and 12, so what one round leaves behind does not touch the next.
        int firm = 10 + round;
        Conn().Db().Execute(
            "Insert Into Firms (Firm_ID, Firm_Code, Parent_id, Desc_Name_a, Desc_Name_e) Values (?, ?, 0, 'ق', 'D')",
            {firm, std::to_string(firm)});
        TDepTree* tree = nullptr;
        Ui().Run([&] {
            ShowDepTree();
            tree = &Module().Form<TDepTree>();
            // The new department was added behind the screen's back, so the tree is read again
            // before it is chosen for deletion.
            tree->Load();
            tree->FirmsChange(firm);
        });
        other.Ui().Run([&] { g->SelectDepartment(firm); });
        other.Ui().Click(g->btnAdd);
        TypeIn(other, g->xName_a, "موظف");
        // The click only raises the question. The deletion waits for the answer, which is given
        // after the saving thread has started, so the two overlap.
        Ui().Click(tree->btnDel);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        std::thread save([&] { other.Ui().Click(g->btnSave); });
        Ui().Answer(mrYes);
        save.join();
        // Which side is refused differs from run to run, so the messages are taken away unread and
        // the next round starts without them.
        tallyra::testing::TakeLastMessage(other);
        TakeMessage();
        const std::string in = "Firm_id = " + std::to_string(firm);
        // Either the department stayed and holds the employee, or it went and he was refused.
        EXPECT_EQ(Count("Firms", in), Count("Employees", in));
        // Looks at the whole register, so an employee stranded in an earlier round would show as
        // well.
        EXPECT_EQ(Count("Employees", "Not Exists (Select 1 From Firms Where Firms.Firm_id = Employees.Firm_id)"), 0);
        // A refused employee is still pending, and the next SelectDepartment would try to save him
        // before switching.
        other.Ui().Click(g->btnCancel);
    }
}

TALLYRA_DB_ENGINES(EmpListTest);
