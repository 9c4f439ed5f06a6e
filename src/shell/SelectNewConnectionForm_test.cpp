// The connection wizard in process: its defaults and page flow, Prev keeping entries, the
// name filter, the file picking and upload inside the files folder, the old administrator's
// check before a migration, the gate at every step, and saving only on success.
#include "shell/SelectNewConnectionForm.h"

#include <gtest/gtest.h>

#include "platform/rtl/IniFile.h"
#include "shell/ConnectionTestSupport.h"
#include "shell/MainModule.h"
#include "shell/PasswordHash.h"
#include "shell/SessionConfig.h"
#include "testing/FormShown.h"
#include "testing/ScreenFixture.h"

namespace tallyra {
namespace {

using testing::EngineParam;
using testing::FormShown;

class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        files = SessionConfigFiles(screen.Module());
        // The screen session's address is the operator's here.
        IniFile(files.programIni).Write("DatabaseSetup", "AllowedAddresses", "10.0.0.9");
    }
    // The wizard, with the new database's administrator password typed twice unless told.
    TSelectNewConnectionForm& OpenWizard(bool typeAdminPassword = true) {
        // The opener lives only until this function returns, while the tests go on using the
        // wizard, which holds a connection manager of its own.
        TOrvinAdoConnection opener(screen.Module().Conn, files, false, TSetupRequester{"10.0.0.9", ""});
        Ui().Run([&] { TSelectNewConnectionForm::Open(opener); });
        auto& f = screen.Module().Form<TSelectNewConnectionForm>();
        // Noted while the form exists, because WizardShown must ask by number once a Finish or a
        // refusal may have freed the form behind the returned reference.
        wizard_ = f.Id();
        // A refused wizard is not visible, and then nothing is typed. Otherwise the two equal
        // passwords satisfy the first page, so that Next can leave it.
        if (typeAdminPassword && f.Visible()) {
            Ui().SetText(f.Password1, kAdminPassword);
            Ui().SetText(f.Password2, kAdminPassword);
        }
        return f;
    }
    static constexpr const char* kAdminPassword = "chosen at setup";
    ui::TUiTester& Ui() { return screen.Ui(); }
    // Whether the wizard is still open: a Finish that succeeds, or a refusal that closes
    // it, frees the form, and then nothing of it may be read.
    bool WizardShown() { return FormShown(Ui(), wizard_); }
    int wizard_ = 0;
    // The newest dialog's text, or an empty string when none is open. It has to be read before
    // Dismiss, which answers every open dialog.
    std::string LastMessage() { return Ui().Dialogs().empty() ? "" : Ui().Dialogs().back().Text; }
    void Dismiss() {
        while (!Ui().Dialogs().empty()) Ui().Answer(ui::mrOk);
    }
    // Empty until a configuration has been saved, which is how the tests prove that a failed
    // Finish left the program ini alone.
    std::string DataSource() { return IniFile(files.programIni).Read("Connection", "DataSource", ""); }
    // An older release's file database with one account, in the files folder.
    void PlaceOldDatabase(const std::string& relative) {
        // The relative path may name a subfolder, as "Old/old.db" does, and SQLite does not create
        // folders itself.
        std::filesystem::create_directories((files.filesFolder / relative).parent_path());
        auto c = db::Connection::Open(db::ConnectParams::Sqlite((files.filesFolder / relative).string()));
        // The old layout keeps the password as plain text in sec_Users. After a migration the
        // tests look in secUsers instead and compare through VerifyPassword.
        c->ExecuteDirect("CREATE TABLE sec_Users (User_id INTEGER, User_name VARCHAR(50), User_pass VARCHAR(50))");
        c->ExecuteDirect("CREATE TABLE List_Names (List_Id INTEGER PRIMARY KEY, Name_a VARCHAR(50), Name_e VARCHAR(50))");
        c->Execute("INSERT INTO sec_Users VALUES (1, 'sara', 'secret')");
        // This row is looked up again after the migration, to show that ordinary data came over
        // along with the accounts.
        c->Execute("INSERT INTO List_Names VALUES (1, 'ألوان', 'Colours')");
    }

    testing::TScreenSession screen{EngineParam::Sqlite};
    TConfigFiles files;
};

