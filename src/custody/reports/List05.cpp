#include "custody/reports/List05.h"

#include "common/Registries.h"
#include "common/SessionSql.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("List05", "Classes", "تصنيف الأصول");
    RegisterProc("List05", ShowList05);
});

}  // namespace

TList05::TList05(TUniMainModule& module)
    : TLookupGrid(module, {.FormName = "List05",
                           .ScreenKey = "List05",
                           .Table = "L05",
                           .KeyColumn = "Item_id",
                           .CaptionA = "تصنيف الأصول",
                           .CaptionE = "Classes",
                           .InUse = {{"Assets", "Class_id"}},
                           .UniqueNames = true}) {}

void TList05::CheckDeletion() {
    // Runs again inside the deletion's unit under the classes' lock, which an item's save
    // takes too: a class and a new item of it never both go through.
    if (RecordExistsOn(Conn(), "L02", "Class_id", "Class_id = ?", {F("Item_id").Value()})) Refuse(2);
}

void ShowList05() {
    if (!HasPermission("List05", "Open")) return;
    UniMainModule().Form<TList05>().Show();
}

}  // namespace tallyra
