/*
 * Keeps the departments, with one parent per record shown in three places: the Parent_id field,
 * the combo box and the tree. Choosing in the combo box writes the field, and RecordChanged brings
 * the combo box and the tree back in line with the record. Tree.CurParent carries the parent over
 * to SetDefaults when a department is added. A save passes through CheckRecord, which also assigns
 * the key, and a deletion through CheckDeletion and BeforeDeleteInUnit; after either, Load reads
 * the lists again.
 */
#include "custody/staff/Dep_Tree.h"

#include <limits>
#include <set>

#include "common/CustodyTrees.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "custody/staff/StaffOpeners.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    // The key "Dep_Tree" is repeated in DepartmentsMember and ShowDepTree, and the three must
    // agree.
    RegisterScreen("Dep_Tree", "Departments tree", "قوائم الأقسام والإدارات");
    RegisterMenuOpener("ShowDepTree", ShowDepTree);
});

// Employees filed under a department block its deletion with message 101; sub-departments are
// tested apart, in CheckDeletion. MaxKey keeps new keys within the int32_t that FirmsChange takes
// and that CurParent is read as.
TMasterListMember DepartmentsMember() {
    return {
        .ScreenKey = "Dep_Tree",
        .Table = "Firms",
        .KeyColumn = "Firm_id",
        .ListSql = "Select * From Firms Order By Firm_id",
        .InUseFx = 101,
        .InUse = {{"Employees", "Firm_id"}},
        .ConfirmDeleteFx = 102,
        .LastAfterCancel = false,
        .OpensOnNew = false,
        .RefreshKeepsRecord = true,
        .MaxKey = std::numeric_limits<int32_t>::max(),  // Firm_id is a money column
    };
}

}  // namespace

TDepTree::TDepTree(TUniMainModule& module)
    : TMasterListForm(module, "DepTree", DepartmentsMember(),
                      {
                          {100, "لايمكن إلغاء هذا السجل لوجود سجلات أخرى تابعة له.",
                           "Can't delete this records because there are child records."},
                          {101, "لايمكن إلغاء هذا السجل لأنه مستخدم حالياً.",
                           "Can't delete this record because it is already used."},
                          {102, "سيتم إلغاء السجل رقم (@).", "Attempt to delete item (@)."},
                          {104, "الاسم غير صحيح.", "Incorrect name."},
                          {105, "رقم القسم أو الادارة غير صحيح", "Incorrect department number"},
                          {106, "لا يمكن وضع القسم تحت نفسه أو تحت أحد فروعه.",
                           "A department cannot be placed under itself or under one of its sub-departments."},
                      }) {
    SetClientSize(760, 420);
    KeyPreview = true;
    Firms.Align = ui::alLeft;
    Firms.Width = 280;
    ArrangeToolbar({&btnSave, &btnCancel, &btn_Main, &btnAdd, &btnDel, &btnClose});
    PlaceRow(lblFirm_id, xFirm_id, 0, 160);
    PlaceRow(lblName_a, xName_a, 1);
    PlaceRow(lblName_e, xName_e, 2);
    PlaceRow(lblDepartment, cmbDepartment, 3);
    PlaceRow(lblAddress, xAddress, 4);
    PlaceRow(lblPhone, xPhone, 5, 160);
    PlaceRow(lblFax, xFax, 6, 160);
    PlaceRow(lblManagerName, xManagerName, 7);
    Setup.Caption(*this, "  قوائم الأقسام والإدارات", "  Departments tree")
        .Caption(btnSave, "تخزين", "Save")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btn_Main, "رئيسي", "Main")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDel, "إلغاء", "Delete")
        .Caption(btnClose, "خروج", "Close")
        .Caption(lblFirm_id, "رقم القسم أو الإدارة", "Dep. number")
        .Caption(lblName_a, "الاسم العربي", "Arabic name")
        .Caption(lblName_e, "الاسم الأجنبي", "English name")
        .Caption(lblDepartment, "القسم", "Department")
        .Caption(lblAddress, "العنوان", "Address")
        .Caption(lblPhone, "الهاتف", "Phone")
        .Caption(lblFax, "الفاكس", "Fax")
        .Caption(lblManagerName, "اسم المدير", "Manager Name");
    // Despite its name, this edit shows and changes Firm_Code, the typed code; the key Firm_id is
    // bound to no control.
    Bind(xFirm_id, "Firm_Code", 100);
    Bind(xName_a, "Desc_Name_a", 50);
    Bind(xName_e, "Desc_Name_e", 50);
    Bind(xAddress, "Address", 80);
    Bind(xPhone, "Phone", 50);
    Bind(xFax, "Fax", 50);
    Bind(xManagerName, "ManagerName", 50);
    // Add goes through the tree, because the new record's parent has to be in CurParent by the
    // time SetDefaults runs.
    btnAdd.OnClick = [this] { btn_AddClick(); };
    btn_Main.OnClick = [this] { btn_MainClick(); };
    cmbDepartment.OnChange = [this] { cmbDepartmentChange(); };
    InitMasterForm();
    // Comes last, since it needs the bound controls and the opened form to fill.
    Load();
}

