// Connecting a session to its configured database on both engines, and what happens when
// there is none or it cannot be opened.
#include "shell/OrvinAdoConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "shell/ConnectionTestSupport.h"
#include "shell/SchemaUpgrade.h"
#include "schema/SchemaCreation.h"

namespace tallyra {
namespace {

using testing::ConnectionSandbox;
using testing::EngineParam;
using testing::kOperator;
using testing::kVisitor;
using testing::TestDatabase;

// Runs each of its tests once per engine. The session connection is a member, so it outlives the
// managers that the test bodies create on it and that hold it by reference.
class SessionConnect : public ::testing::TestWithParam<EngineParam> {
protected:
    // Skipping in SetUp keeps the test body from running, so the server variants need no check of
    // their own.
    void SetUp() override {
        if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "TALLYRA_PG is not set";
    }
    bool IsServer() const { return GetParam() == EngineParam::Postgres; }

    // A database with the schema, configured as "Shop" in "Database.ini".
    void ConfigureShop() {
        TMMConnectionSettings s(box.files);
        s.DatabaseName = "Shop";
        s.Description = "Main shop";
        if (IsServer()) {
            // The server database is a member because it must last for the whole test, while the
            // connection that creates the schema is needed for that one statement only.
            server = std::make_unique<TestDatabase>(EngineParam::Postgres);
            schema::CreateSchema(*server->Connect());
            const TServerLogin login = testing::ClusterLogin();
            s.EngineType = etSQLServer;
            s.ConnectionType = dbctServer;
            // Replaces "Shop" with the name the test database really has on the server; tests must
            // therefore use the name member and not the literal.
            s.DatabaseName = server->Params().Keyword("dbname");
            s.ServerName = login.ServerName;
            s.SQLUsr = login.SQLUsr;
            s.SQlpasswrd = login.SQlpasswrd;
        } else {
            s.EngineType = etAccess;
            s.DataPath = box.files.filesFolder.string() + "/";
            // The path has to match what the settings lead to, DataPath followed by DatabaseName
            // and ".db". The connection goes out of scope with this branch, before a manager opens
            // the file.
            auto file = db::Connection::Open(db::ConnectParams::Sqlite((box.files.filesFolder / "Shop.db").string()));
            schema::CreateSchema(*file);
        }
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // callers look at HasFatalFailure next.
        ASSERT_TRUE(s.SaveDBSettings());
        box.Program().Write("Connection", "DataSource", s.DatabaseName);
        name = s.DatabaseName;
    }

    ConnectionSandbox box;
    Tx11AdoConnection session;
    std::unique_ptr<TestDatabase> server;
    std::string name;
};

TEST_P(SessionConnect, ConfiguredDatabaseOpens) {
    ConfigureShop();
    if (HasFatalFailure()) return;
    // A visitor is enough here: connecting to what is already configured asks for no operator
    // right.
    TOrvinAdoConnection manager(session, box.files, false, kVisitor);
    ASSERT_TRUE(manager.DoConnectDB()) << ::testing::PrintToString(box.Messages());
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.DatabaseType(), IsServer() ? db::EngineType::Postgres : db::EngineType::Sqlite);
    EXPECT_TRUE(box.dialogs.shown.empty());
    EXPECT_TRUE(session.Db().TableExists("secUsers"));
    ASSERT_TRUE(manager.ConnectionSettings);
    const std::string described = manager.ConnectionSettings->ConnectionString;
    if (IsServer())
        EXPECT_NE(described.find("dbname=" + name), std::string::npos) << described;
    else
        EXPECT_EQ(described, (box.files.filesFolder / "Shop.db").string());
    EXPECT_EQ(box.Program().Read("Connection", "DataSource"), name);
    // The session goes on with the upgrade on that connection.
    EXPECT_TRUE(RunDBUpgrade(session).Ok());
}

TEST_P(SessionConnect, TestConnectionAndTableList) {
    ConfigureShop();
    if (HasFatalFailure()) return;
    TOrvinAdoConnection manager(session, box.files, false, kVisitor);
    // No settings exist before DoConnectDB has run, so there is nothing to describe.
    EXPECT_EQ(manager.GetSpecificConnection(), "");
    ASSERT_TRUE(manager.DoConnectDB());
    const std::string described = manager.ConnectionSettings->ConnectionString;
    EXPECT_EQ(manager.GetSpecificConnection(), described);
    EXPECT_EQ(described.find("password"), std::string::npos);

    std::vector<std::string> tables;
    TOrvinAdoConnection::FillTableList(tables, session);
    // Names are compared without regard to case, because PostgreSQL folds unquoted names to lower
    // case: "secusers" must count as "secUsers".
    auto has = [&](std::string_view name) {
        return std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return SameText(t, name); });
    };
    EXPECT_TRUE(has("secUsers") && has("Trans_a"));
    // SQLite keeps this table for itself when a schema uses AUTOINCREMENT.
    EXPECT_FALSE(has("sqlite_sequence"));

    // The test connection is its own: the session's connection is left closed.
    session.Close();
    // Blanked so that finding the name again below proves that OpenSpecificConnection wrote it,
    // and not that it was left over from DoConnectDB.
    box.Program().Write("Connection", "DataSource", "");
    EXPECT_TRUE(manager.OpenSpecificConnection());
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(box.Program().Read("Connection", "DataSource"), name);
    EXPECT_EQ(manager.ConnectionSettings->ConnectionString, described);

    // Only the name changes, so the file engine looks for a missing file and the server engine for
    // a missing database. Both must end in the same message.
    manager.ConnectionSettings->DatabaseName = "Gone_away";
    EXPECT_FALSE(manager.OpenSpecificConnection());
    ASSERT_FALSE(box.dialogs.shown.empty());
    EXPECT_EQ(box.dialogs.shown.back().message, ConnectionText(TConnMsg::ConnectError).english);
    // The database name is still set, so the empty result comes from the missing engine alone.
    manager.ConnectionSettings->EngineType = etNone;
    EXPECT_EQ(manager.GetSpecificConnection(), "");
}

