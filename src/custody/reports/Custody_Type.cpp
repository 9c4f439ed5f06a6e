/*
 * Sets up the shared lookup grid for the table Custody_Type: the class adds no behaviour and only
 * passes its description to TLookupGrid. InUse names the column that is searched for types in use.
 */
#include "custody/reports/Custody_Type.h"

#include "common/Registries.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Custody_Type", "Custody_Type", "انواع العهدة");
    // Callers run "CustodyTypes", while the right is looked up under the screen key
    // "Custody_Type".
    RegisterProc("CustodyTypes", ShowCustodyType);
});

}  // namespace

TCustodyType::TCustodyType(TUniMainModule& module)
    : TLookupGrid(module, {.FormName = "CustodyType",
                           .ScreenKey = "Custody_Type",
                           .Table = "Custody_Type",
                           .KeyColumn = "Custody_Type_id",
                           .CaptionA = "نوع العهدة",
                           .CaptionE = "Custody_Type",
                           .InUse = {{"Custody_List", "Custody_Type_id"}}}) {}

void ShowCustodyType() {
    if (!HasPermission("Custody_Type", "Open")) return;
    UniMainModule().Form<TCustodyType>().Show();
}

}  // namespace tallyra