TEST(WizardNames, OnlyAcceptedCharactersRemain) {
    // The Arabic letters lie far above code unit 237 and are dropped, and so are both spaces,
    // which closes the gap before the bracket.
    EXPECT_EQ(PreventStrangeCharachters("متجر Shop_1 (new)-2"), "Shop_1(new)-2");
    EXPECT_EQ(PreventStrangeCharachters("a/b\\c.d;e"), "abcde");
    // Á is code unit 193, the lowest one accepted, and Ñ is 209, so both stay.
    EXPECT_EQ(PreventStrangeCharachters("ÁÑandú"), "ÁÑand");  // U+00FA is past the accepted range
    // Pins the numbering itself. The other tests compare messages by number only, so a text
    // inserted ahead of these two would go unnoticed there.
    EXPECT_EQ(WizardText(21).english, "Invalid Admin Password.");
    EXPECT_EQ(WizardText(22).english, "Invalid admin User Name");
}

TEST_F(Wizard, DefaultsPageFlowAndANewFileDatabase) {
    auto& f = OpenWizard(false);
    ASSERT_TRUE(f.Visible()) << LastMessage();
    EXPECT_EQ(f.Step(), 1);
    EXPECT_EQ(f.rgEngine.ItemIndex, 0);
    EXPECT_FALSE(f.btnPrev.Enabled);
    EXPECT_FALSE(f.btnFinish.Visible);
    // No built-in password: the administrator's is typed twice before going on.
    EXPECT_EQ(f.UserName.Text(), "Admin");
    EXPECT_EQ(f.Password1.Text(), "");
    struct Case {
        const char *name, *password, *confirm;
        int message;
    };
    // An empty password gives 23, and so does a name of one space even though its passwords agree.
    // Only when name and password are both present does a difference between the two passwords
    // give 24. Each refusal leaves the wizard on step 1.
    for (const Case& c : {Case{"Admin", "", "", 23}, Case{" ", "pw", "pw", 23}, Case{"Admin", "one", "two", 24}}) {
        Ui().SetText(f.UserName, c.name);
        Ui().SetText(f.Password1, c.password);
        Ui().SetText(f.Password2, c.confirm);
        Ui().Click(f.btnNext);
        EXPECT_EQ(LastMessage(), WizardText(c.message).english) << c.name << c.password << c.confirm;
        Dismiss();
        EXPECT_EQ(f.Step(), 1);
    }
    Ui().SetText(f.UserName, "Admin");
    Ui().SetText(f.Password1, kAdminPassword);
    Ui().SetText(f.Password2, kAdminPassword);

    Ui().Click(f.btnNext);
    EXPECT_EQ(f.Step(), 2);
    EXPECT_EQ(f.CbSqlServersList.Text(), "localhost");
    EXPECT_EQ(f.rgAuth.ItemIndex, 0);
    // Choice 0 signs in with the service's own account, so there is no login name to type.
    EXPECT_FALSE(f.eUserName.Enabled);
    Ui().Click(f.btnPrev);
    EXPECT_EQ(f.Step(), 1);

    Ui().SetItemIndex(f.rgEngine, 1);
    Ui().Change(f.rgEngine);
    Ui().Click(f.btnNext);
    // Step counts the operator's progress, not the page number: with the file engine the second
    // step shows Page_4. It is also the last step, hence Finish in place of Next.
    EXPECT_EQ(f.Step(), 2);
    EXPECT_EQ(f.pgCntr.ActivePage(), &f.Page_4);
    EXPECT_TRUE(f.btnFinish.Visible);
    EXPECT_FALSE(f.btnNext.Visible);
    // The files folder, with one trailing delimiter.
    EXPECT_TRUE(f.xDBPath_A.Text().ends_with("/files/")) << f.xDBPath_A.Text();
    EXPECT_EQ(f.xDBPath_A.Text().find("//"), std::string::npos) << f.xDBPath_A.Text();

    // No database name has been typed yet, so Finish answers with message 9, stays open and saves
    // nothing.
    Ui().Click(f.btnFinish);
    EXPECT_EQ(LastMessage(), WizardText(9).english);
    Dismiss();
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(DataSource(), "");

    // The one name is used three times: for the file Shop_1.db, for the section in the database
    // ini and for the DataSource value. The description was never typed, so the ini receives the
    // default "TallyraDB".
    Ui().SetText(f.xNewDBName_A, "Shop_1");
    Ui().Click(f.btnFinish);
    EXPECT_FALSE(WizardShown()) << LastMessage();
    EXPECT_TRUE(std::filesystem::exists(files.filesFolder / "Shop_1.db"));
    EXPECT_EQ(DataSource(), "Shop_1");
    EXPECT_EQ(IniFile(files.DatabaseIni()).Read("Shop_1", "Description", ""), "TallyraDB");
    // Reads the new file directly, without the wizard, to check that the stored password verifies
    // against the one typed on the first page.
    auto created = db::Connection::Open(db::ConnectParams::Sqlite((files.filesFolder / "Shop_1.db").string()));
    EXPECT_TRUE(VerifyPassword(created->Scalar("SELECT User_pass FROM secUsers WHERE User_name = 'Admin'").AsString(),
                               kAdminPassword));
}

