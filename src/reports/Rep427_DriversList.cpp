/*
 * Prints the whole drivers' table by number through the shared document print, with no form in
 * between.
 */
#include "reports/Rep427_DriversList.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep427_DriversList", "Drivers' list", "قوائم السائقين");
    // Registered both as a procedure and as a report entry; the lambdas drop the bool that
    // PrintRep427 returns.
    RegisterProc("PrintRep427", [] { PrintRep427(); });
    RegisterReportEntry("PrintRep427", "Rep427_DriversList", [] { PrintRep427(); });
});

}  // namespace

TDocumentPrint Rep427Print() {
    return {.ScreenKey = "Rep427_DriversList",
            .Right = TPrintRight::Silent,
            .DataSets = {{"dbx", "Select * From Drivers Order By Driver_id"}},
            .Layout = "427"};
}

bool PrintRep427() { return RunDocumentPrint(Rep427Print()); }

}  // namespace tallyra
