#include "shell/FirstStart.h"

#include <gtest/gtest.h>

#include "platform/rtl/IniFile.h"
#include "platform/ui/UiTester.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "shell/PasswordHash.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;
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
    struct Case {
        const char *name, *password, *confirm, *message;
    } refused[] = {
        {"", "pw", "pw", "Type the administrator's name and password."},
        {"boss", "", "", "Type the administrator's name and password."},
        {"boss", "one", "two", "The two passwords differ."},
    };
    for (const Case& c : refused) {
        t->SetText(dialog.XUserName, c.name);
        t->SetText(dialog.XPassword, c.password);
        t->SetText(dialog.XConfirm, c.confirm);
        t->Click(dialog.btnOk);
        ASSERT_FALSE(t->Dialogs().empty());
        EXPECT_EQ(t->Dialogs().back().Text, c.message);
        t->Answer(ui::mrOk);
        EXPECT_FALSE(std::filesystem::exists(root / "files" / "Tallyra.db"));
    }
    t->SetText(dialog.XUserName, "boss");
    t->SetText(dialog.XPassword, "s3cret pass");
    t->SetText(dialog.XConfirm, "s3cret pass");
    t->Click(dialog.btnOk);
    EXPECT_EQ(t->LastAnswer().find("s3cret"), std::string::npos);
    EXPECT_FALSE(dialog.Visible());
    ASSERT_TRUE(m.Conn.Connected());
    EXPECT_TRUE(std::filesystem::exists(root / "files" / "Tallyra.db"));
    EXPECT_EQ(IniFile(root / "files" / "Database.ini").Read("Tallyra", "DataPath", ""), m.FilesPath);
    const std::string stored = m.Conn.Db().Scalar("Select User_pass From secUsers Where User_name = 'boss'").AsString();
    EXPECT_TRUE(VerifyPassword(stored, "s3cret pass"));
    EXPECT_EQ(m.Conn.Db().Scalar("Select Parent_id From secUsers Where User_name = 'boss'").AsInt(), 1);

    // The next operator's page opens on that database without asking again.
    auto next = OpenPage("127.0.0.1");
    EXPECT_TRUE(next->SessionAs<TUniMainModule>().Conn.Connected());
    EXPECT_TRUE(next->Dialogs().empty());
}

}  // namespace
