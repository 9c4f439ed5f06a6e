#pragma once
// The connection wizard: the operator chooses the engine (the PostgreSQL server database or
// the SQLite file database), for the server its address and login, then the database: a
// new one, an existing one, or one migrated from an older database. Finish creates, checks
// or migrates through the wizard's own connection manager and, only when that succeeded,
// saves the configuration to "Database.ini" and names it in the program ini
// ("Connection"/"DataSource").
//
// Only the operator (MayConfigureDatabases) sees it: opening it, every server test, every
// list of databases, every Next and Finish checks again, and anyone else gets the
// manager's refusal and the wizard closes; nobody else ever sees a server name or a list.
//
// Old or existing database files are picked from the files under the session's files
// folder (listed by the wizard; an upload puts a file there, "DatabaseSetup"/"MaxUploadMB"
// of the program ini limits its size); no path outside that folder is ever used.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ConnectionSettings.h"
#include "common/FormSetup.h"
#include "lib/BiTextError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"
#include "shell/OrvinAdoConnection.h"

namespace tallyra {

class TUniMainModule;

// The wizard's numbered messages (DBDQLFx), 1-based: the 22 of the connection wizard, then
// 23 and 24 on the administrator's name and password.
const TBiText& WizardText(int number);
// A database name as typed through the name boxes: backspace, "(", ")", "-", "_", digits,
// ASCII letters and the code units 193 to 237 pass; every other character is dropped.
std::string PreventStrangeCharachters(std::string_view typed);

class TSelectNewConnectionForm : public ui::TUniForm {
public:
    explicit TSelectNewConnectionForm(TUniMainModule& module);
    ~TSelectNewConnectionForm() override;

    // Opens the wizard of the manager's session (registered with the connection manager).
    static void Open(TOrvinAdoConnection& manager);

    int Step() const { return step_; }
    TMMConnectionSettings& Settings() { return *settings_; }
    TOrvinAdoConnection& Manager() { return *manager_; }
    // Files under the session's files folder a database can be taken from, relative to it.
    std::vector<std::string> DatabaseFiles() const;

    // Tool bar.
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnPrev{pnlTools, "btnPrev"};
    ui::TUniButton btnCancel{pnlTools, "btnCancel"};
    ui::TUniButton btnNext{pnlTools, "btnNext"};
    ui::TUniButton btnFinish{pnlTools, "btnFinish"};

    ui::TUniPageControl pgCntr{*this, "pgCntr"};
    // 1: the engine.
    ui::TUniTabSheet Page_1{pgCntr, "Page_1"};
    ui::TUniLabel lblPage1{Page_1, "lblPage1"};
    ui::TUniRadioGroup rgEngine{Page_1, "rgEngine"};  // 0 rSQLServer (server), 1 RAccess (file)
    ui::TUniEdit AdminGroup{Page_1, "AdminGroup"};
    // The administrator of a new or migrated database: name and password, typed twice.
    ui::TUniLabel lblAdmin{Page_1, "lblAdmin"};
    ui::TUniEdit UserName{Page_1, "UserName"};
    ui::TUniEdit Password1{Page_1, "Password1"};
    ui::TUniEdit Password2{Page_1, "Password2"};
    // 2: the server.
    ui::TUniTabSheet Page_2{pgCntr, "Page_2"};
    ui::TUniLabel lblPage2{Page_2, "lblPage2"};
    ui::TUniEdit CbSqlServersList{Page_2, "CbSqlServersList"};
    ui::TUniRadioGroup rgAuth{Page_2, "rgAuth"};  // 0 rbWinAuth (the service's account), 1 rbUserLogin
    ui::TUniEdit eUserName{Page_2, "eUserName"};
    ui::TUniEdit ePassword{Page_2, "ePassword"};
    // 3: the server database.
    ui::TUniTabSheet Page_3{pgCntr, "Page_3"};
    ui::TUniLabel lblPage3{Page_3, "lblPage3"};
    ui::TUniRadioGroup rgDatabase{Page_3, "rgDatabase"};  // 0 rbNewDB, 1 rbExistedDB, 2 rbMigrationAccess
    ui::TUniEdit xNewDBName{Page_3, "xNewDBName"};
    ui::TUniComboBox ExistingSQLDbName{Page_3, "ExistingSQLDbName"};
    ui::TUniComboBox MigrationDBAccessName{Page_3, "MigrationDBAccessName"};
    ui::TUniEdit MAccessAdminUserName{Page_3, "MAccessAdminUserName"};
    ui::TUniEdit MigrationAccessAdminPassword{Page_3, "MigrationAccessAdminPassword"};
    ui::TUniEdit MigrationSQLDBName{Page_3, "MigrationSQLDBName"};
    ui::TUniFileUpload UploadDB{Page_3, "UploadDB"};  // puts an old database file into the list
    ui::TUniEdit XDBDesc{Page_3, "XDBDesc"};
    // 4: the file database.
    ui::TUniTabSheet Page_4{pgCntr, "Page_4"};
    ui::TUniLabel lblPage4{Page_4, "lblPage4"};
    ui::TUniEdit XDBDesc_A{Page_4, "XDBDesc_A"};
    ui::TUniRadioGroup rgDatabase_A{Page_4, "rgDatabase_A"};  // 0 rbNewDB_A, 1 rbExistedDB_A, 2 rbUpgradeAccessToAccess
    ui::TUniEdit xNewDBName_A{Page_4, "xNewDBName_A"};
    ui::TUniEdit xDBPath_A{Page_4, "xDBPath_A"};
    ui::TUniComboBox ExistedAccessDBName{Page_4, "ExistedAccessDBName"};
    ui::TUniComboBox MigrationDBAccessName2{Page_4, "MigrationDBAccessName2"};
    ui::TUniEdit MAccessAdminUserName2{Page_4, "MAccessAdminUserName2"};
    ui::TUniEdit MigrationAccessAdminPassword2{Page_4, "MigrationAccessAdminPassword2"};
    ui::TUniEdit xNewDBName_A_2{Page_4, "xNewDBName_A_2"};
    ui::TUniFileUpload UploadDB_A{Page_4, "UploadDB_A"};  // puts a database file into the lists

    // Handlers.
    void Button_Click(ui::TUniButton& sender);
    void rSQLServerClick();
    void rbWinAuthClick();
    void rbNewDBClick();
    void rbAccessCLick();

private:
    void UniFormCreate();
    // False (after the refusal, closing the wizard) when the requester may not configure.
    bool StillAllowed();
    void ShowMsg(int number);
    void ShowPage(ui::TUniTabSheet& page);
    void NextClick();
    void PrevClick();
    void FinishClick();
    bool TestServerPage();
    bool FinishServer();
    bool FinishFile();
    // The old database's administrator checked: true, or false after message 21 or 22.
    bool CheckOldAdmin(const TMigrationSource& source, const std::string& user, const std::string& password);
    // A file picked from the list, resolved inside the files folder; empty when none.
    std::filesystem::path PickedFile(const ui::TUniComboBox& box) const;
    void FillFileLists();
    void FillServerDatabases();
    void SaveAndClose();

    TUniMainModule& module_;
    TFormSetup Setup{*this};
    int step_ = 1;
    std::filesystem::path filesFolder_;
    std::unique_ptr<TMMConnectionSettings> settings_;
    std::unique_ptr<TOrvinAdoConnection> manager_;
    std::vector<std::unique_ptr<ui::TUniLabel>> captions_;  // the boxes' captions, beside them
};

}  // namespace tallyra