// A server given directly in the program ini, without "DataSource": taken, configured under
// its name and opened.
TEST(SessionConnectDirect, ServerInTheProgramIniIsTakenAndConfigured) {
    if (!TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
    ConnectionSandbox box;
    TestDatabase server(EngineParam::Postgres);
    const TServerLogin login = testing::ClusterLogin();
    const std::string dbName = server.Params().Keyword("dbname");
    box.Program().Write("Connection", "Host", login.ServerName);
    // "Data source" with a space is a different key from "DataSource". The latter stays unset,
    // which sends DoConnectDB into the branch that takes the server from the program ini.
    box.Program().Write("Connection", "Data source", dbName);
    box.Program().Write("Connection", "User name", EncodeLetterPairs(login.SQLUsr));
    box.Program().Write("Connection", "Password", EncodeLetterPairs(login.SQlpasswrd));
    Tx11AdoConnection session;
    TOrvinAdoConnection manager(session, box.files, false, kVisitor);
    ASSERT_TRUE(manager.DoConnectDB()) << ::testing::PrintToString(box.Messages());
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(box.Program().Read("Connection", "DataSource"), dbName);
    // DoConnectDB saves what it took under the database's own name, so that is the section to look
    // in.
    EXPECT_EQ(box.DatabaseIni().Read(dbName, "Engine"), "2");
    // The password never appears in what is kept of the connection.
    if (!login.SQlpasswrd.empty()) {
        EXPECT_EQ(manager.ConnectionSettings->ConnectionString.find(login.SQlpasswrd), std::string::npos);
    }
}

// Without a configured database: the missing-database message, then the wizard for the
// operator and a plain message for anyone else; the session stays unconnected.
TEST(SessionConnectMissing, NoConfiguredDatabase) {
    // The wizard field is the number of times the wizard must have opened, which differs by
    // requester and not by the reason the database is missing.
    struct Case {
        const char* name;
        const char* dataSource;  // "" for none
        TSetupRequester requester;
        int wizard;
    };
    for (const Case& c :
         {Case{"none, operator", "", kOperator, 1}, Case{"none, visitor", "", kVisitor, 0},
          Case{"unknown name, operator", "Gone", kOperator, 1}, Case{"unknown name, visitor", "Gone", kVisitor, 0}}) {
        SCOPED_TRACE(c.name);
        ConnectionSandbox box;
        if (*c.dataSource) box.Program().Write("Connection", "DataSource", c.dataSource);
        Tx11AdoConnection session;
        TOrvinAdoConnection manager(session, box.files, false, c.requester);
        EXPECT_FALSE(manager.DoConnectDB());
        EXPECT_FALSE(session.Connected());
        // Holds for visitors too, since the settings are dropped before the right to configure is
        // looked at.
        EXPECT_FALSE(manager.ConnectionSettings);
        EXPECT_EQ(box.wizardOpened, c.wizard);
        const std::vector<std::string> shown = box.Messages();
        ASSERT_FALSE(shown.empty());
        // The missing-database message comes first, from reading the settings; the refusal for a
        // visitor follows it as the last one.
        EXPECT_EQ(shown[0], MissingDatabaseText(c.dataSource).english);
        if (c.wizard == 0) {
            EXPECT_EQ(shown.back(), ConnectionText(TConnMsg::NotAvailable).english);
        } else {
            // This value is written just before the wizard opens, and only for the operator.
            EXPECT_EQ(box.Program().Read("Language", "LastLanguage"), "0");
        }
        // An upgrade on a session that failed to connect must report that as its outcome, because
        // callers run it whether or not DoConnectDB succeeded.
        EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::NotConnected);
    }
}

