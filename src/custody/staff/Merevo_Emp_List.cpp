/*
 * Builds the employee register screen on top of the general master list form, which is told about
 * the table, its key and its references by EmployeesMember(). The chosen department, department_,
 * is the state most of it turns on: it is the parameter of the list query and the default of a new
 * record. The tree, Select and Find all end in SelectDepartment, which saves a pending change,
 * switches the department and reads the list again. A new employee gets a proposed number from
 * NextNumber, and CheckRecord settles that number before it tests the rest of the record. The
 * remaining overrides keep the attendance tables in step when an employee is saved or deleted.
 */
#include "custody/staff/Merevo_Emp_List.h"

#include <algorithm>
#include <limits>

#include "common/CustodyTrees.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/SessionSql.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "custody/staff/Ask_For.h"
#include "custody/staff/StaffOpeners.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// A namespace-scope object, so the screen and its menu opener are registered during static
// initialisation with no call from elsewhere. The key "Emp_List" has to stay the same here, in
// ScreenKey below and in ShowEmpList, since rights are looked up by it.
const TRegistrar registration([] {
    RegisterScreen("Emp_List", "Employees List", "قوائم الموظفين");
    RegisterMenuOpener("ShowEmpList", ShowEmpList);
});

// The numbers ending in Fx are items of the message list in the constructor, so a number changed
// here needs its item there. InUse serves two purposes: it locks the number of an employee who is
// referred to, and NextNumber walks the same list to step past numbers already named. A table
// added to it therefore affects both.
TMasterListMember EmployeesMember() {
    return {
        .ScreenKey = "Emp_List",
        .Table = "Employees",
        .KeyColumn = "Emp_id",
        .BadNumberFx = 111,
        .DupNumberFx = 107,
        .InUseFx = 108,
        // Custody vouchers, the custodian ledger and asset check-outs name the employee by
        // his number: he keeps it, and stays.
        .InUse = {{"CVouchers", "Cust_id"}, {"cCust_ledger", "Cust_id", 32767}, {"Trans_3", "Emp_id"}},
        // His department, the department and group he manages and his job, task and
        // nationality are read again under the locks their deletions take: no employee is
        // left in or over a department, or with a group or list item, that went meanwhile.
        .Names =
            {{.Column = "Firm_id", .Table = "Firms", .KeyColumn = "Firm_id", .Required = true, .Fx = 112},
             {.Column = "Manage_Dept_ID", .Table = "Firms", .KeyColumn = "Firm_id", .What = {"القسم", "department"}},
             {.Column = "Manage_Group_ID",
              .Table = "Table_02",
              .KeyColumn = "Group_id",
              .What = {"المجموعة", "group"},
              .MaxKey = 32767},
             {.Column = "Job_id",
              .Table = "Lists",
              .KeyColumn = "Item_Id",
              .What = {"الوظيفة", "job"},
              .Scope = "List_Id = 1"},
             {.Column = "Task_id",
              .Table = "Lists",
              .KeyColumn = "Item_Id",
              .What = {"المهمة", "task"},
              .Scope = "List_Id = 2"},
             {.Column = "National_id",
              .Table = "LNational",
              .KeyColumn = "National_id",
              .What = {"الجنسية", "nationality"},
              .MaxKey = 32767}},
        .ConfirmDeleteFx = 113,
        .LastAfterCancel = false,
        .RequeryAfterSave = true,
        .OpensOnNew = false,
        // Emp_id is a money column, but the custodian ledger keys an employee by a 16-bit
        // number: a number past it would save here and be refused on every custody voucher.
        .MaxKey = 32767,
    };
}

// Shared by the employee's own department and the one he manages, so both boxes offer the same
// rows in the same order.
constexpr const char* kDepartments =
    "Select Firm_id, Parent_id, Desc_Name_a, Desc_Name_e From Firms Order By Firm_Code";

}  // namespace

