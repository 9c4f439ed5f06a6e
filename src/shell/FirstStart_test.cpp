#include "shell/FirstStart.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "platform/rtl/IniFile.h"
#include "platform/ui/UiTester.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "shell/PasswordHash.h"
#include "testing/FormShown.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;
using tallyra::testing::FormShown;
using ui::TUiTester;

namespace {

struct FirstStartTest : ::testing::Test {
    tallyra::testing::ProgramFolderScope root;

    std::unique_ptr<TUiTester> OpenPage(const std::string& address) {
        auto t = std::make_unique<TUiTester>(
            std::make_unique<TUniMainModule>(ui::TSessionStart{address, root / "temp" / address}));
        t->Run([&] { t->SessionAs<TUniMainModule>().Form<TMainForm>().Show(); });
        return t;
    }
};

TEST_F(FirstStartTest, TheOperatorCreatesTheDefaultDatabaseOnce) {
    // A visitor meanwhile learns that there is no database yet.
    auto visitor = OpenPage("203.0.113.7");
    ASSERT_FALSE(visitor->Dialogs().empty());
    EXPECT_EQ(visitor->Dialogs().back().Text, "The database is not available; please tell the system administrator.");
    EXPECT_FALSE(visitor->SessionAs<TUniMainModule>().Conn.Connected());

    auto t = OpenPage("127.0.0.1");
    auto& m = t->SessionAs<TUniMainModule>();
    TFirstStart& dialog = m.Form<TFirstStart>();
    ASSERT_TRUE(dialog.Visible());
    const int dialogId = dialog.Id();  // OK closes and frees the dialog
    const std::string longFirm(129, 'f');
    const std::string longStore(101, 's');
    struct Case {
        std::string name, password, confirm, firm, store, storeE, message;
    } refused[] = {
        {"", "pw", "pw", "", "S", "", "Type the administrator's name and password."},
        {"boss", "", "", "", "S", "", "Type the administrator's name and password."},
        {"boss", "one", "two", "", "S", "", "The two passwords differ."},
        {"boss", "pw", "pw", "Firm", "  ", "", "Type the first store's name."},
        {"boss", "pw", "pw", longFirm, "S", "", "The firm's name is longer than 128 characters."},
        {"boss", "pw", "pw", "", "S", longStore, "The store's name is longer than 100 characters."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        t->SetText(dialog.XUserName, c.name);
        t->SetText(dialog.XPassword, c.password);
        t->SetText(dialog.XConfirm, c.confirm);
        t->SetText(dialog.XFirmName, c.firm);
        t->SetText(dialog.XStoreName, c.store);
        t->SetText(dialog.XStoreNameE, c.storeE);
        t->Click(dialog.btnOk);
        ASSERT_FALSE(t->Dialogs().empty());
        EXPECT_EQ(t->Dialogs().back().Text, c.message);
        t->Answer(ui::mrOk);
        EXPECT_FALSE(std::filesystem::exists(root / "files" / "Tallyra.db"));
        EXPECT_FALSE(std::filesystem::exists(root / "files" / "Data"));
    }
    t->SetText(dialog.XUserName, "boss");
    t->SetText(dialog.XPassword, "s3cret pass");
    t->SetText(dialog.XConfirm, "s3cret pass");
    t->SetText(dialog.XFirmName, "Noor Trading");
    t->SetText(dialog.XStoreName, "المخزن الرئيسي");
    t->SetText(dialog.XStoreNameE, "");
    t->Click(dialog.btnOk);
    EXPECT_EQ(t->LastAnswer().find("s3cret"), std::string::npos);
    EXPECT_FALSE(FormShown(*t, dialogId));
    ASSERT_TRUE(m.Conn.Connected());
    // The session the first start leaves posts money documents at once, with no new login.
    ASSERT_NE(m.CashLedger, nullptr);
    EXPECT_EQ(m.CashLedger->DBCashConn, &m.Conn);
    ASSERT_NE(m.Stock, nullptr);
    EXPECT_EQ(&m.Stock->DBStockCon, &m.Conn);
    EXPECT_TRUE(std::filesystem::exists(root / "files" / "Tallyra.db"));
    EXPECT_EQ(IniFile(root / "files" / "Database.ini").Read("Tallyra", "DataPath", ""), m.FilesPath);
    const std::string stored = m.Conn.Db().Scalar("Select User_pass From secUsers Where User_name = 'boss'").AsString();
    EXPECT_TRUE(VerifyPassword(stored, "s3cret pass"));
    EXPECT_EQ(m.Conn.Db().Scalar("Select Parent_id From secUsers Where User_name = 'boss'").AsInt(), 1);
    // The first store, both names (the English one copied), allowed to the administrator.
    db::RecordSet store = m.Conn.Db().Query("Select Store_id, Store_name, Store_nameE From Stores");
    ASSERT_EQ(store.RowCount(), 1u);
    EXPECT_EQ(store.Value(0, "Store_name").AsString(), "المخزن الرئيسي");
    EXPECT_EQ(store.Value(0, "Store_nameE").AsString(), "المخزن الرئيسي");
    EXPECT_EQ(m.Conn.Db()
                  .Scalar("Select Count(*) From Stores_user u Join secUsers s On s.User_id = u.User_id "
                          "Where s.User_name = 'boss' And u.Store_id = 1")
                  .AsInt(),
              1);
    EXPECT_EQ(m.SetupData.FirmInfo.FirmName, "Noor Trading");
    EXPECT_TRUE(std::filesystem::is_directory(root / "files" / "Data" / "Photos"));
    // That store is the web shop's and the administrator's default store.
    EXPECT_EQ(m.SetupData.WebDStoreNo, "1");
    TAppSetupDataRec admin;
    LoadSettings(m.Conn, 2, admin, {});
    EXPECT_TRUE(admin.UseDefaultStore);
    EXPECT_EQ(admin.DStoreNo, "1");
    EXPECT_EQ(admin.DStoreName, "المخزن الرئيسي");

    // The next operator's page opens on that database without asking again.
    auto next = OpenPage("127.0.0.1");
    EXPECT_TRUE(next->SessionAs<TUniMainModule>().Conn.Connected());
    EXPECT_TRUE(next->Dialogs().empty());
}

// An installation whose program ini names its database server has its database there, made
// or not: the operator's first page makes no file database beside it, but tries the server
// and, when the database cannot be opened, offers a new connection.
TEST_F(FirstStartTest, AServerTheProgramIniNamesIsTheInstallationsDatabase) {
    IniFile program(Folders().iniFile);
    program.Write("Connection", "Host", (root / "no-server-here").string());
    program.Write("Connection", "Data source", "shop");
    auto t = OpenPage("127.0.0.1");
    auto& m = t->SessionAs<TUniMainModule>();
    EXPECT_FALSE(m.Form<TFirstStart>().Visible());
    EXPECT_FALSE(m.Conn.Connected());
    EXPECT_FALSE(std::filesystem::exists(root / "files" / "Tallyra.db"));
    std::vector<std::string> shown;
    for (const ui::TDialogInfo& d : t->Dialogs()) shown.push_back(d.Text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Error in Datbase Connecttion.", "Create new connection "}));
    EXPECT_EQ(program.Read("Connection", "DataSource", ""), "shop");
}

}  // namespace

// The dialog covers the main form's language button: its own switches the language, which
// this computer keeps, and the page starts again with the dialog in Arabic, every caption
// with it.
TEST_F(FirstStartTest, TheDialogSwitchesTheLanguage) {
    auto t = OpenPage("127.0.0.1");
    auto& m = t->SessionAs<TUniMainModule>();
    TFirstStart& english = m.Form<TFirstStart>();
    ASSERT_TRUE(english.Visible());
    EXPECT_EQ(english.btnLanguage.Caption(), "عربى");
    t->Click(english.btnLanguage);
    EXPECT_TRUE(t->ReloadRequested());
    EXPECT_EQ(IniFile(Folders().iniFile).Read("Lang", "RTL_127.0.0.1_0_0_0"), "1");

    auto again = OpenPage("127.0.0.1");
    auto& arabic = again->SessionAs<TUniMainModule>().Form<TFirstStart>();
    ASSERT_TRUE(arabic.Visible());
    EXPECT_TRUE(arabic.RTL());
    EXPECT_EQ(arabic.Caption(), "بداية التشغيل");
    for (auto [label, caption] : {std::pair{&arabic.lblUserName, "اسم المستخدم"}, {&arabic.lblPassword, "كلمة المرور"},
                                  {&arabic.lblConfirm, "تأكيد"}, {&arabic.lblFirmName, "اسم الشركة"},
                                  {&arabic.lblStoreName, "اسم المخزن (عربي)"},
                                  {&arabic.lblStoreNameE, "اسم المخزن (انجليزي)"}})
        EXPECT_EQ(label->Caption(), caption);
    EXPECT_EQ(arabic.btnOk.Caption(), "موافق");
    EXPECT_EQ(arabic.btnLanguage.Caption(), "English");
    EXPECT_FALSE(std::filesystem::exists(root / "files" / "Tallyra.db"));
}