TEST_F(Wizard, MigrationChecksTheOldAdministratorAndSavesOnlyOnSuccess) {
    PlaceOldDatabase("Old/old.db");
    auto& f = OpenWizard();
    Ui().SetItemIndex(f.rgEngine, 1);
    Ui().Change(f.rgEngine);
    Ui().Click(f.btnNext);
    Ui().SetItemIndex(f.rgDatabase_A, 2);
    Ui().Change(f.rgDatabase_A);
    // Entries are relative to the files folder and keep their subfolder.
    EXPECT_EQ(f.MigrationDBAccessName2.Items(), std::vector<std::string>{"Old/old.db"});
    // The content is only the opening text of an SQLite file, with no tables behind it. That is
    // enough here, since the upload only has to lengthen the list.
    Ui().Upload(f.UploadDB_A, "another.db", "SQLite format 3");
    ASSERT_EQ(f.MigrationDBAccessName2.Items().size(), 2u);

    Ui().SetText(f.xNewDBName_A_2, "Moved");
    // Only the new name is filled in, with no old file picked and no old administrator typed, and
    // Finish stops at message 20.
    Ui().Click(f.btnFinish);
    EXPECT_EQ(LastMessage(), WizardText(20).english);
    Dismiss();

    struct Case {
        const char* user;
        const char* password;
        int message;
    };
    // A known user with a wrong password gives 21, an unknown user gives 22. Index 0 must still be
    // Old/old.db after the upload, because the uploaded file holds no accounts to check.
    for (const Case& c : {Case{"sara", "wrong", 21}, Case{"nobody", "secret", 22}}) {
        Ui().SetItemIndex(f.MigrationDBAccessName2, 0);
        Ui().SetText(f.MAccessAdminUserName2, c.user);
        Ui().SetText(f.MigrationAccessAdminPassword2, c.password);
        Ui().Click(f.btnFinish);
        EXPECT_EQ(LastMessage(), WizardText(c.message).english) << c.user;
        Dismiss();
        // The old administrator is checked before the target is created, so a refusal leaves no
        // half-made Moved.db to block the next try.
        EXPECT_FALSE(std::filesystem::exists(files.filesFolder / "Moved.db"));
        EXPECT_EQ(DataSource(), "");
        EXPECT_EQ(f.xNewDBName_A_2.Text(), "Moved");  // the entries stay
    }
    Ui().SetItemIndex(f.MigrationDBAccessName2, 0);
    // The account is stored as 'sara', so this Finish succeeds only if the old user name is
    // matched without regard to case.
    Ui().SetText(f.MAccessAdminUserName2, "SARA");
    Ui().SetText(f.MigrationAccessAdminPassword2, "secret");
    Ui().Click(f.btnFinish);
    Dismiss();  // "Migration process completed"
    EXPECT_FALSE(WizardShown());
    EXPECT_EQ(DataSource(), "Moved");
    auto moved = db::Connection::Open(db::ConnectParams::Sqlite((files.filesFolder / "Moved.db").string()));
    EXPECT_EQ(moved->Scalar("SELECT Name_e FROM List_Names").AsString(), "Colours");
    // sara came over; the administrator typed on the first page is the new one's.
    EXPECT_TRUE(
        VerifyPassword(moved->Scalar("SELECT User_pass FROM secUsers WHERE User_name = 'sara'").AsString(), "secret"));
    EXPECT_TRUE(VerifyPassword(moved->Scalar("SELECT User_pass FROM secUsers WHERE User_name = 'Admin'").AsString(),
                               kAdminPassword));
}