// The order of the body matters: controls are placed and bound first, then department_ is chosen,
// then the base form is started, and only then are the lookups and the tree filled.
TMerevoEmpList::TMerevoEmpList(TUniMainModule& module)
    : TMasterListForm(
          module, "EmpList", EmployeesMember(),
          {
              {10, "تحديد", "Jump"},
              {11, "بحث", "Find"},
              {12, "رقم الموظف", "Employee no."},
              {13, "اسم الموظف", "Employee name"},
              {100, "لاتوجد بيانات للفروع والإدارات. من فضلك قم بإعداد شجرة الفروع والإدارات أولاً.",
               "No records for departments. Please define departments first."},
              {101, "اسم الموظف غير صحيح.", "Incorrect employee name."},
              {104, "رقم الموظف غير موجود.", "Employee number doesn't exist."},
              {105, "اسم الموظف غير موجود.", "Employee name doesn't exist."},
              {107, "لا يمكن تكرار رقم البطاقة", "Duplicate Badge id not allowed"},
              {108, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
               "Can't delete this record because it is already deployed."},
              {109, "حذف هذا الموظف سيؤدي الى حذف كل بيانات الحضور  والانصراف خاصتة\nهل تريد الاستمرار ؟",
               "Deleting this employee comes to deleting all his related records\ndo you want to continue ?"},
              {111, "رقم الموظف غير صحيح", "Incorrect employee no."},
              {112, "القسم غير موجود.", "The department does not exist."},
              {113, "حذف هذا السجل ", "Delete this record"},
              {114, "سجلات العهدة ما زالت تحمل هذا الرقم لموظف سابق: اختر رقماً آخر.",
               "Custody records still name a former employee by this number: choose another."},
          }) {
    SetClientSize(1040, 640);
    // The Escape handler below sits on the form, so it needs the keys typed while one of the
    // fields has the focus.
    KeyPreview = true;
    Firms.Align = ui::alLeft;
    Firms.Width = 220;
    ArrangeToolbar({&btnSave, &btnCancel, &btnAdd, &btnDel, &btn_Jump, &btn_Find, &btnRefresh, &btnClose});
    G1.Align = ui::alTop;
    G1.Height = 200;
    G1.ReadOnly = true;
    G1.SetDataSource(&Source());
    G1.AddColumn("Emp_id", "Emp. #", 90);
    // One name column is shown, by the session's language; FindName searches the same one, so what
    // is found is what is seen.
    G1.AddColumn(module.RTL() ? "Name_a" : "Name_e", "Name", 300);
    pnlFields.Align = ui::alClient;
    PlaceRow(lblEmp_id, xEmp_id, 0, 120);
    PlaceRow(lblEmp_Code, xEmp_Code, 1, 120);
    PlaceRow(lblDepartMent, cmbDepartMent, 2);
    PlaceRow(lblName_a, xName_a, 3);
    PlaceRow(lblName_e, xName_e, 4);
    PlaceRow(lblIqama_id, xIqama_id, 5, 160);
    PlaceRow(lblEmail, xEmail, 6);
    PlaceRow(lblJob_id, XJob_id, 7, 200);
    PlaceRow(lblTask_id, X_TAsk_id, 8, 200);
    // The right-hand column. Row 1 is left out of the table because the two check boxes stand
    // there: 10 + 1 * 32 = 42, the top they are given below.
    for (auto [label, control, row] :
         {std::tuple<ui::TUniLabel*, ui::TUniControl*, int>{&lblNational_id, &xNational_id, 0},
          {&lblManagedDept, &cmdbManagedDept, 2},
          {&lblManagedGroup, &cmdbManagedGroup, 3},
          {&lblPhone_No, &xPhone_No, 4},
          {&lblMobile, &xMobile, 5},
          {&lblExt, &xExt, 6},
          {&lblRemarks, &xRemarks, 7}}) {
        label->SetBounds(440, 12 + row * 32, 110, 20);
        // Remarks, in row 7, starts at 10 + 7 * 32 = 234 and is 56 high where the others have 24,
        // so it has to stay the last row.
        control->SetBounds(555, 10 + row * 32, 180, row == 7 ? 56 : 24);
    }
    chkIsManager.SetBounds(440, 42, 130, 22);
    chkIs_Active.SetBounds(575, 42, 130, 22);
    Setup.Caption(*this, "  قوائم الموظفين", "  Employees List")
        .Caption(btnSave, "تخزين", "Save")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDel, "إلغاء", "Delete")
        .Caption(btn_Jump, "تحديد", "Select")
        .Caption(btn_Find, "بحث", "Find")
        .Caption(btnRefresh, "تحديث", "Refresh")
        .Caption(btnClose, "خروج", "Close")
        .Column(G1, 0, "رقم الموظف", "Emp. #")
        .Column(G1, 1, "الاسم", "Name")
        .Caption(lblEmp_id, "رقم الموظف", "Emp. no.")
        .Caption(lblEmp_Code, "كود الموظف", "Emp. Code")
        .Caption(lblDepartMent, "القسم :", " Depart :")
        .Caption(lblName_a, "الاسم العربي", "Arabic name")
        .Caption(lblName_e, "الاسم الانجليزي", "Eng. name")
        .Caption(lblIqama_id, "رقم الإقامة", "Iqama no.")
        .Caption(lblEmail, "البريد الإلكتروني", "Email")
        .Caption(lblJob_id, "الوظيفة", "Job")
        .Caption(lblTask_id, "المهمة", "Task")
        .Caption(lblNational_id, "الجنسية", "National")
        .Caption(chkIsManager, "مدير ؟", "Is Manager ?")
        .Caption(chkIs_Active, "فعال", "Active")
        .Caption(lblManagedDept, "القسم المدار :", "Managed Department :")
        .Caption(lblManagedGroup, "المجموعة المدارة :", "Managed Group :")
        .Caption(lblPhone_No, "الهاتف ", "Phone ")
        .Caption(lblMobile, "الجوال ", "Mobile ")
        .Caption(lblExt, "التحويلة ", "Extension ")
        .Caption(lblRemarks, "ملاحظات ", "Remarks ");
    BindKey(xEmp_id, 15);
    Bind(xEmp_Code, "Emp_Code", 50);
    Bind(xName_a, "Name_a", 50);
    Bind(xName_e, "Name_e", 50);
    Bind(xIqama_id, "Iqama_id", 15);
    // Digits alone still allow an empty box or 0, so CheckRecord has its own test for the number.
    for (ui::TUniEdit* digits : {&xEmp_id, &xEmp_Code, &xIqama_id}) digits->KeyFilter = ui::TKeyFilter::Digits();
    Bind(xEmail, "Email", 200);
    Bind(chkIsManager, "IsManager");
    Bind(chkIs_Active, "Is_Active");
    Bind(xPhone_No, "Phone_No", 15);
    Bind(xMobile, "Mobile", 15);
    Bind(xExt, "Ext", 9);
    xExt.AllowDecimals = false;
    Bind(xRemarks, "Remarks");
    // The prompt answers through a callback, so the jump happens there and not after AskForText;
    // anything but OK leaves the current employee as he is.
    btn_Jump.OnClick = [this] {
        AskForText(
            [this](TUniFormAskFor& f, ui::TModalResult r) {
                if (r == ui::mrOk) JumpTo(f.Text());
            },
            Fx.GetItem(10), Fx.GetItem(12), false, "");
    };
    btn_Find.OnClick = [this] {
        // No longer than the name column searched.
        TField* name = DataSet().Active() ? DataSet().FindField(RTL() ? "Name_a" : "Name_e") : nullptr;
        AskForText(
            [this](TUniFormAskFor& f, ui::TModalResult r) {
                if (r == ui::mrOk) FindName(f.Text());
            },
            Fx.GetItem(11), Fx.GetItem(13), false, "", name && name->Def().size > 0 ? name->Def().size : 0);
    };
    // A change that leaves no node selected is ignored, and the list keeps its department.
    Firms.OnChange = [this](ui::TUniTreeNode* node) {
        if (node) SelectDepartment(node->Data().AsInt());
    };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        // Escape closes the form only when no record is being added or edited, so a half-typed
        // employee is not lost to it; with Shift, Ctrl or Alt the key is left alone.
        if (key.Is("Escape") && !key.Shift && !key.Ctrl && !key.Alt && DataSet().State() == TDataSetState::dsBrowse) {
            key.Handled = true;
            Close();
        }
    };
    // The first department in code order is shown first.
    try {
        // Firm_id breaks ties between equal codes, so the same department comes first each time
        // the screen opens.
        department_ = int32_t(
            VarAsCurr(Conn().Db().Scalar("Select Firm_id From Firms Order By Firm_Code, Firm_id Limit 1")).Trunc());
    } catch (const db::DbError&) {
        // A failed read leaves 0, which GoToEmployee also takes to mean no department.
        department_ = 0;
    }
    // ListParams hands department_ to the list query, so the department has to be known before the
    // base form is started.
    InitMasterForm();
    // The abort leaves the constructor, so the form is never shown and nothing below runs against
    // an empty department table.
    if (Conn().DCount("Firms") == 0) ShowErrorAbort(Fx.GetItem(100), this);
    SetupLookups();
    LoadFirmsTree(*this, Firms);
    // The node can be found only once the tree is loaded, so this comes last.
    Firms.Select(FindTreeNodeByKey(department_, Firms));
}

