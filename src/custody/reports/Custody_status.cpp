/*
 * Sets up the shared lookup grid for the table Custody_status, again by a description alone. A
 * further table that refers to a state must be added to InUse, or its references will not count as
 * use.
 */
#include "custody/reports/Custody_status.h"

#include "common/Registries.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Custody_status", "Custody status", "حالة العهدة");
    // The command's name ends in a double s, and callers must spell it so.
    RegisterProc("Custodystatuss", ShowCustodystatus);
});

}  // namespace

TCustodystatus::TCustodystatus(TUniMainModule& module)
    : TLookupGrid(module, {.FormName = "Custodystatus",
                           .ScreenKey = "Custody_status",
                           .Table = "Custody_status",
                           .KeyColumn = "Custody_status_id",
                           .CaptionA = "حالة العهدة",
                           .CaptionE = "Custody status",
                           .InUse = {{"Custody_b_REQ", "Custody_status_id"}}}) {}

void ShowCustodystatus() {
    if (!HasPermission("Custody_status", "Open")) return;
    UniMainModule().Form<TCustodystatus>().Show();
}

}  // namespace tallyra
