// The crash checks: work killed with SIGKILL at its worst moment, in a child process, and
// the next try afterwards, which finishes and leaves nothing of the killed one behind.
//   - A first start killed while it creates the database, or after its file took the
//     database's name and before the settings named it: the next first start finishes; a
//     file the program did not make is never replaced.
//   - A new server database killed while its tables are made: the next try makes it.
//   - A migration killed mid-copy, into a file and into a server database: the next try
//     migrates, and the killed one's work file or work database is gone; a database that
//     is not ours stays.
//   - A migration of an Access file killed while it reads the working copy: the wizard's
//     next start removes the copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtl/IniFile.h"
#include "platform/ui/UiTester.h"
#include "shell/ConnectionTestSupport.h"
#include "shell/FirstStart.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/PasswordHash.h"
#include "shell/SessionConfig.h"
#include "testing/ChildProcess.h"
#include "testing/ProgramFolderScope.h"
#include "testing/ShippedResources.h"

namespace tallyra {
namespace {

using testing::ConnectionSandbox;
using testing::EngineParam;
using testing::kOperator;
using testing::TestDatabase;

// Runs work in a child process until it calls its argument with a note for the parent;
// the parent then kills the child with SIGKILL, reaps it and returns the note.
std::string KillWhenReached(const std::function<void(const std::function<void(const std::string&)>&)>& work) {
    const testing::TChildEnd end = testing::RunChild(
        [&](const testing::TTell& tell) {
            work([&](const std::string& note) {
                tell(note + "\n");
                for (;;) ::pause();
            });
            ::_exit(3);  // ended without reaching the moment: the parent reads no note
        },
        true);
    EXPECT_TRUE(end.Killed()) << "the child ended by itself: " << end.status;
    return end.told;
}

// The hidden files a killed build leaves in a folder.
std::vector<std::string> WorkFiles(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(".creating-", 0) == 0 || n.rfind(".migrating-", 0) == 0 || n.rfind(".reading-", 0) == 0)
            out.push_back(n);
    }
    return out;
}

bool ServerHas(const std::string& name) {
    auto admin = db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(testing::PgClusterKeywords()));
    return admin->Scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {name}).AsInt() > 0;
}

// The work database a child's log named: "... as tallyra_unfinished_...".
std::string WorkDatabaseOf(const std::string& line) {
    const size_t at = line.rfind(" as ");
    return at == std::string::npos ? std::string() : line.substr(at + 4);
}

// An older release's file database with a few documents.
void FillOldShop(const TestDatabase& old) {
    auto c = old.Connect();
    c->ExecuteDirect(
        "CREATE TABLE Settings (Setting_id INTEGER, Setting_name VARCHAR(50), Setting_value VARCHAR(128), "
        "User_ID INTEGER)");
    c->ExecuteDirect("CREATE TABLE List_Names (List_Id INTEGER PRIMARY KEY, Name_a VARCHAR(50), Name_e VARCHAR(50))");
    c->ExecuteDirect(
        "CREATE TABLE Trans_b (Store_id SMALLINT, Trans_type SMALLINT, Trans_id INTEGER, Row_id INTEGER, "
        "Item_id VARCHAR(15), Trans_date INTEGER, Unit_id SMALLINT, Unit_qty MONEY, Qty MONEY, "
        "PRIMARY KEY (Store_id, Trans_type, Trans_id, Row_id))");
    c->Execute("INSERT INTO Settings VALUES (1, 'Version', '3.0.18', 0)");
    c->Execute("INSERT INTO List_Names VALUES (1, 'ألوان', 'Colours')");
    for (int i = 1; i <= 50; ++i)
        c->Execute("INSERT INTO Trans_b VALUES (1, 1, ?, 1, 'A1', 20240101, 1, ?, ?)", {i, Currency(i), Currency(i)});
}