// Each box has its own dataset and source, even where the SQL is the same, because each stands on
// a different row: an employee may work in department 1 and manage department 2.
void TMerevoEmpList::SetupLookups() {
    const std::string lists =
        "Select Item_id, Name_a As NameA, Name_e As NameE From Lists Where List_id = ? Order By Item_id";
    SetupLookupCombo(*this, xNational_id, nationals_, nationalsSource_,
                     "Select National_id, Name_a As NameA, Name_e As NameE From LNational Order By National_id",
                     "National_id", "National_id", "NameA", "NameE", &Source());
    // Jobs and tasks share the table Lists and differ by the list number alone: 1 here and 2 for
    // tasks. The same numbers stand in the Scope texts of EmployeesMember(), and a change to one
    // side would make the save check a choice against the wrong list.
    SetupLookupCombo(*this, XJob_id, jobs_, jobsSource_, lists, "Job_id", "Item_id", "NameA", "NameE", &Source(), {1});
    SetupLookupCombo(*this, X_TAsk_id, tasks_, tasksSource_, lists, "Task_id", "Item_id", "NameA", "NameE", &Source(),
                     {2});
    SetupLookupCombo(*this, cmbDepartMent, departments_, departmentsSource_, kDepartments, "Firm_id", "Firm_id",
                     "Desc_Name_a", "Desc_Name_e", &Source());
    SetupLookupCombo(*this, cmdbManagedDept, managedDepartments_, managedDepartmentsSource_, kDepartments,
                     "Manage_Dept_ID", "Firm_id", "Desc_Name_a", "Desc_Name_e", &Source());
    SetupLookupCombo(*this, cmdbManagedGroup, groups_, groupsSource_,
                     "Select Group_id, Name_a As NameA, Name_e As NameE From Table_02 Order By Group_id",
                     "Manage_Group_ID", "Group_id", "NameA", "NameE", &Source());
}