// The combo box is filled before the closing RecordChanged, which can only select a parent that is
// already in the list. The refresh keeps the current record, so a save does not throw the user
// back to the first department.
void TDepTree::Load() {
    FillComboBox(cmbDepartment, "Select Firm_id, Desc_Name_a, Desc_Name_e From Firms Order By Firm_id", "Firm_id",
                 "Desc_Name_a", "Desc_Name_e");
    Refresh();
    LoadFirmsTree(*this, Firms);
    // Called directly so that the combo box and the tree's choice are set again after both were
    // refilled.
    RecordChanged(TDataEvent::Scrolled);
}

void TDepTree::btn_MainClick() { Tree.MainClick(); }

void TDepTree::btn_AddClick() { Tree.AddClick(); }

void TDepTree::FirmsChange(int32_t firmId) { Tree.Choose(firmId); }

// Counts the siblings' keys, not their codes: if the children of 2 have the keys 5 and 9, the next
// number is 10 and the code "210". A parent without children starts at 1, so the first one under 7
// gets "71".
std::string TDepTree::NewCode(const Variant& parent) {
    Variant sibling = Conn().GetNextID("Firms", "Firm_id", "Parent_id = ?", {parent});
    int64_t next = sibling.IsNothing() ? 1 : int64_t(sibling.AsFloat());
    return VarCurrText(parent) + std::to_string(next < 1 ? 1 : next);
}

void TDepTree::SetDefaults() {
    SetField("Parent_id", Tree.CurParent);
    // Remembered so that CheckRecord can tell a proposed code from one the user typed.
    proposedCode_ = NewCode(Variant(Tree.CurParent));
    SetField("Firm_Code", proposedCode_);
}

// Refuses a bad record first and assigns the key and code only after that, so a refused new
// department has not used up a number.
void TDepTree::CheckRecord() {
    const bool inserting = DataSet().State() == TDataSetState::dsInsert;
    TField& key = F("Firm_id");
    // A new record gets its key further down, so only a stored one is tested here.
    if (!inserting && FieldAsCurr(key) < Currency(1)) Refuse(105);
    CheckNamePair("Desc_Name_a", "Desc_Name_e", 104);

    // The parent must be a department that is neither this one nor one below it; walked
    // inside the save's unit, under the departments' lock.
    Currency parent = FieldAsCurr(F("Parent_id"));
    Currency self = inserting ? Currency() : FieldAsCurr(key);
    std::set<std::string> seen;
    // Climbs from the chosen parent until it reaches 0, the level above the main departments. With
    // 9 under 4 and 4 under 1, moving 1 under 9 visits 9, 4 and then 1, which is the record
    // itself, and is refused with 106. A main department has parent 0 and skips the loop.
    for (Currency at = parent; at != Currency();) {
        if (!inserting && at == self) Refuse(106);
        if (!seen.insert(at.ToString()).second) break;  // stored rows that already loop
        Variant up = Conn().Db().Scalar("Select Parent_id From Firms Where Firm_id = ?", {Variant(at)});
        // Nothing found for the chosen parent refuses the save; a gap further up only ends the
        // climb.
        if (up.IsNothing()) {
            if (at == parent) Refuse(105);  // the parent went meanwhile
            break;
        }
        at = VarAsCurr(up);
    }

    // The number is taken at the save, not when the form was filled in, as other departments may
    // have been added since. The untouched code is worked out again from the parent as it stands:
    // proposed as "14" under 1, then moved under 2 whose highest child is 6, it is saved as "27".
    if (inserting) {
        key.SetValue(NextKey());
        // A code nobody typed over follows the numbers as they are now.
        if (F("Firm_Code").AsString() == proposedCode_) SetField("Firm_Code", NewCode(F("Parent_id").Value()));
    }
    // Has to follow the key's assignment, because a blank code falls back to the key.
    if (IsBlank(F("Firm_Code").AsString())) SetField("Firm_Code", VarCurrText(key.Value()));
}

