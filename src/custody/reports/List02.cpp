/*
 * Shows the asset classes in one grid and the L02 items of the chosen class in another, where they
 * are edited. A member table gives the shared master form its table, key, reference checks and
 * message numbers, which point into the list the constructor passes. The constructor sets up both
 * grids, loads the classes and chooses the first. From then on a choice runs through SelectClass,
 * which changes class_, the value that both filters the items and is written into new ones.
 */
#include "custody/reports/List02.h"

#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The screen's rights are kept under "List_02" while the command is "List02"; HasPermission and
// ScreenKey need the form with the underscore.
const TRegistrar registration([] {
    RegisterScreen("List_02", "Additional information", "المعلومات الإضافية");
    RegisterProc("List02", ShowList02);
});

TMasterListMember ItemsMember() {
    return {
        .ScreenKey = "List_02",
        .Table = "L02",
        .KeyColumn = "Item_id",
        .InUseFx = 2,
        .InUse = {{"Assets_info", "Item_id"}},
        // The class is read under the classes' lock, which the class's deletion takes too:
        // an item is never left under a class that went meanwhile.
        .Names = {{.Column = "Class_id",
                   .Table = "L05",
                   .KeyColumn = "Item_id",
                   .Required = true,
                   .Fx = 5,
                   .MaxKey = 32767}},
        .ConfirmDeleteFx = 4,
        .Grid = true,
        .OpensOnNew = false,
        .AddEditNeedBoth = true,
    };
}

}  // namespace

TList02::TList02(TUniMainModule& module)
    : TMasterListForm(module, "List02", ItemsMember(),
                      {
                          {1, "من فضلك أدخل الإسم العربي أو الأجنبي.", "Please enter Arabic and English names."},
                          {2, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
                           "Can't delete this record because it is already deployed."},
                          {3, "لاتوجد سجلات لتصنيف الأصول.", "No records for asset classes."},
                          {4, "سيتم حذف هذا السجل ", "This record will be deleted "},
                          {5, "التصنيف غير موجود.", "The class does not exist."},
                      }) {
    SetClientSize(640, 520);
    ArrangeToolbar({&btnAdd, &btnDel, &btnSave, &btnCancel, &btnClose});
    G1.Align = ui::alTop;
    G1.Height = 200;
    G1.ReadOnly = true;
    G1.SetDataSource(&db);
    G1.AddColumn("Name_a", "Arabic name", 280);
    G1.AddColumn("Name_e", "English Name", 280);
    G1.OnSelect = [this] { SelectClass(VarAsInt(db.Current("Item_id"))); };
    G.AddColumn("Item_id", "#", 50).ReadOnly = true;
    G.AddColumn("Name_a", "Arabic Name", 260).MaxLength = 50;
    G.AddColumn("Name_e", "English Name", 260).MaxLength = 50;
    // Column numbers follow the AddColumn calls from 0, so in G the names are 1 and 2 and column 0
    // keeps its "#" in both languages.
    Setup.Caption(*this, "  المعلومات الإضافية", "  Additional information")
        .Caption(btnAdd, "إضافة", "Add")
        .Caption(btnDel, "حذف", "Delete")
        .Caption(btnSave, "حفظ", "Save")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(btnClose, "خروج", "Exit")
        .Column(G1, 0, "الاسم العربي", "Arabic name")
        .Column(G1, 1, "الاسم الانجليزي", "English Name")
        .Column(G, 1, "الاسم العربي", "Arabic Name")
        .Column(G, 2, "الاسم الانجليزي", "English Name");
    // The texts take the session's language first, so the refusal below is in it too.
    InitMasterForm();
    if (Conn().DCount("L05") == 0) ShowErrorAbort(Fx.GetItem(3), this);
    try {
        db.Open(Conn().Db(), "Select Item_id, Name_a, Name_e From L05", {}, "Item_id");
    } catch (const db::DbError& e) {
        db.Close();
        ShowFailure(this, Name(), e);
    }
    if (db.RecordCount() > 0) db.SetCurrentRow(0);
    // Called directly, so the items match the first class before the user has chosen anything.
    SelectClass(VarAsInt(db.Current("Item_id")));
}

// The order matters: LeaveRecord deals with a pending change while class_ still holds the class it
// was made under. Only then does class_ move on, and Refresh reads the list again with class_ as
// its parameter.
void TList02::SelectClass(int32_t classId) {
    LeaveRecord();
    class_ = classId;
    Refresh();
}

void TList02::SetDefaults() {
    // G has no column for the class, so a new item gets it here, from the class chosen above.
    SetField("Class_id", class_);
    SetField("Name_a", "");
    SetField("Name_e", "");
}

void TList02::CheckRecord() {
    // A single name is enough: "Warranty" typed as the English name is stored in both columns, and
    // message 1 appears only when both are blank.
    CheckNamePair("Name_a", "Name_e", 1);
    CheckKeyRange(2);
}

void TList02::CheckDeletion() {
    // The first item stays for every user.
    if (FieldAsInt(F("Item_id")) == 1)
        ShowErrorAbort(
            SessionBiText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"), this);
}

void ShowList02() {
    if (!HasPermission("List_02", "Open")) return;
    UniMainModule().Form<TList02>().Show();
}

}  // namespace tallyra