// The single placeholder is filled by ListParams; the two must change together.
std::string TMerevoEmpList::ListSql() const { return "Select * From Employees Where Firm_id = ? Order By Emp_id"; }

// Called by the tree and by GoToEmployee. The tree is set at the end so that it follows when the
// change did not come from it.
void TMerevoEmpList::SelectDepartment(int32_t firmId) {
    // First, while department_ still names the old department: the pending record belongs to that
    // list, and if leaving it is refused by an exception the screen stays where it was.
    LeaveRecord();
    department_ = firmId;
    Refresh();
    Firms.Select(FindTreeNodeByKey(firmId, Firms));
}

// Fills a new record with values the user may overwrite. The proposed number is also kept in
// proposedId_, because CheckRecord must later tell an untouched proposal from a number the user
// typed.
void TMerevoEmpList::SetDefaults() {
    SetField("Dur_id", 0);
    SetField("Firm_id", department_);
    SetField("IsManager", false);
    SetField("Is_Active", true);
    proposedId_ = Variant(NextNumber());
    SetField("Emp_id", proposedId_);
    // The code starts as the number's text, and CheckRecord keeps the two together as long as
    // neither was changed by hand.
    SetField("Emp_Code", VarCurrText(proposedId_));
    xEmp_id.SetFocus();
}