// The wizard is opened and filled in while the address is allowed, and the permission is withdrawn
// just before Finish. This shows that the setting is read again rather than remembered from the
// opening.
TEST_F(Wizard, EveryStepChecksTheGate) {
    auto& f = OpenWizard();
    Ui().SetItemIndex(f.rgEngine, 1);
    Ui().Change(f.rgEngine);
    Ui().Click(f.btnNext);
    Ui().SetText(f.xNewDBName_A, "Shop");
    // The operator's address is no longer allowed: Finish is refused and the wizard closes.
    IniFile(files.programIni).Write("DatabaseSetup", "AllowedAddresses", "127.0.0.1");
    Ui().Click(f.btnFinish);
    EXPECT_EQ(LastMessage(), ConnectionText(TConnMsg::NotAllowed).english);
    Dismiss();
    EXPECT_FALSE(WizardShown());
    // The refusal comes before any work: neither the file nor the DataSource entry exists.
    EXPECT_FALSE(std::filesystem::exists(files.filesFolder / "Shop.db"));
    EXPECT_EQ(DataSource(), "");
    // Nor does it open again.
    OpenWizard();
    EXPECT_EQ(LastMessage(), ConnectionText(TConnMsg::NotAllowed).english);
    EXPECT_FALSE(screen.Module().Form<TSelectNewConnectionForm>().Visible());
}

TEST_F(Wizard, ServerPagesKeepEntriesAndListDatabases) {
    // Needs a reachable PostgreSQL server; without one the test is skipped, not failed.
    if (!testing::TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
    const TServerLogin login = testing::ClusterLogin();
    testing::ServerDatabasesToDrop drop;
    auto& f = OpenWizard();
    Ui().Click(f.btnNext);
    // Clears the default "localhost", so Next has no server to test and answers with message 3.
    Ui().SetText(f.CbSqlServersList, "");
    Ui().Click(f.btnNext);
    EXPECT_EQ(LastMessage(), WizardText(3).english);
    Dismiss();
    Ui().SetText(f.CbSqlServersList, login.ServerName);
    Ui().SetItemIndex(f.rgAuth, 1);
    Ui().Change(f.rgAuth);
    // A role the server does not know makes the login test fail with message 6, and the wizard
    // stays on step 2.
    Ui().SetText(f.eUserName, "no_such_role");
    Ui().Click(f.btnNext);
    EXPECT_EQ(LastMessage(), WizardText(6).english);
    Dismiss();
    EXPECT_EQ(f.Step(), 2);
    Ui().SetText(f.eUserName, login.SQLUsr);
    Ui().SetText(f.ePassword, login.SQlpasswrd);
    Ui().Click(f.btnNext);
    ASSERT_EQ(f.Step(), 3) << LastMessage();
    // Going back must not clear the login: the second Next passes the server test with nothing
    // retyped.
    Ui().Click(f.btnPrev);
    EXPECT_EQ(f.eUserName.Text(), login.SQLUsr);
    Ui().Click(f.btnNext);
    ASSERT_EQ(f.Step(), 3);

    Ui().SetItemIndex(f.rgDatabase, 1);
    Ui().Change(f.rgDatabase);
    const auto& listed = f.ExistingSQLDbName.Items();
    // The ordinary database "postgres" is offered, while the template database is kept out of the
    // list.
    EXPECT_NE(std::find(listed.begin(), listed.end(), "postgres"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "template1"), listed.end());
    Ui().SetText(f.XDBDesc, "Head office");
    // Index -1 with a text stands for a name typed into the box instead of picked. A name missing
    // from the list is refused with message 18.
    Ui().SetItemIndex(f.ExistingSQLDbName, -1, "not_listed_db");
    Ui().Click(f.btnFinish);
    EXPECT_EQ(LastMessage(), WizardText(18).english);
    Dismiss();

    Ui().SetItemIndex(f.rgDatabase, 0);
    Ui().Change(f.rgDatabase);
    // The process id keeps parallel runs apart; process 4321 would create Tallyra_Wizard_4321. The
    // name uses only characters the name filter accepts.
    const std::string name = "Tallyra_Wizard_" + std::to_string(getpid());
    // Registered before Finish creates the database, so the name is already noted if a later check
    // fails.
    drop.names.push_back(name);
    Ui().SetText(f.xNewDBName, name);
    Ui().Click(f.btnFinish);
    EXPECT_FALSE(WizardShown()) << LastMessage();
    EXPECT_EQ(DataSource(), name);
    // The description was typed while "existing database" was chosen, and it survives both the
    // refused Finish and the switch to a new database.
    EXPECT_EQ(IniFile(files.DatabaseIni()).Read(name, "Description", ""), "Head office");
}

}  // namespace
}  // namespace tallyra