class Killed : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override {
        if (IsServer() && !TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
    }
    bool IsServer() const { return GetParam() == EngineParam::Postgres; }
    TMMConnectionSettings Target() {
        TMMConnectionSettings s(box.files);
        if (IsServer()) {
            s = testing::OnTheCluster(box.files, testing::NewServerDatabaseName("Tallyra_Kill"));
            drop.names.push_back(s.DatabaseName);
        } else {
            s.EngineType = etAccess;
            s.DataPath = box.files.filesFolder.string() + "/";
            s.DatabaseName = "Shop";
        }
        s.Description = "Killed";
        s.AdminGroupName = "Admins";
        s.AdminUserName = "admin";
        s.AdminUserPass = "typed";
        s.InitUSerData = true;
        return s;
    }
    bool Exists(const TMMConnectionSettings& s) {
        return IsServer() ? ServerHas(s.DatabaseName)
                          : std::filesystem::exists(box.files.filesFolder / (s.DatabaseName + ".db"));
    }
    bool Migrate(TOrvinAdoConnection& manager, const TMigrationSource& from, TMMConnectionSettings& to) {
        return IsServer() ? manager.MigrateAccessToSQL(to, from) : manager.MigrateAccessToNewAccess(from, to);
    }
    // What the killed one left: its work database, or its hidden files.
    void ExpectRemains(const std::string& workDatabase) {
        if (IsServer()) {
            ASSERT_FALSE(workDatabase.empty());
            EXPECT_TRUE(ServerHas(workDatabase));
        } else {
            EXPECT_FALSE(WorkFiles(box.files.filesFolder).empty());
        }
    }
    void ExpectNoRemains(const std::string& workDatabase) {
        if (IsServer())
            EXPECT_FALSE(ServerHas(workDatabase)) << workDatabase;
        else
            EXPECT_TRUE(WorkFiles(box.files.filesFolder).empty())
                << ::testing::PrintToString(WorkFiles(box.files.filesFolder));
    }

    ConnectionSandbox box;
    Tx11AdoConnection session;
    testing::ServerDatabasesToDrop drop;
};

// A new database killed after its tables were made, before its account: the name stays
// free, and the next try (of the same name) makes the database.
TEST_P(Killed, CreatingANewDatabase) {
    TMMConnectionSettings s = Target();
    const std::string made = "Database " + s.DatabaseName + ": the tables are made";
    const std::string work = WorkDatabaseOf(KillWhenReached([&](const auto& reached) {
        TOrvinAdoConnection manager(session, box.files, false, kOperator);
        std::string workName;
        manager.LogObserver = [&](const std::string& line) {
            if (line.rfind("Creating database", 0) == 0) workName = line;
            if (line == made) reached(workName);
        };
        IsServer() ? manager.CreateNewSQLServerDatabase(s) : manager.CreateNewAccessDatabase(s);
    }));
    EXPECT_FALSE(Exists(s));
    ExpectRemains(work);

    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(IsServer() ? manager.CreateNewSQLServerDatabase(s) : manager.CreateNewAccessDatabase(s))
        << ::testing::PrintToString(box.Messages());
    EXPECT_TRUE(Exists(s));
    ExpectNoRemains(work);
    auto c = db::Connection::Open(ConnectParamsFor(s));
    EXPECT_EQ(c->Scalar("SELECT User_name FROM secUsers WHERE User_id = 2").AsString(), "admin");
}

// A migration killed mid-copy leaves its work database or file; the next try clears it
// and migrates every row. A database that merely looks like a work database is not ours
// to drop.
TEST_P(Killed, MigratingMidCopy) {
    TestDatabase old(EngineParam::Sqlite);
    FillOldShop(old);
    TMigrationSource from;
    from.file = old.Params().path;
    std::string foreign;
    if (IsServer()) {
        foreign = "tallyra_unfinished_" + std::to_string(::getpid()) + "_mine";
        drop.names.push_back(foreign);
        auto admin = db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(testing::PgClusterKeywords()));
        admin->ExecuteDirect("CREATE DATABASE " + foreign);
    }
    TMMConnectionSettings s = Target();
    const std::string work = WorkDatabaseOf(KillWhenReached([&](const auto& reached) {
        TOrvinAdoConnection manager(session, box.files, false, kOperator);
        std::string workName;
        manager.LogObserver = [&](const std::string& line) {
            if (line.find(" is built as ") != std::string::npos) workName = line;
            if (line == "Start Filling table Trans_b") reached(workName);
        };
        Migrate(manager, from, s);
    }));
    EXPECT_FALSE(Exists(s));
    ExpectRemains(work);

    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(Migrate(manager, from, s)) << ::testing::PrintToString(box.Messages());
    ExpectNoRemains(work);
    auto c = db::Connection::Open(ConnectParamsFor(s));
    EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 50);
    EXPECT_EQ(c->Scalar("SELECT Name_e FROM List_Names").AsString(), "Colours");
    if (IsServer()) {
        EXPECT_TRUE(ServerHas(foreign));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Killed, ::testing::Values(EngineParam::Sqlite, EngineParam::Postgres),
                         testing::EngineParamName);