// The steps run from the number outwards: a stale proposal is replaced first, so the range,
// duplicate and custody checks and the code all see the number that will be stored. The first
// refusal ends the save, so the order also decides which message appears when several things are
// wrong.
void TMerevoEmpList::CheckRecord() {
    const bool inserting = DataSet().State() == TDataSetState::dsInsert;
    TField& key = F("Emp_id");
    // The number proposed when the record was made may have been taken meanwhile: an
    // untouched proposal follows the numbers as they are now, under the save's lock.
    if (inserting && !proposedId_.IsNothing() && VarAsCurr(key.Value()) == VarAsCurr(proposedId_) &&
        RecordExistsOn(Conn(), "Employees", "Emp_id", "Emp_id = ?", {key.Value()})) {
        // Say two sessions were both offered 4 and the other saved first: this record becomes 5,
        // and its code "4" becomes "5" with it. A code such as "77" typed by the user stays.
        bool codeFollows = F("Emp_Code").AsString() == VarCurrText(proposedId_);
        key.SetValue(NextNumber());
        if (codeFollows) SetField("Emp_Code", VarCurrText(key.Value()));
    }
    // Null is tested before the value is read as an amount. 0 is refused here with the employee's
    // own message, ahead of the general range message.
    if (key.IsNull() || FieldAsCurr(key) < Currency(1)) Refuse(111);
    // One name is enough, as the other is filled from it; two blank ones are refused with item
    // 101.
    CheckNamePair("Name_a", "Name_e", 101);
    // A cleared code falls back to the number, which is why this waits until the number is
    // settled.
    if (IsBlank(F("Emp_Code").AsString())) SetField("Emp_Code", VarCurrText(key.Value()));
    // Ahead of the custody test below, so that one is asked only about numbers a 16-bit ledger
    // column can hold: 40000 stops here.
    CheckKeyRange(111);
    CheckDuplicateKey(107);
    // Custody money or an asset check-out that still names a number (of an employee who
    // went in older books) would become the new holder's.
    if (Changed("Emp_id") && IsKeyInUse(key.Value())) Refuse(114);
}

// Takes the larger of the register's next key and one past the highest number in each custody
// table. With 17 the highest employee, 20 in the vouchers and 21 in the ledger, it goes from 18 to
// 21 to 22.
int32_t TMerevoEmpList::NextNumber() {
    // Past the numbers custody records name too, so a new employee never takes over money
    // or assets that belong to one the register no longer has.
    int64_t next = NextKey();
    db::Connection& db = Conn().Db();
    for (const TInUseRef& ref : Member().InUse) {
        // A database without one of the custody tables is allowed; that table simply has no say in
        // the number.
        if (!TableExists(ref.Table)) continue;
        const Variant highest = db.Scalar("Select Max(" + ref.Column + ") From " + ref.Table);
        // Max over an empty table gives null, which must not be read as a number; next then stays
        // as it was.
        if (!highest.IsNothing()) next = std::max<int64_t>(next, VarAsCurr(highest).Trunc() + 1);
    }
    return int32_t(std::min<int64_t>(next, std::numeric_limits<int32_t>::max()));  // the save refuses past MaxKey
}

