/*
 * Builds the modal box that shows the program's name, logo and version, with captions in Arabic
 * and English, and opens it from the session's main module.
 */
#include "shell/AppAbout.h"

#include "platform/rtl/ProgramFolders.h"
#include "shell/MainModule.h"
#include "shell/UserFlagBoxes.h"
#include "schema/Schema.h"

namespace tallyra {

TAppAbout::TAppAbout(ui::TUniSession& session) : ui::TUniForm(session, "AppAbout") {
    SetClientSize(360, 220);
    pnlCaption.SetBounds(0, 0, 360, 32);
    Logo.SetBounds(16, 48, 96, 96);
    xappName.SetBounds(128, 56, 220, 26);
    LVer.SetBounds(128, 88, 220, 22);
    lblInfo.SetBounds(128, 116, 220, 44);
    lblInfo.WordWrap = true;
    btnOk.SetBounds(140, 180, 80, 28);
    btnOk.OnClick = [this] { SetModalResult(ui::mrOk); };
    Setup.Caption(*this, "معلومات", "About")
        .Caption(pnlCaption, "معلومات", "About")
        .Caption(xappName, "تاليرا", "Tallyra")
        .Caption(lblInfo, "المخزون والمشتريات والمبيعات ونقاط البيع والمدفوعات",
                 "Stock, purchasing, sales, point of sale and payments")
        .Caption(btnOk, "موافق", "Ok");
    // Runs once Setup holds all the captions registered above.
    InitUniForm(*this, Setup, ui::bsDialog);
    CloseOnEscape(*this);
    // LVer has no caption pair in Setup, so its text is put in directly and is the same in both
    // languages.
    LVer.Caption = std::string(schema::kSchemaVersion);
    Logo.LoadFromFile(Folders().programFolder / "imgs" / "Logo.png");
}

void ShowAppAbout() { UniMainModule().Form<TAppAbout>().ShowModal(); }

}  // namespace tallyra