// The Access file's working copy and the new file of a migration killed while reading it
// are removed when the wizard next opens.
TEST(KilledReading, TheWizardsStartRemovesTheWorkingCopy) {
    const std::filesystem::path sample = tallyra::testing::SampleAccessDatabase();
    ASSERT_TRUE(std::filesystem::exists(sample)) << "scripts/setup.sh unpacks " << sample;
    ConnectionSandbox box;
    Tx11AdoConnection session;
    TMigrationSource from;
    from.file = box.dir.path() / "Sample.mdb";
    std::filesystem::copy_file(sample, from.file);
    TMMConnectionSettings s(box.files);
    s.EngineType = etAccess;
    s.DataPath = box.files.filesFolder.string() + "/";
    s.DatabaseName = "FromAccess";
    s.AdminUserName = "admin";
    s.AdminUserPass = "typed";
    KillWhenReached([&](const auto& reached) {
        TOrvinAdoConnection manager(session, box.files, false, kOperator);
        manager.LogObserver = [&](const std::string& line) {
            if (line == "Migration process started") reached("");
        };
        manager.MigrateAccessToNewAccess(from, s);
    });
    ASSERT_FALSE(WorkFiles(box.files.filesFolder).empty());
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    manager.CreateNewConn();
    EXPECT_EQ(box.wizardOpened, 1);
    EXPECT_TRUE(WorkFiles(box.files.filesFolder).empty()) << ::testing::PrintToString(WorkFiles(box.files.filesFolder));
}

// The first start killed while it creates the default database: the next first start on
// the operator's page creates it, and nothing of the killed one stays.
TEST(KilledFirstStart, TheNextFirstStartCreatesTheDatabase) {
    tallyra::testing::ProgramFolderScope root;
    const std::filesystem::path files = root / "files";
    std::filesystem::create_directories(files);
    KillWhenReached([&](const auto& reached) {
        Tx11AdoConnection conn;
        TOrvinAdoConnection manager(conn, TConfigFiles{files, Folders().iniFile}, false, kOperator);
        TMMConnectionSettings s(manager.Files());
        s.DatabaseName = kDefaultDatabaseName;
        s.EngineType = etAccess;
        s.DataPath = files.string() + "/";
        s.AdminGroupName = "Admins";
        s.AdminUserName = "boss";
        s.AdminUserPass = "first try";
        s.FirstStoreName = "Main";
        manager.LogObserver = [&](const std::string& line) {
            if (line == "Database Tallyra: the tables are made") reached("");
        };
        manager.CreateNewAccessDatabase(s);
    });
    EXPECT_FALSE(std::filesystem::exists(files / "Tallyra.db"));
    ASSERT_FALSE(WorkFiles(files).empty());

    auto t = std::make_unique<ui::TUiTester>(
        std::make_unique<TUniMainModule>(ui::TSessionStart{"127.0.0.1", root / "temp" / "127.0.0.1"}));
    t->Run([&] { t->SessionAs<TUniMainModule>().Form<TMainForm>().Show(); });
    auto& m = t->SessionAs<TUniMainModule>();
    TFirstStart& dialog = m.Form<TFirstStart>();
    ASSERT_TRUE(dialog.Visible());
    t->SetText(dialog.XUserName, "boss");
    t->SetText(dialog.XPassword, "second try");
    t->SetText(dialog.XConfirm, "second try");
    t->SetText(dialog.XStoreName, "Main");
    t->Click(dialog.btnOk);
    for (const ui::TDialogInfo& d : t->Dialogs()) ADD_FAILURE() << d.Text;
    EXPECT_TRUE(m.Conn.Connected());
    EXPECT_TRUE(std::filesystem::exists(files / "Tallyra.db"));
    EXPECT_TRUE(WorkFiles(files).empty()) << ::testing::PrintToString(WorkFiles(files));
}

