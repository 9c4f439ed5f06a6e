/*
 * Edits the employee groups in a grid and keeps the members of the current group beside it.
 * RecordChanged compares CurrentGroup with membersOf_ and reloads db2 when they differ. On a save
 * CheckRecord runs the checks and notes the old number of a renumbered group in renumberedFrom_,
 * which AfterSaveInUnit then uses to carry the employees along, so the two depend on that order.
 * Changes of membership go through UpdateMembership, which checks the right, runs the statement
 * through ChangeMembership and reads the members again.
 */
#include "custody/staff/Groups_List.h"

#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/UserRights.h"
#include "custody/staff/Ask_For.h"
#include "custody/staff/Emp_choose.h"
#include "custody/staff/Group_Edit.h"
#include "custody/staff/StaffOpeners.h"
#include "lib/TextUtils.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Groups_List", "Employee Groups", "مجموعات الموظفين");
    RegisterMenuOpener("ShowGroupsList", ShowGroupsList);
});

// The Fx numbers are keys of the message list given in the constructor below. A bad number and a
// duplicate one share message 101.
TMasterListMember GroupsMember() {
    return {
        .ScreenKey = "Groups_List",
        .Table = "Table_02",
        .KeyColumn = "Group_id",
        .ListSql = "Select * From Table_02 Order By Group_id",
        .BadNumberFx = 101,
        .DupNumberFx = 101,
        .ConfirmDeleteFx = 102,
        .Grid = true,
        .OpensOnNew = false,
    };
}

}  // namespace

TGroupsList::TGroupsList(TUniMainModule& module)
    : TMasterListForm(module, "GroupsList", GroupsMember(),
                      {
                          {100, "اسم المجموعة غير صحيح.", "Incorrect group name."},
                          {101, "رقم المجموعة مكرر.", "Duplicated group number."},
                          {102, "حذف هذا السجل ", "Delete this record"},
                      }) {
    SetClientSize(760, 480);
    ArrangeToolbar({&btn_Emps, &btnDel, &btnAdd, &btnCancel, &btnSave, &btnClose});
    G.AddColumn("Group_id", "#", 50);
    G.AddColumn("Name_a", "اسم المجموعة", 150);
    G.AddColumn("Name_e", "Group name", 150);
    G.OnDblClick = [this] { OpenMembersScreen(); };
    pnlMembers.Align = ui::alRight;
    pnlMembers.Width = 360;
    pnlMembersTitle.Align = ui::alTop;
    pnlMembersTitle.Height = 24;
    pnlMemberTools.Align = ui::alTop;
    pnlMemberTools.Height = 40;
    int left = 4;
    for (ui::TUniButton* b : {&btn_Add2, &btn_Del2, &btn_DelAll, &btn_Jump}) {
        b->SetBounds(left, 6, 80, 28);
        left += 84;
    }
    G2.Align = ui::alClient;
    G2.ReadOnly = true;
    G2.SetDataSource(&db2);
    G2.AddColumn("Emp_id", "Emp. no.", 90);
    G2.AddColumn(module.RTL() ? "Name_a" : "Name_e", "Employee name", 240);
    Setup.Caption(*this, "  مجموعات الموظفين", "  Employee Groups")
        .Caption(btn_Emps, "الموظفين", "Emp's")
        .Caption(btnDel, "إلغاء", "Delete")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btnSave, "تخزين", "Save")
        .Caption(btnClose, "خروج", "Close")
        .Caption(pnlMembersTitle, "الموظفين لمجموعة محددة", "Employees for specific group")
        .Caption(btn_Add2, "إضافة", "Add")
        .Caption(btn_Del2, "إلغاء", "Del")
        .Caption(btn_DelAll, "إلغاءالكل", "Delete all ")
        .Caption(btn_Jump, "تحديد", "Select")
        .Column(G, 0, "#", "#")
        .Column(G, 1, "اسم المجموعة", "اسم المجموعة")
        .Column(G, 2, "Group name", "Group name")
        .Column(G2, 0, "رقم الموظف", "Emp. no.")
        .Column(G2, 1, "اسم الموظف", "Employee name")
        .Holder(MSG2);
    btn_Emps.OnClick = [this] { OpenMembersScreen(); };
    btn_Add2.OnClick = [this] {
        // AddMember asks for the current group when OK arrives, so the employee joins the group
        // that is current then, not the one that was current when the picker opened.
        ShowEmpChoose([this](TEmpChoose& picker, ui::TModalResult r) {
            if (r != ui::mrOk) return;
            AddMember(picker.SelectedEmpId);
        });
    };
    btn_Del2.OnClick = [this] { RemoveMember(); };
    btn_DelAll.OnClick = [this] { RemoveAllMembers(); };
    btn_Jump.OnClick = [this] {
        if (db2.RecordCount() == 0) return;
        AskForText(
            [this](TUniFormAskFor& f, ui::TModalResult r) {
                if (r == ui::mrOk) JumpToMember(f.Text());
            },
            MSG2.GetItem(10), MSG2.GetItem(11), false, "");
    };
    InitMasterForm();
    LoadMembers();
}

int32_t TGroupsList::CurrentGroup() {
    Tx60ADODataSet& db = DataSet();
    // A record being inserted counts as no group, since its number is not stored yet and no
    // employee can refer to it.
    if (!db.Active() || db.IsEmpty() || db.State() == TDataSetState::dsInsert) return 0;
    return FieldAsInt(F("Group_id"), db.State() == TDataSetState::dsEdit);
}