// Gives the employee's Dur_id to his attendance rows that still have 0; rows with another value
// keep it. It runs after the record is written, so it uses the number finally stored.
void TMerevoEmpList::AfterSaveInUnit() {
    if (TableExists("Emp_Trans"))
        Conn().Db().Execute("Update Emp_Trans Set Dur_id = ? Where Emp_id = ? And Dur_id = 0",
                            {F("Dur_id").Value(), F("Emp_id").Value()});
}

// Removes the attendance rows that carry the number, so a later employee given the same number
// does not inherit them. Either table may be absent.
void TMerevoEmpList::BeforeDeleteInUnit(const Variant& key) {
    for (const char* table : {"Emp_Trans", "Emp_Days"})
        if (TableExists(table)) Conn().Db().Execute(std::string("Delete From ") + table + " Where Emp_id = ?", {key});
}

// The stronger warning, item 109, is used when attendance rows would go too. The table test comes
// first so that a database without Emp_Trans is not queried for it.
std::string TMerevoEmpList::DeleteQuestion() {
    bool attendance =
        TableExists("Emp_Trans") && RecordExistsOn(Conn(), "Emp_Trans", "Emp_id", "Emp_id = ?", {F("Emp_id").Value()});
    return Fx.GetItem(attendance ? 109 : 113);
}

// The prompt takes free text, so "x1" gets this far and is refused with item 111. The abort keeps
// number, still 0, from being looked up.
void TMerevoEmpList::JumpTo(const std::string& typedNumber) {
    int64_t number = 0;
    if (!ParseWholeNumber(typedNumber, number)) ShowErrorAbort(Fx.GetItem(111), this);
    GoToEmployee(Variant(number));
}

void TMerevoEmpList::FindName(const std::string& typedName) {
    db::Params values;
    // The typed text goes in as a parameter, and "*" is its only wildcard: "Ah*" finds names that
    // begin so, "ah" must match a whole name, and "*%" looks for a real percent sign at the end.
    std::string where = SearchLikeCondition(RTL() ? "Name_a" : "Name_e", StarPattern(typedName), values);
    Variant found;
    try {
        // The search covers all departments, and of several matches the lowest number wins, so the
        // same text leads to the same employee.
        found = Conn().Db().Scalar("Select Emp_id From Employees Where " + where + " Order By Emp_id Limit 1", values);
    } catch (const db::DbError&) {
        found = Variant();  // a failing lookup finds nothing
    }
    if (found.IsNothing()) {
        ShowMsg(this, Fx.GetItem(105));
        return;
    }
    GoToEmployee(found);
}

// Shared end of Select and Find. The target is checked before anything moves, so a failed search
// neither saves a pending change nor switches the list.
void TMerevoEmpList::GoToEmployee(const Variant& empId) {
    Variant department;
    SelectValueOn(Conn(), "Employees", "Firm_id", department, "Emp_id = ?", {empId});
    // An unknown number leaves the variable empty, which reads as zero, so it ends here without a
    // message just like an employee whose department is 0.
    if (VarAsCurr(department) == Currency()) return;
    int32_t firm = int32_t(VarAsCurr(department).Trunc());
    // Employee 9 in department 8, with no such department in the tree, gets item 104 and the
    // current employee stays.
    if (!FindTreeNodeByKey(firm, Firms)) {
        ShowMsg(this, Fx.GetItem(104));
        return;
    }
    SelectDepartment(firm);
    // Only after the switch does the list hold the new department's employees, so the search for
    // him has to follow it.
    DataSet().Locate("Emp_id", std::vector<Variant>{empId});
}

// "EmpList" is the form name the constructor passes to its base class; the two must agree for an
// open screen to be found again.
void ShowEmpList() { ShowStaffScreen<TMerevoEmpList>("EmpList", "Emp_List"); }

}  // namespace tallyra