// The operator's first start page of a new program folder, its connection manager's log
// watched.
struct TFirstStartPage {
    explicit TFirstStartPage(const tallyra::testing::ProgramFolderScope& root,
                             std::function<void(const std::string&)> observer = {})
        : t(std::make_unique<ui::TUiTester>(
              std::make_unique<TUniMainModule>(ui::TSessionStart{"127.0.0.1", root / "temp" / "127.0.0.1"}))) {
        t->Run([&] { m().Form<TMainForm>().Show(); });
        if (!m().ConnManager)
            m().ConnManager = std::make_unique<TOrvinAdoConnection>(m().Conn, SessionConfigFiles(m()), m().RTL(),
                                                                    m().SetupRequester());
        m().ConnManager->LogObserver = std::move(observer);
    }
    TUniMainModule& m() { return t->SessionAs<TUniMainModule>(); }
    TFirstStart& dialog() { return m().Form<TFirstStart>(); }
    void Confirm(const std::string& password) {
        t->SetText(dialog().XUserName, "boss");
        t->SetText(dialog().XPassword, password);
        t->SetText(dialog().XConfirm, password);
        t->SetText(dialog().XStoreName, "Main");
        t->Click(dialog().btnOk);
    }
    std::unique_ptr<ui::TUiTester> t;
};

// The first start killed at each of its steps through its own page: the next first start
// finishes with what its user typed, and nothing of the killed one stays.
TEST(KilledFirstStart, TheNextFirstStartFinishesWhicheverStepWasKilled) {
    for (const std::string step : {"Database Tallyra: the tables are made", "/Tallyra.db created"}) {
        SCOPED_TRACE(step);
        tallyra::testing::ProgramFolderScope root;
        const std::filesystem::path files = root / "files";
        std::filesystem::create_directories(files);
        KillWhenReached([&](const auto& reached) {
            TFirstStartPage page(root, [&](const std::string& line) {
                if (line.ends_with(step)) reached("");
            });
            page.Confirm("first try");
        });

        TFirstStartPage page(root);
        ASSERT_TRUE(page.dialog().Visible());
        page.Confirm("second try");
        for (const ui::TDialogInfo& d : page.t->Dialogs()) ADD_FAILURE() << d.Text;
        EXPECT_TRUE(page.m().Conn.Connected());
        EXPECT_TRUE(WorkFiles(files).empty()) << ::testing::PrintToString(WorkFiles(files));
        EXPECT_FALSE(std::filesystem::exists(files / ".Tallyra.first-start"));
        auto c = db::Connection::Open(db::ConnectParams::Sqlite((files / "Tallyra.db").string()));
        EXPECT_TRUE(
            VerifyPassword(c->Scalar("SELECT User_pass FROM secUsers WHERE User_id = 2").AsString(), "second try"));
        EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM secUsers").AsInt(), 2);
    }
}

// A "Tallyra.db" the program did not make, put there before any first start or in place of
// the one a killed first start left, is refused and stays as it was.
TEST(KilledFirstStart, AFileItDidNotMakeIsNeverReplaced) {
    for (const bool afterAKill : {false, true}) {
        SCOPED_TRACE(afterAKill ? "in place of a killed first start's file" : "before any first start");
        tallyra::testing::ProgramFolderScope root;
        const std::filesystem::path files = root / "files";
        std::filesystem::create_directories(files);
        if (afterAKill)
            KillWhenReached([&](const auto& reached) {
                TFirstStartPage page(root, [&](const std::string& line) {
                    if (line.ends_with("/Tallyra.db created")) reached("");
                });
                page.Confirm("first try");
            });
        // Written beside and renamed in: a file of its own, never the killed one's.
        { std::ofstream(files / "theirs.db") << "not ours"; }
        std::filesystem::rename(files / "theirs.db", files / "Tallyra.db");

        TFirstStartPage page(root);
        ASSERT_TRUE(page.dialog().Visible());
        page.Confirm("second try");
        const std::vector<ui::TDialogInfo> shown = page.t->Dialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].Text.find("File Already Exists."), std::string::npos) << shown[0].Text;
        EXPECT_FALSE(page.m().Conn.Connected());
        std::ifstream in(files / "Tallyra.db");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not ours");
    }
}

}  // namespace
}  // namespace tallyra