// A configured database that does not open: the error, then for the operator the question;
// Yes opens the wizard, No leaves it at that.
TEST_P(SessionConnect, UnreachableDatabaseOffersANewConnection) {
    ConfigureShop();
    if (HasFatalFailure()) return;
    // The rest of the configuration stays valid, so DoConnectDB gets as far as opening: the server
    // engine is sent to a socket folder that does not exist, and the file engine loses its file.
    if (IsServer())
        box.DatabaseIni().Write(name, "ServerName", EncodeLetterPairs((box.dir / "no-server").string()));
    else
        std::filesystem::remove(box.files.filesFolder / "Shop.db");
    struct Case {
        TSetupRequester requester;
        bool answer;
        size_t dialogs;
        int wizard;
    };
    // The operator sees the error and the question, 2 dialogs, and only Yes opens the wizard. The
    // visitor sees the error alone, so the prepared answer is never used.
    for (const Case& c : {Case{kOperator, false, 2, 0}, Case{kOperator, true, 2, 1}, Case{kVisitor, true, 1, 0}}) {
        box.dialogs.shown.clear();
        box.dialogs.answer = c.answer;
        box.wizardOpened = 0;
        // True selects Arabic, so these rounds also cover the right-to-left texts.
        TOrvinAdoConnection manager(session, box.files, true, c.requester);
        EXPECT_FALSE(manager.DoConnectDB());
        EXPECT_FALSE(session.Connected());
        ASSERT_EQ(box.dialogs.shown.size(), c.dialogs);
        EXPECT_EQ(box.dialogs.shown[0].message, ConnectionText(TConnMsg::ConnectError).arabic);
        if (c.dialogs == 2) {
            EXPECT_EQ(box.dialogs.shown[1].message, ConnectionText(TConnMsg::CreateNewConnection).arabic);
            EXPECT_EQ(box.dialogs.shown[1].buttons, (std::vector<TMsgButton>{TMsgButton::Yes, TMsgButton::No}));
        }
        EXPECT_EQ(box.wizardOpened, c.wizard);
        // The settings survive a failed open and are dropped only on the way to the wizard.
        EXPECT_EQ(bool(manager.ConnectionSettings), c.wizard == 0);
    }
    // A file database that is missing is not made empty by opening it.
    if (!IsServer()) {
        EXPECT_FALSE(std::filesystem::exists(box.files.filesFolder / "Shop.db"));
    }
}

TEST(DatabaseSetupAccess, OnlyAllowedAddressesOrTheSetupKey) {
    testing::TempDir dir;
    const auto ini = dir / "TallyraWeb.ini";
    struct Case {
        const char* allowed;  // nullptr: the key is missing
        const char* key;
        TSetupRequester requester;
        bool may;
    };
    const std::string goodKey = "correct horse battery";
    // The key must match exactly: one letter short or one trailing space is refused. The third
    // requester value marks a request that came through a proxy, where the loopback address no
    // longer counts but the right key still does.
    for (const Case& c : {
             Case{nullptr, nullptr, {"127.0.0.1", ""}, true},
             Case{nullptr, nullptr, {"::1", ""}, true},
             Case{nullptr, nullptr, {"::ffff:127.0.0.1", ""}, true},
             Case{nullptr, nullptr, {"[::1]", ""}, true},
             Case{nullptr, nullptr, {"127.0.0.2", ""}, false},
             Case{nullptr, nullptr, {"", ""}, false},
             Case{nullptr, nullptr, {"10.0.0.5", "anything"}, false},
             Case{"10.0.0.5, 10.0.0.6", nullptr, {"10.0.0.6", ""}, true},
             Case{"10.0.0.5, 10.0.0.6", nullptr, {"127.0.0.1", ""}, false},
             Case{"", "correct horse battery", {"10.0.0.9", "correct horse battery"}, true},
             Case{"", "correct horse battery", {"10.0.0.9", "correct horse batter"}, false},
             Case{"", "correct horse battery", {"10.0.0.9", "correct horse battery "}, false},
             Case{"", "correct horse battery", {"10.0.0.9", ""}, false},
             Case{"", "short", {"10.0.0.9", "short"}, false},  // too short to count as a key
             Case{"", "", {"10.0.0.9", ""}, false},
             // Through a proxy on this machine the loopback address is the proxy's.
             Case{nullptr, nullptr, {"127.0.0.1", "", true}, false},
             Case{"", "correct horse battery", {"127.0.0.1", "correct horse battery", true}, true},
         }) {
        // Each row starts from no file, or a key written by an earlier row would still be in
        // force.
        std::filesystem::remove(ini);
        IniFile file(ini);
        if (c.allowed) file.Write("DatabaseSetup", "AllowedAddresses", c.allowed);
        if (c.key) file.Write("DatabaseSetup", "SetupKey", c.key);
        EXPECT_EQ(MayConfigureDatabases(ini, c.requester), c.may)
            << (c.allowed ? c.allowed : "(default)") << " / " << c.requester.clientAddress << " / "
            << c.requester.setupKey;
    }
}

// Every TEST_P above runs twice, and the engine's name becomes part of the test name. The plain
// TEST cases are not affected and run once.
INSTANTIATE_TEST_SUITE_P(Engines, SessionConnect, ::testing::Values(EngineParam::Sqlite, EngineParam::Postgres),
                         testing::EngineParamName);

}  // namespace
}  // namespace tallyra