// An empty list has no current key to look for. Sub-departments are counted in the table rather
// than in the tree, which may be older than another user's changes.
void TDepTree::CheckDeletion() {
    if (DataSet().IsEmpty()) return;
    if (Conn().Db().Scalar("Select Count(*) From Firms Where Parent_id = ?", {F("Firm_id").Value()}).AsInt() > 0)
        Refuse(100);
}

void TDepTree::BeforeDeleteInUnit(const Variant& key) {
    // Whoever managed the department manages none of it any more, as a deleted group's
    // manager manages no group; the employees' saves read the department under the lock
    // this deletion holds.
    Conn().Db().Execute("Update Employees Set Manage_Dept_ID = 0 Where Manage_Dept_ID = ?", {key});
}

// Fills the (@) of message 102 with the key, not the code: department 12 asks "Attempt to delete
// item (12)."
std::string TDepTree::ConfirmText() { return TrimCopy(VarCurrText(F("Firm_id").Value())); }

void TDepTree::cmbDepartmentChange() {
    Tx60ADODataSet& db = DataSet();
    // An index below 0 means that nothing is chosen, so there is no parent to write.
    if (!db.Active() || db.IsEmpty() || cmbDepartment.ItemIndex() < 0) return;
    Currency parent = VarAsCurr(Variant(cmbDepartment.SelectedValue()));  // before the edit shows the stored one
    // A record being added or edited already takes changes, so only a browsed one is switched to
    // editing. A department chosen under its own branch is accepted here and refused by
    // CheckRecord on saving.
    if (db.State() == TDataSetState::dsBrowse) db.Edit();
    SetField("Parent_id", parent);
}

void TDepTree::RecordChanged(TDataEvent event) {
    Tx60ADODataSet& db = DataSet();
    if (!db.Active()) return;
    if (db.IsEmpty()) {
        // With no departments left, Add creates a main one.
        Tree.CurParent = 0;
        cmbDepartment.SetItemIndex(-1);
        return;
    }
    std::string parent = VarCurrText(F("Parent_id").Value());
    // A parent missing from the list clears the choice, so the previous record's parent does not
    // stay on view.
    if (cmbDepartment.SelectedValue() != parent && !cmbDepartment.SelectValue(parent)) cmbDepartment.SetItemIndex(-1);
    // While a record is being edited or added only the combo box follows. CurParent and the tree
    // wait for a browsed record, so typing in a field does not move the tree.
    if (event == TDataEvent::FieldChanged || db.State() != TDataSetState::dsBrowse) return;
    Tree.CurParent = FieldAsInt(F("Parent_id"));
    Tree.ShowCurrent();
}

// "DepTree" is the form's name as the constructor gives it, and "Dep_Tree" the key its rights are
// kept under.
void ShowDepTree() { ShowStaffScreen<TDepTree>("DepTree", "Dep_Tree"); }

}  // namespace tallyra
