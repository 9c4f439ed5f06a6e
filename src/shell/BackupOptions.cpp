/*
 * Shows the installation's backup settings and saves them on OK. LoadOptions copies the main
 * module's SetupData into the boxes and keeps a second copy in shown_; btnOkClick writes the boxes
 * back into SetupData and hands shown_ to SaveSettings for comparison. LoadOptions therefore has
 * to run before OK can be pressed, which the constructor sees to.
 */
#include "shell/BackupOptions.h"

#include "common/UserRights.h"
#include "lib/TextUtils.h"
#include "shell/MainModule.h"
#include "shell/UserFlagBoxes.h"

namespace tallyra {

TBackupOptions::TBackupOptions(TUniMainModule& module) : ui::TUniForm(module, "BackupOptions"), module_(module) {
    StaffGate(*this);
    SetClientSize(420, 220);
    ToolBar.SetBounds(0, 0, 420, 40);
    btnOk.SetBounds(4, 6, 80, 28);
    btnCancel.SetBounds(88, 6, 80, 28);
    Pages.SetBounds(0, 44, 420, 176);
    DoBackup.SetBounds(10, 10, 200, 22);
    pnlBackup.SetBounds(10, 40, 390, 90);
    pnlBackup.Enabled = false;  // the path and count are shown, not edited
    // The labels are wide enough for their Arabic captions.
    lblPath.SetBounds(8, 10, 130, 22);
    BackupPath.SetBounds(140, 8, 240, 24);
    lblCount.SetBounds(8, 46, 130, 22);
    BackupCount.SetBounds(140, 44, 60, 24);
    LinkToAccounts.SetBounds(10, 10, 200, 22);
    btnOk.OnClick = [this] { btnOkClick(); };
    btnCancel.OnClick = [this] { SetModalResult(ui::mrCancel); };
    Setup.Caption(*this, "خيارات النسخ الاحتياطية", "Backup options")
        .Caption(btnOk, "موافق", "Ok")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Caption(Pg_Page_1, "خيارات النسخ الاحتياطية", "Backup options")
        .Caption(pg2, "الربط بنظام الحسابات", "Link to accounting system")
        .Caption(DoBackup, "عمل نسخة احتياطية", "Do Backup")
        .Caption(lblPath, "مسار النسخة الاحتياطية", "Backup path")
        .Caption(lblCount, "عدد النسخ الاحتياطية", "Backup count")
        .Caption(LinkToAccounts, "الربط بنظام الحسابات", "Link to accounts");
    InitUniForm(*this, Setup, ui::bsDialog);
    CloseOnEscape(*this);
    LoadOptions();
}

void TBackupOptions::LoadOptions() {
    // LinkToAccounts sits on this hidden page: it is filled below, but btnOkClick does not write
    // it back.
    pg2.TabVisible = false;
    Pages.SetActivePage(Pg_Page_1);
    const TAppSetupDataRec& s = module_.SetupData;
    // Taken from the same record as the boxes, so the two agree until the user changes something.
    shown_ = s;
    DoBackup.Checked = s.DoBackup;
    BackupPath.Text = s.BackupPath;
    BackupCount.Text = std::to_string(s.BackupCount);
    LinkToAccounts.Checked = s.LinkToAccounts;
}

void TBackupOptions::btnOkClick() {
    // A full copy, because s below refers to the live session record, which is changed before the
    // save is known to succeed.
    const TAppSetupDataRec before = module_.SetupData;
    TAppSetupDataRec& s = module_.SetupData;
    s.DoBackup = DoBackup.Checked();
    s.BackupPath = BackupPath.Text();
    s.BackupCount = StrToIntDef0(BackupCount.Text());
    // Each OK resets the last backup date, even when no box was changed.
    s.BackupLastDate = 0;
    // A refused save (its message shown) keeps the form open and the record as it was.
    if (!module_.SaveSettings(0, &shown_)) {
        // Puts back every field, BackupLastDate included, so the session does not go on with
        // settings that were not stored.
        module_.SetupData = before;
        return;
    }
    SetModalResult(ui::mrOk);
}

void ShowBackupOptions() { UniMainModule().Form<TBackupOptions>().ShowModal(); }

}  // namespace tallyra
