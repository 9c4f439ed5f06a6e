/*
 * Checks the session's settings for a terminal and, when none is set, shows a warning whose answer
 * leads on to a setup screen picked by the POS table's rows and the user's rights.
 */
#include "pos/PosStation.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "engine/LedgerFieldWrappers.h"
#include "platform/ui/Dialogs.h"
#include "shell/GeneralOptions.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

std::string NoStationText() {
    return SessionBiText(
        "هذا الجهاز غير معرّف كنقطة بيع. عرّف نقطة البيع من: نقاط البيع ← نقاط البيع، ثم اخترها من: "
        "الادوات ← خيارات البرنامج ← عام (نقطة البيع).",
        "This computer is not set up as a point of sale. Define its terminal in P.O.S → P.O.S, then choose "
        "it in Tools → Options → General (POS).");
}

bool AnyTerminalDefined(TUniMainModule& m) {
    // Rows count whatever their Is_active, since an opened till sets its own terminal's to 0.
    return m.Conn.Db().Scalar("Select Count(*) From POS").AsInt() > 0;
}

// The screen that sets up what is missing, when the user holds its right.
void OpenStationSetUp() {
    TUniMainModule& m = UniMainModule();
    if (!AnyTerminalDefined(m)) {
        if (HasPermission("POS_Edit", "Open")) CallRegisteredProc("POSEdit");
        // Stops here even without the right: the general settings would have no terminal to offer
        // yet.
        return;
    }
    if (HasPermission(kSettingsGeneralKey, "Open")) GeneralOptions().ShowModal();
}

}  // namespace

bool PosStationReady() {
    if (IsPOSStationSet(UniMainModule().SetupData)) return true;
    ui::MessageDlg(NoStationText(), ui::mtWarning, {ui::mrOk}, [](ui::TModalResult) { OpenStationSetUp(); });
    // False whatever the callback opens, so the caller gives up and its command must be run again.
    return false;
}

}  // namespace tallyra
