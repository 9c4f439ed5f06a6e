/*
 * Checks how a configured database travels from the ini files into TMMConnectionSettings, back to
 * "Database.ini", and on through ConnectParamsFor into connect parameters. Most cases share a
 * fixture that owns a temporary folder, builds both ini paths from it and collects messages in one
 * list, so a test can tell a refusal with a message from a silent one. State builds up within a
 * test: ini entries written earlier still count later, and the settings object is often reused
 * between reads. The last test runs the whole path and opens a real database with the result.
 */
#include "common/ConnectionSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "lib/LibraryDialogs.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/IniFile.h"
#include "platform/ui/UiTester.h"
#include "testing/DbFixture.h"
#include "testing/TempDir.h"

using namespace tallyra;

namespace {

// Binary mode keeps "\r\n" as stored, which the exact line checks below depend on. A file that
// cannot be opened gives an empty string, so a check that some text is absent means something only
// after a successful save.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A files folder and a program ini in a temporary folder, and the messages shown.
class ConfiguredDatabases : public ::testing::Test {
protected:
    // Must stay the first member: files is initialised from dir.path(), and members are built in
    // declaration order.
    tallyra::testing::TempDir dir;
    TConfigFiles files{dir.path() / "files", dir.path() / "TallyraWeb.ini"};
    std::vector<TBiText> shown;
    // Captures this, so the sink and its copies may be used only while the fixture lives.
    TBiMessageSink sink = [this](const TBiText& t) { shown.push_back(t); };

