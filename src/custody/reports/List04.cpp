/*
 * Maintains the tree of locations in L04, where each row names its parent in Parent_id and 0 means
 * the top level. The base form handles the records, while the Tree member handles choices in the
 * tree and the Main and Add buttons. Load reads the rows and the tree again, at the start and
 * after a save or deletion, so the two stay in step. CheckRecord and CheckDeletion protect the
 * parent links from both ends.
 */
#include "custody/reports/List04.h"

#include "common/CustodyTrees.h"
#include "common/FieldConversions.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("List04", "Locations", "الأقسام والمواقع");
    RegisterProc("List04", ShowList04);
});

// No ConfirmDeleteFx is set, so a deletion goes ahead without a question once the checks pass. The
// designated initializers have to stay in the order in which the struct declares its fields.
TMasterListMember LocationsMember() {
    return {
        .ScreenKey = "List04",
        .Table = "L04",
        .KeyColumn = "Item_id",
        .ListSql = "Select * From L04 Order By Parent_id, Item_id",
        .BadNumberFx = 1,
        .DupNameFx = 4,
        .InUseFx = 3,
        // Assets stand in a location; a move names the location it left and the one it
        // went to.
        .InUse = {{"Assets", "Location_id"}, {"Trans_2", "Location_1"}, {"Trans_2", "Location_2"}},
        .LastAfterCancel = false,
        .OpensOnNew = false,
        .RefreshKeepsRecord = true,
    };
}

}  // namespace

TList04::TList04(TUniMainModule& module)
    : TMasterListForm(module, "List04", LocationsMember(),
                      {
                          {1, "رقم القسم أو الادارة غير صحيح", "Incorrect department number"},
                          {2, "الاسم غير صحيح.", "Incorrect name."},
                          {3, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
                           "Can't delete this record because it is already deployed."},
                          {4, "الاسم موجود بالفعل في سجل آخر.", "Name already exists in another record."},
                          {5, "لايمكن إلغاء هذا السجل لوجود سجلات أخرى تابعة له.",
                           "Can't delete this records because there are child records."},
                      }) {
    SetClientSize(780, 360);
    Firms.Align = ui::alLeft;
    Firms.Width = 280;
    ArrangeToolbar({&btnSave, &btnCancel, &btnMain, &btnAdd, &btnDel, &btnClose}, 70);
    PlaceRow(lblFirm_id, xFirm_id, 0, 100);
    PlaceRow(lblName_a, xName_a, 1, 300);
    PlaceRow(lblName_e, xName_e, 2, 300);
    Setup.Caption(*this, "  الأقسام والمواقع", "  Departments tree")
        .Caption(btnSave, "تخزين", "Save")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btnMain, "رئيسي", "Main")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDel, "إلغاء", "Delete")
        .Caption(btnClose, "خروج", "Close")
        .Caption(lblFirm_id, "الرقم", "Number")
        .Caption(lblName_a, "الاسم العربي", "Arabic name")
        .Caption(lblName_e, "الاسم الأجنبي", "English name");
    // The number is given at the save.
    Bind(xFirm_id, "Item_id");
    xFirm_id.ReadOnly = true;
    Bind(xName_a, "Name_a", 50);
    Bind(xName_e, "Name_e", 50);
    btnAdd.OnClick = [this] { Tree.AddClick(); };
    btnMain.OnClick = [this] { Tree.MainClick(); };
    InitMasterForm();
    Load();
}

// The records are read before the tree is loaded. RecordChanged is then called by hand as if the
// record had moved, so that the newly loaded tree shows the current location.
void TList04::Load() {
    Refresh();
    LoadL04Tree(*this, Firms);
    RecordChanged(TDataEvent::Scrolled);
}

void TList04::SetDefaults() {
    // CurParent comes from the button pressed: 0 after Main, the current location after Add. Add
    // with location 2 current gives the new row a Parent_id of 2.
    SetField("Parent_id", Tree.CurParent);
    SetField("Name_a", "");
    SetField("Name_e", "");
}

void TList04::CheckRecord() {
    TField& key = F("Item_id");
    // Only a record being edited must already have a number of 1 or more; a new one gets its
    // number at the save, so a null there is no error.
    if (DataSet().State() == TDataSetState::dsEdit && (key.IsNull() || key.AsLargeInt() < 1)) Refuse(1);
    CheckKeyRange(1);
    // This comes before the duplicate checks because it fills a blank name from the other one.
    // "HEAD OFFICE" typed alone is therefore compared in both columns, and it clashes with "Head
    // office" whatever the letter case.
    CheckNamePair("Name_a", "Name_e", 2);
    CheckDuplicate("Name_a", 4, false);
    CheckDuplicate("Name_e", 4, false);
    // The parent is read under the locations' lock, which a deletion takes too: no
    // location is put under one that went meanwhile.
    const Variant parent = F("Parent_id").Value();
    // Parent 0 is the top level and has no row to look for; another number must be found in L04.
    if (VarAsInt(parent) != 0 && !RecordExistsOn(Conn(), "L04", "Item_id", "Item_id = ?", {parent})) Refuse(1);
}

// Looking for direct children is enough. In a chain of 1, 2 below it and 3 below that, 1 and 2 are
// refused until 3 is gone, then 2 can go, then 1.
void TList04::CheckDeletion() {
    // A location with others below it is kept at every level: its children would be left
    // under a parent that no longer exists.
    if (RecordExistsOn(Conn(), "L04", "Parent_id", "Parent_id = ?", {F("Item_id").Value()})) Refuse(5);
}

void TList04::RecordChanged(TDataEvent event) {
    // Typing in a field does not move to another record, so only the other events make the tree
    // follow.
    if (event != TDataEvent::FieldChanged) Tree.ShowCurrent();
}

void ShowList04() {
    if (!HasPermission("List04", "Open")) return;
    UniMainModule().Form<TList04>().Show();
}

}  // namespace tallyra