void TGroupsList::LoadMembers() {
    // Set before the query, so a failed read is not repeated by RecordChanged at each later event
    // on the same group.
    membersOf_ = CurrentGroup();
    try {
        db2.Open(Conn().Db(), "Select Emp_id, Name_a, Name_e, Group_id From Employees Where Group_id = ?", {membersOf_},
                 "Emp_id");
    } catch (const db::DbError& e) {
        // Closed so that the members of the previous group do not stay on view beside the new one.
        db2.Close();
        ShowFailure(this, Name(), e);
    }
    G2.Invalidate();
}

void TGroupsList::RecordChanged(TDataEvent event) {
    // Typing in a field does not move to another record, so the members need no new look.
    if (event == TDataEvent::FieldChanged) return;
    if (CurrentGroup() != membersOf_) LoadMembers();
}

void TGroupsList::CheckRecord() {
    CheckNamePair("Name_a", "Name_e", 100);
    TField& key = F("Group_id");
    // This comes before the range and duplicate checks, so that they see the number as it will be
    // saved. An empty, zero or negative number becomes 0.
    if (key.IsNull() || key.AsLargeInt() <= 0) key.SetValue(0);  // the next number
    CheckKeyRange(101);
    CheckDuplicateKey(101);
    // Set again at each check, so a number left from a save that did not go through is not used
    // later. Renumbering group 5 to 9 stores 5 here; a new group, or an edit that keeps the
    // number, stores Nothing.
    renumberedFrom_ = DataSet().State() == TDataSetState::dsEdit && Changed("Group_id") ? key.OldValue() : Variant();
}

void TGroupsList::AfterSaveInUnit() {
    // Nothing means the number did not change and nobody has to follow. After 5 became 9, the two
    // updates below turn 5 into 9 both for members and for managers.
    if (renumberedFrom_.IsNothing()) return;
    // The members go with their group's new number.
    Variant to = F("Group_id").Value();
    Conn().Db().Execute("Update Employees Set Group_id = ? Where Group_id = ?", {to, renumberedFrom_});
    Conn().Db().Execute("Update Employees Set Manage_Group_ID = ? Where Manage_Group_ID = ?", {to, renumberedFrom_});
    renumberedFrom_ = Variant();
}

// Membership and management are separate columns, and an employee may have this group in just one
// of them, so each gets its own update. The employees themselves stay.
void TGroupsList::BeforeDeleteInUnit(const Variant& key) {
    Conn().Db().Execute("Update Employees Set Group_id = 0 Where Group_id = ?", {key});
    Conn().Db().Execute("Update Employees Set Manage_Group_ID = 0 Where Manage_Group_ID = ?", {key});
}

void TGroupsList::UpdateMembership(const std::string& sql, const db::Params& values, int32_t into) {
    // The right tested is that of this screen; the bulk members screen tests its own,
    // "Group_Edit".
    RequireScreenRight("Groups_List", "Edit");
    ChangeMembership(*this, sql, values, into);
    LoadMembers();
}

void TGroupsList::AddMember(const std::string& chosenEmpId) {
    Currency emp = VarAsCurr(Variant(chosenEmpId));
    int32_t group = CurrentGroup();
    // Unlike the bulk Add, the statement has no condition on the employee's present group, so it
    // also moves him out of another one. With no employee chosen or no saved group, the list is
    // just read again.
    if (emp != Currency() && group > 0)
        UpdateMembership("Update Employees Set Group_id = ? Where Emp_id = ?", {group, Variant(emp)}, group);
    else
        LoadMembers();
}

void TGroupsList::RemoveMember() {
    if (db2.RecordCount() == 0 || db2.CurrentRow() < 0) return;
    UpdateMembership("Update Employees Set Group_id = 0 Where Emp_id = ?", {db2.Current("Emp_id")}, 0);
}

void TGroupsList::RemoveAllMembers() {
    if (db2.RecordCount() == 0) return;
    // Uses the group whose members are on view, so the statement empties the list the user is
    // looking at.
    UpdateMembership("Update Employees Set Group_id = 0 Where Group_id = ?", {membersOf_}, 0);
}

void TGroupsList::JumpToMember(const std::string& typedNumber) {
    int64_t number = 0;
    if (!ParseWholeNumber(typedNumber, number)) ShowErrorAbort(MSG2.GetItem(100), this);
    // The search covers the loaded members alone: an employee of another group is reported as not
    // found, with the same message as text that is not a whole number.
    int row = db2.Locate("Emp_id", Variant(number));
    if (row < 0) {
        ShowMsg(this, MSG2.GetItem(100));
        return;
    }
    G2.SetRow(row);
}

void TGroupsList::OpenMembersScreen() {
    Tx60ADODataSet& db = DataSet();
    if (!db.Active() || db.IsEmpty()) return;
    // A pending edit is saved first so that the members screen gets a stored number. During an
    // insert CurrentGroup would give 0, and the screen would open for no group.
    if (db.State() == TDataSetState::dsEdit || db.State() == TDataSetState::dsInsert) SaveRecord();
    ShowGroupEdit(CurrentGroup());
}

void ShowGroupsList() { ShowStaffScreen<TGroupsList>("GroupsList", "Groups_List"); }

}  // namespace tallyra
