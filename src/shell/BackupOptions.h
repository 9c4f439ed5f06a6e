#pragma once
// The backup settings of the installation: whether to back up, where and how many copies.
// Nothing in the system performs a backup: the settings are only kept. The accounting-link
// page is never shown.
#include "common/AppSettings.h"
#include "common/FormSetup.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TBackupOptions : public ui::TUniForm {
public:
    explicit TBackupOptions(TUniMainModule& module);

    // The settings record into the boxes.
    void LoadOptions();
    void btnOkClick();

    ui::TUniPanel ToolBar{*this, "ToolBar"};
    ui::TUniButton btnOk{ToolBar, "btnOk"}, btnCancel{ToolBar, "btnCancel"};
    ui::TUniPageControl Pages{*this, "Pages"};
    ui::TUniTabSheet Pg_Page_1{Pages, "Pg_Page_1"};
    ui::TUniTabSheet pg2{Pages, "pg2"};
    ui::TUniCheckBox DoBackup{Pg_Page_1, "DoBackup"};
    ui::TUniPanel pnlBackup{Pg_Page_1, "pnlBackup"};
    ui::TUniLabel lblPath{pnlBackup, "lblPath"}, lblCount{pnlBackup, "lblCount"};
    ui::TUniEdit BackupPath{pnlBackup, "BackupPath"};
    ui::TUniEdit BackupCount{pnlBackup, "BackupCount"};
    ui::TUniCheckBox LinkToAccounts{pg2, "LinkToAccounts"};

private:
    TUniMainModule& module_;
    // The settings as the boxes were filled: the save writes only what differs from them.
    TAppSetupDataRec shown_;
    TFormSetup Setup{*this};
};

// Shows the backup options modally.
void ShowBackupOptions();

}  // namespace tallyra