    // Each call makes a new IniFile on the same path, so the tests count on a write through one
    // object being seen by the next.
    IniFile Program() const { return IniFile(files.programIni); }
    IniFile DatabaseIni() const { return IniFile(files.DatabaseIni()); }
    TMMConnectionSettings Settings() { return TMMConnectionSettings(files, sink); }
};

TEST_F(ConfiguredDatabases, ServerGivenInTheProgramIniOverridesDatabaseIni) {
    // Engine 1 sits in the very section asked for below, yet the result is etSQLServer: a Host in
    // the program ini decides before the section is looked at.
    DatabaseIni().Write("Shop", "Engine", "1");
    Program().Write("Connection", "Host", "db.example.com:5433");
    Program().Write("Connection", "Data source", "Firm");

    TMMConnectionSettings s = Settings();
    EXPECT_TRUE(s.ReadDBSettings("Shop"));
    EXPECT_EQ(s.EngineType, etSQLServer);
    EXPECT_EQ(s.ConnectionType, dbctServer);
    EXPECT_FALSE(s.Persist_Security_Info);
    EXPECT_EQ(s.ServerName, "db.example.com:5433");
    EXPECT_EQ(s.DatabaseName, "Firm");
    // Without "User name" and "Password": the defaults, which are settings themselves.
    EXPECT_EQ(s.SQLUsr, "sa");
    EXPECT_EQ(s.SQlpasswrd, DirectServerDefaultLogin(files.programIni).password);
    EXPECT_EQ(s.SQlpasswrd.size(), 2u);

    // The default user name is written as plain text, while the default password and both values
    // of the specific login go through EncodeLetterPairs.
    Program().Write("Connection", "DefaultUserName", "tallyra");
    Program().Write("Connection", "DefaultPassword", EncodeLetterPairs("p@ss"));
    // The name passed does not matter while Host is set: "whatever" and "" give the same server,
    // and neither adds a message.
    s.ReadDBSettings("whatever");
    EXPECT_EQ(s.SQLUsr, "tallyra");
    EXPECT_EQ(s.SQlpasswrd, "p@ss");

    // The default entries are still in the file here, so this shows that "User name" and
    // "Password" outrank them.
    Program().Write("Connection", "User name", EncodeLetterPairs("clerk"));
    Program().Write("Connection", "Password", EncodeLetterPairs("كلمة"));
    s.ReadDBSettings("");
    EXPECT_EQ(s.SQLUsr, "clerk");
    EXPECT_EQ(s.SQlpasswrd, "كلمة");
    EXPECT_TRUE(shown.empty());
}

TEST_F(ConfiguredDatabases, SectionsReadWithTheirDefaults) {
    IniFile db = DatabaseIni();
    db.Write("Server", "Engine", "2");
    db.Write("Server", "ServerName", EncodeLetterPairs("/run/postgresql"));
    db.Write("Odd", "Engine", "7");
    db.Write("Odd", "DataPath", "/srv/odd/");
    db.Write("Odd", "ServerName", EncodeLetterPairs("ignored"));
    db.Write("Plain", "Description", "no engine");

    TMMConnectionSettings s = Settings();
    // False does not mean that nothing was read: the fields below are filled from the section. A
    // missing section also returns false, but leaves the fields alone.
    EXPECT_FALSE(s.ReadDBSettings("Server"));  // the caller judges by the name
    EXPECT_EQ(s.DatabaseName, "Server");
    EXPECT_EQ(s.EngineType, etSQLServer);
    EXPECT_EQ(s.ConnectionType, dbctClient);
    EXPECT_FALSE(s.Persist_Security_Info);
    EXPECT_EQ(s.ServerName, "/run/postgresql");
    EXPECT_EQ(s.SQLUsr, "");

    // Starts the next section from initial values, so that what is checked comes from that section
    // or its defaults and not from the read before.
    s.InitConn();
    s.ReadDBSettings("Odd");
    // An engine number without a special meaning is kept as it is. Its DataPath is read, while the
    // ServerName in the same section is left out.
    EXPECT_EQ(int(s.EngineType), 7);
    EXPECT_EQ(s.DataPath, "/srv/odd/");
    EXPECT_EQ(s.ServerName, "");

    s.InitConn();
    s.ReadDBSettings("plain");  // section names compare without regard to case
    EXPECT_EQ(s.EngineType, etAccess);
    EXPECT_EQ(s.Description, "no engine");
    EXPECT_TRUE(shown.empty());
}

// Without a sink of its own the missing-database box speaks the session's language.
TEST_F(ConfiguredDatabases, MissingDatabaseBoxFollowsTheSessionLanguage) {
    // "DataSource" names a section of "Database.ini"; "Data source", used beside Host above, names
    // the database on the server.
    Program().Write("Connection", "DataSource", "Gone");
    DatabaseIni().Write("Shop", "Engine", "1");
    struct TBoxes : LibraryDialogSink {
        std::vector<std::string> texts;
        // Only records the text. The callback is dropped, so no answer ever reaches the caller.
        void ShowDialog(TT11FormMsg dialog, std::function<void(bool)>) override { texts.push_back(dialog.message); }
    };
    for (bool arabic : {false, true}) {
        ui::TUiTester t(ui::PlainSession(ui::TSessionStart{"1.2.3.4", dir.path() / "c"}, arabic));
        TBoxes boxes;
        bool isAccess = false;
        // Starts as true so that the false expected below can only come from the call.
        bool found = true;
        t.Run([&] {
            // Set and restored inside Run, around the call on the same thread. The previous sink
            // must come back before this pass ends, because boxes is destroyed then and the thread
            // would keep a pointer to it.
            LibraryDialogSink* previous = SetThreadDialogSink(&boxes);
            found = ReadCurrentDBEngine(files, isAccess);
            SetThreadDialogSink(previous);
        });
        EXPECT_FALSE(found);
        ASSERT_EQ(boxes.texts.size(), 1u);
        const TBiText expected = MissingDatabaseText("Gone");
        EXPECT_EQ(boxes.texts[0], arabic ? expected.arabic : expected.english);
    }
}

TEST_F(ConfiguredDatabases, MissingOrUnreadableConfiguration) {
    DatabaseIni().Write("Shop", "Engine", "1");
    TMMConnectionSettings s = Settings();
    // Marker values: a failed read must leave the object as it was, not half filled or reset.
    s.DatabaseName = "kept";
    s.EngineType = etSQLServer;
    EXPECT_FALSE(s.ReadDBSettings("Other"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].arabic, "قاعدة البيانات المحددة غير موجودة.\r\nOther");
    EXPECT_EQ(shown[0].english, "The specified database does not exist.\r\nOther");
    EXPECT_EQ(s.DatabaseName, "kept");
    EXPECT_EQ(s.EngineType, etSQLServer);

    // A "Database.ini" that cannot be read is a failure without a message.
    std::filesystem::remove(files.DatabaseIni());
    // A folder in the file's place makes opening it fail whatever rights the test runs with. The
    // file has to be removed first, or the folder could not be created.
    std::filesystem::create_directories(files.DatabaseIni());
    EXPECT_FALSE(s.ReadDBSettings("Shop"));
    // Still the one message from "Other" above; this failure added none.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(s.DatabaseName, "kept");
    // A name that can be stored, so the refusal comes from the file and not from the name.
    s.DatabaseName = "Shop";
    EXPECT_FALSE(s.SaveDBSettings());
}

TEST_F(ConfiguredDatabases, SavingWritesCodedCredentialsToAnOwnerOnlyFile) {
    TMMConnectionSettings s = Settings();
    s.DatabaseName = "Main";
    s.Description = "Head office";
    s.EngineType = etSQLServer;
    s.ConnectionType = dbctServer;
    s.Persist_Security_Info = true;
    s.ServerName = "db1:5433";
    s.SQLUsr = "owner";
    s.SQlpasswrd = "";
    s.SQLDataPath = "/not/stored";
    ASSERT_TRUE(s.SaveDBSettings());

    const std::string text = ReadWhole(files.DatabaseIni());
    // The section is listed under "[Data Sources]" as well as having its own keys.
    EXPECT_NE(text.find("[Data Sources]\r\nMain=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("password=\r\n"), std::string::npos);
    EXPECT_NE(text.find("ServerName=" + EncodeLetterPairs("db1:5433")), std::string::npos);
    EXPECT_NE(text.find("Persist_Security_Info=1"), std::string::npos);
    // The login must not appear as plain text anywhere in the file.
    EXPECT_EQ(text.find("owner"), std::string::npos);
    EXPECT_EQ(text.find("/not/stored"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(files.DatabaseIni().c_str(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The same name as a file database: the server keys of before stay in the file.
    s.EngineType = etAccess;
    s.DataPath = "/srv/data/";
    ASSERT_TRUE(s.SaveDBSettings());
    TMMConnectionSettings back = Settings();
    back.ReadDBSettings("Main");
    EXPECT_EQ(back.EngineType, etAccess);
    EXPECT_EQ(back.DataPath, "/srv/data/");
    // Empty although the key is still in the file: a file database does not take up server keys.
    // The HasKey check reads the file directly to show that they survived.
    EXPECT_EQ(back.ServerName, "");
    EXPECT_TRUE(DatabaseIni().HasKey("Main", "SQLUsr"));
}

TEST_F(ConfiguredDatabases, SavingRefusesWhatTheFileCannotHold) {
    struct Case {
        const char* name;
        const char* description;
        const char* dataPath;
    };
    // Each row breaks one rule and leaves the other fields harmless. Written raw, "Ma]in" would
    // close its section header early, "a=b" would split at the wrong "=" in the "[Data Sources]"
    // list, and the description with line breaks would begin a section "Other" with Engine 2.
    const Case cases[] = {
        {"", "", ""},
        {" Main", "", ""},
        {"Ma]in", "", ""},
        {"a=b", "", ""},
        {"../x", "", ""},
        {"x\\y", "", ""},
        {";x", "", ""},
        {"a\nb", "", ""},
        {"Main", "one\r\n[Other]\r\nEngine=2", ""},
        {"Main", "", "/srv\n/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.description + "|" + c.dataPath);
        TMMConnectionSettings s = Settings();
        s.DatabaseName = c.name;
        s.Description = c.description;
        s.DataPath = c.dataPath;
        s.EngineType = etAccess;
        EXPECT_TRUE(s.CheckStorable().has_value());
        EXPECT_FALSE(s.SaveDBSettings());
        // No row may create the file, so the check holds on every pass without cleaning up.
        EXPECT_FALSE(std::filesystem::exists(files.DatabaseIni()));
    }
    // A files folder that cannot be written: false, nothing raised.
    std::ofstream(dir / "blocked") << "x";
    // The files folder is an ordinary file here, so nothing can be created beneath it.
    TMMConnectionSettings s(TConfigFiles{dir / "blocked", files.programIni}, sink);
    s.DatabaseName = "Main";
    s.EngineType = etAccess;
    EXPECT_FALSE(s.SaveDBSettings());
}

TEST(ConnectParamsOfSettings, ServerNamesLoginsAndFiles) {
    TConfigFiles files{"/nowhere", "/nowhere/TallyraWeb.ini"};
    struct Case {
        const char* server;
        const char* host;
        const char* port;
    };
    // A port is split off after ":" or ",", and brackets mark where an IPv6 address ends:
    // "[::1]:6000" gives "::1" and "6000", while a bare "::1" stays whole. If the tail is no valid
    // port, the entire text stays the host: 99999 is above 65535, the highest TCP port, and "x" is
    // no number.
    const Case cases[] = {
        {"db.example.com", "db.example.com", ""},
        {"db.example.com:5433", "db.example.com", "5433"},
        {"db,5433", "db", "5433"},
        {"[::1]:6000", "::1", "6000"},
        {"::1", "::1", ""},
        {"/run/postgresql", "/run/postgresql", ""},
        {"db:99999", "db:99999", ""},
        {"db:x", "db:x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        TMMConnectionSettings s(files);
        s.DatabaseName = "Firm";
        s.EngineType = etSQLServer;
        s.ServerName = c.server;
        s.SQLUsr = "clerk";
        s.SQlpasswrd = "secret";
        db::ConnectParams p = ConnectParamsFor(s);
        EXPECT_EQ(p.engine, db::EngineType::Postgres);
        EXPECT_EQ(p.Keyword("host"), c.host);
        EXPECT_EQ(p.Keyword("port"), c.port);
        EXPECT_EQ(p.Keyword("dbname"), "Firm");
        EXPECT_EQ(p.Keyword("user"), "clerk");
        EXPECT_EQ(p.Keyword("password"), "secret");
    }

    TMMConnectionSettings s(files);
    s.DatabaseName = "Firm";
    s.EngineType = etSQLServer;
    s.Persist_Security_Info = true;  // the service's own account, no password
    s.SQLUsr = "clerk";
    s.SQlpasswrd = "secret";
    // Login and password are both set, yet neither may reach the parameters while
    // Persist_Security_Info is true.
    db::ConnectParams peer = ConnectParamsFor(s);
    EXPECT_EQ(peer.Keyword("host"), "");
    EXPECT_EQ(peer.Keyword("user"), "");
    EXPECT_EQ(peer.Keyword("password"), "");

    // Any engine number but the server's is expected to give a file database; 7 shows it. The path
    // is DataPath, the name and ".db": "/srv/data/" and "Firm" give "/srv/data/Firm.db".
    s.EngineType = TMMDBEnginType(7);
    s.DataPath = "/srv/data/";
    db::ConnectParams file = ConnectParamsFor(s);
    EXPECT_EQ(file.engine, db::EngineType::Sqlite);
    EXPECT_EQ(file.path, "/srv/data/Firm.db");
    EXPECT_TRUE(file.mustExist);

    // The name becomes part of a path: joined to "/srv/data/" it would lead to "/etc/x.db",
    // outside the data folder, so it is refused instead of being resolved.
    s.DatabaseName = "../../etc/x";
    EXPECT_THROW(ConnectParamsFor(s), TBiTextError);
    s.DatabaseName = "";
    EXPECT_THROW(ConnectParamsFor(s), TBiTextError);
}

TEST_F(ConfiguredDatabases, DatabaseTypeIsRecordedAndNeverEndsTheServer) {
    TDatabaseTypeInfo info;
    // Nothing configured: refused, nothing written, nothing ended.
    EXPECT_FALSE(InitDatabaseType(files, info, sink));
    EXPECT_FALSE(Program().HasKey("AppDBType", "DBType"));

    // Deliberately contradicts Engine 2 below, to show that the engine found replaces the recorded
    // flag.
    Program().Write("AppDBType", "IsAccess", "1");
    Program().Write("Connection", "DataSource", "Main");
    DatabaseIni().Write("Main", "Engine", "2");
    ASSERT_TRUE(InitDatabaseType(files, info, sink));
    EXPECT_EQ(info.DatabaseType, 2);
    EXPECT_FALSE(info.IsAccessDatabase);
    EXPECT_EQ(info.SqlTrue, 1);
    EXPECT_EQ(info.SqlFalse, 0);
    EXPECT_EQ(Program().Read("AppDBType", "DBType"), "2");
    // The default is true, so a missing key would fail here; false must have been written.
    EXPECT_FALSE(Program().ReadBool("AppDBType", "IsAccess", true));

    DatabaseIni().Write("Main", "Engine", "1");
    ASSERT_TRUE(InitDatabaseType(files, info, sink));
    EXPECT_EQ(info.DatabaseType, 1);
    EXPECT_EQ(info.SqlTrue, 1);  // the flag literal does not depend on the engine

    // An engine number that is neither keeps the recorded choice.
    DatabaseIni().Write("Main", "Engine", "7");
    bool isAccess = false;
    EXPECT_TRUE(ReadCurrentDBEngine(files, isAccess, sink));
    EXPECT_FALSE(isAccess);

    // A name "Database.ini" lacks: the message, then the refusal.
    Program().Write("Connection", "DataSource", "Gone");
    DatabaseIni().Write("Shop", "Engine", "1");
    EXPECT_FALSE(InitDatabaseType(files, info, sink));
    // The list is never cleared in this test, so one entry also proves that the first refusal,
    // with nothing configured, showed no message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], MissingDatabaseText("Gone"));
    EXPECT_FALSE(NoConfiguredDatabaseText().arabic.empty());
}

// A configuration written, read back and opened, on each engine.
class DatabaseIniRoundTrip : public tallyra::testing::DbTest {};

TEST_P(DatabaseIniRoundTrip, OpensTheDatabaseItDescribes) {
    tallyra::testing::TempDir dir;
    TConfigFiles files{dir / "files", dir / "TallyraWeb.ini"};
    TMMConnectionSettings s(files);
    const db::ConnectParams& target = ConnectParams();
    if (IsPostgres()) {
        s.EngineType = etSQLServer;
        s.ConnectionType = dbctClient;
        s.DatabaseName = target.Keyword("dbname");
        // Host and port are joined the way ConnectParamsFor takes them apart; without a port no
        // ":" may be added.
        s.ServerName = target.Keyword("host") + (target.Keyword("port").empty() ? "" : ":" + target.Keyword("port"));
        s.SQLUsr = target.Keyword("user");
        // A fixed text with a blank and Arabic letters, to test the coding and to search for in
        // the file. It is not the target's own password, so the server must accept it for this
        // user.
        s.SQlpasswrd = "s3cret قفل";
    } else {
        s.EngineType = etAccess;
        // Splits the path so that ConnectParamsFor can rebuild it: "/tmp/a/t.db" gives the name
        // "t" and the folder "/tmp/a/". The closing "/" is needed, and the file must end in ".db".
        const std::filesystem::path file(target.path);
        s.DatabaseName = file.stem().string();
        s.DataPath = file.parent_path().string() + "/";
    }
    s.Description = "وصف";
    ASSERT_TRUE(s.SaveDBSettings());
    EXPECT_EQ(ReadWhole(files.DatabaseIni()).find("s3cret"), std::string::npos);

    // A second object, so that equal fields can only have come through the file.
    TMMConnectionSettings back(files);
    back.InitConn();
    back.ReadDBSettings(s.DatabaseName);
    EXPECT_EQ(back.DatabaseName, s.DatabaseName);
    EXPECT_EQ(back.Description, s.Description);
    EXPECT_EQ(back.EngineType, s.EngineType);
    EXPECT_EQ(back.DataPath, s.DataPath);
    EXPECT_EQ(back.ServerName, s.ServerName);
    EXPECT_EQ(back.SQLUsr, s.SQLUsr);
    EXPECT_EQ(back.SQlpasswrd, s.SQlpasswrd);
    EXPECT_EQ(back.ConnectionType, IsPostgres() ? dbctClient : dbctNone);

    // The row goes in through the fixture's own connection and is looked up through the configured
    // one, which proves that both reach the same database.
    Conn().ExecuteDirect("CREATE TABLE Probe (Id INTEGER PRIMARY KEY, Name VARCHAR(10))");
    Conn().Execute("INSERT INTO Probe VALUES (1, ?)", {"here"});
    Tx11AdoConnection conn;
    conn.SetConnectParams(ConnectParamsFor(back));
    conn.Open();
    EXPECT_EQ(conn.DatabaseType(), Engine());
    EXPECT_EQ(conn.DLookup("Probe", "Name", "Id = ?", {1}), Variant("here"));
}

TALLYRA_DB_ENGINES(DatabaseIniRoundTrip);

}  // namespace
