// New databases of both engines with their administrator, attaching and dropping server
// databases, and the refusals: an existing file or database, a failing creation, a name
// the server could misread, a requester who is not the operator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>

#include "lib/TextUtils.h"
#include "platform/rtl/BiTextError.h"
#include "shell/ConnectionTestSupport.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/PasswordHash.h"
#include "shell/SchemaUpgrade.h"
#include "schema/Schema.h"
#include "schema/SchemaCreation.h"

namespace tallyra {
namespace {

using testing::ConnectionSandbox;
using testing::EngineParam;
using testing::kOperator;
using testing::kVisitor;
using testing::OnTheCluster;
using testing::TestDatabase;

// Every name made here also goes on a ServerDatabasesToDrop list, through Wizard or in the test
// itself, before a database of that name is created.
std::string NewServerName() { return testing::NewServerDatabaseName("Tallyra_New"); }

// A server database of the test cluster, as the wizard describes it.
class NewDatabase : public ::testing::TestWithParam<EngineParam> {
protected:
    // A skip raised in SetUp keeps the test body from running, so the parameterised tests need no
    // check of their own. The plain TESTs below have no such fixture and repeat it.
    void SetUp() override {
        if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "TALLYRA_PG is not set";
    }
    bool IsServer() const { return GetParam() == EngineParam::Postgres; }

    // The wizard's defaults for a new database of the engine.
    TMMConnectionSettings Wizard(const std::string& dbName) {
        TMMConnectionSettings s = IsServer() ? OnTheCluster(box.files, dbName) : TMMConnectionSettings(box.files);
        s.DatabaseName = dbName;
        // Latin and Arabic letters in one name, so reading it back also proves that the text
        // survives storage in either engine.
        s.AdminGroupName = "Administrators المديرين";
        s.AdminUserName = "Admin";
        s.AdminUserPass = "947";
        // Asks for the account and the first settings rows; with false, as in the migration test
        // below, both tables stay empty.
        s.InitUSerData = true;
        if (IsServer()) {
            // Listed before any creation is tried, so a test that stops at a failed ASSERT has its
            // name on the list already.
            drop.names.push_back(dbName);
        } else {
            s.EngineType = etAccess;
            s.DataPath = box.files.filesFolder.string() + "/";
        }
        return s;
    }
    // The settings go in by reference because a successful creation leaves the ConnectionString in
    // them, which the first test reads back.
    bool Create(TOrvinAdoConnection& manager, TMMConnectionSettings& s) {
        return IsServer() ? manager.CreateNewSQLServerDatabase(s) : manager.CreateNewAccessDatabase(s);
    }
    // A connection of the test's own, apart from the manager and the session: what it reads has
    // been committed.
    std::unique_ptr<db::Connection> Open(const TMMConnectionSettings& s) {
        return db::Connection::Open(ConnectParamsFor(s));
    }
    bool Exists(const TMMConnectionSettings& s) {
        // Only the file is looked for, since opening a SQLite database could create the very file
        // being asked about.
        if (!IsServer()) return std::filesystem::exists(box.files.filesFolder / (s.DatabaseName + ".db"));
        // The server's catalogue is asked over a cluster connection, so a missing database counts
        // as 0 instead of failing to connect.
        auto admin = db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(testing::PgClusterKeywords()));
        return admin->Scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {s.DatabaseName}).AsInt() > 0;
    }

    ConnectionSandbox box;
    Tx11AdoConnection session;
    testing::ServerDatabasesToDrop drop;
};

TEST_P(NewDatabase, HasTheSchemaTheAdministratorAndTheFirstSettings) {
    TMMConnectionSettings s = Wizard(IsServer() ? NewServerName() : "Shop");
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(Create(manager, s)) << ::testing::PrintToString(box.Messages());
    EXPECT_TRUE(box.dialogs.shown.empty());
    auto c = Open(s);
    // The server schema has three tables more than the file schema. A table added to either must
    // move its count here.
    EXPECT_EQ(c->TableNames().size(), IsServer() ? 118u : 115u);
    // Ordering by User_id puts the group in row 0 and its user in row 1; the user's Parent_id of 1
    // is the group's id.
    db::RecordSet users =
        c->Query("SELECT User_id, Parent_id, User_name, User_pass, Features FROM secUsers ORDER BY 1");
    ASSERT_EQ(users.RowCount(), 2u);
    EXPECT_EQ(users.Value(0, 1).AsInt(), 0);
    EXPECT_EQ(users.Value(0, 2).AsString(), "Administrators المديرين");
    // The group carries no password at all, NULL rather than an empty text or the hash of one.
    EXPECT_TRUE(users.Value(0, 3).IsNull());
    EXPECT_EQ(users.Value(0, 4).AsInt(), 4095);
    EXPECT_EQ(users.Value(1, 1).AsInt(), 1);
    EXPECT_EQ(users.Value(1, 2).AsString(), "Admin");
    // Checked by verification, not by equality with "947", because the column holds a hash.
    EXPECT_TRUE(VerifyPassword(users.Value(1, 3).AsString(), "947"));
    EXPECT_EQ(users.Value(1, 4).AsInt(), 4095);
    db::RecordSet settings =
        c->Query("SELECT Setting_id, Setting_name, Setting_value, User_ID, Dept_ID FROM Settings ORDER BY 1");
    // Listed in the order of Setting_id. The version is the program's own, so a new schema version
    // changes this literal and those in AttachChecksAndDropRemoves.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Version", "3.0.24"},
        {"DoBackup", "False"},
        {"BackupPath", (box.files.filesFolder / "BackUp").string() + "/"},
        {"BackupLastDate", "0"},
        {"BackupCount", "1"}};
    // An ASSERT, since the loop below indexes the rows by the expected count.
    ASSERT_EQ(settings.RowCount(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        EXPECT_EQ(settings.Value(r, 1).AsString(), expected[r].first);
        EXPECT_EQ(settings.Value(r, 2).AsString(), expected[r].second);
        // User 0 and department 0 mark the shared row, the one a migration deletes and writes anew
        // for the version.
        EXPECT_EQ(settings.Value(r, 3).AsInt(), 0);
        EXPECT_EQ(settings.Value(r, 4).AsInt(), 0);
    }
    if (IsServer()) {
        db::RecordSet info = c->Query(
            "SELECT pg_encoding_to_char(encoding), daticulocale FROM pg_database WHERE datname = current_database()");
        EXPECT_EQ(info.Value(0, 0).AsString(), "UTF8");
        EXPECT_EQ(info.Value(0, 1).AsString(), "ar");
        EXPECT_NE(s.ConnectionString.find("dbname=" + s.DatabaseName), std::string::npos);
    } else {
        EXPECT_EQ(s.ConnectionString, (box.files.filesFolder / "Shop.db").string());
        struct stat st {};
        ASSERT_EQ(::stat(s.ConnectionString.c_str(), &st), 0);
        // The mask drops the file type bits: a regular file of mode 0100600 gives 0600, read and
        // write for the owner and nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // The new database is what a session connects to: current, nothing to upgrade.
    ASSERT_TRUE(s.SaveDBSettings());
    box.Program().Write("Connection", "DataSource", s.DatabaseName);
    // A fresh manager given only the session and the files must find the database through what was
    // just saved. Its requester is a visitor: connecting, unlike creating, needs no operator.
    TOrvinAdoConnection sessionManager(session, box.files, false, kVisitor);
    ASSERT_TRUE(sessionManager.DoConnectDB());
    EXPECT_EQ(RunDBUpgrade(session).outcome, TUpgradeOutcome::Current);
}

// A server database made for a migration gets neither the account nor the settings rows. It
// has the Arabic ordering where the server has ICU, else the cluster's default collation.
TEST(NewServerDatabase, WithoutAccountForAMigration) {
    if (!TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
    ConnectionSandbox box;
    testing::ServerDatabasesToDrop drop;
    Tx11AdoConnection session;
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    TMMConnectionSettings s = OnTheCluster(box.files, NewServerName());
    drop.names.push_back(s.DatabaseName);
    s.InitUSerData = false;
    ASSERT_TRUE(manager.CreateNewSQLServerDatabase(s)) << ::testing::PrintToString(box.Messages());
    auto c = db::Connection::Open(ConnectParamsFor(s));
    EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM secUsers").AsInt(), 0);
    EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM Settings").AsInt(), 0);
    // The lookup rows come with the schema, whatever InitUSerData says.
    EXPECT_GT(c->Scalar("SELECT COUNT(*) FROM LCountry").AsInt(), 0);
    const char* provider = "SELECT datlocprovider FROM pg_database WHERE datname = current_database()";
    // PostgreSQL's catalogue marks an ICU database with "i" and one of the C library with "c".
    EXPECT_EQ(c->Scalar(provider).AsString(), ServerHasIcu(*c) ? "i" : "c");

    // What a server without ICU is given is a statement it accepts.
    const std::string plain = NewServerName();
    drop.names.push_back(plain);
    // The login goes to the maintenance database because the one to be created does not exist yet.
    auto server = manager.GetSQLADOConnection(testing::ClusterLogin(), kServerMaintenanceDatabase);
    ASSERT_TRUE(server);
    // An identifier cannot be a bound parameter, so the name is quoted into the statement. Without
    // the quotes the server would fold Tallyra_New to lower case, and the lookup by datname below
    // would find no row.
    server->Db().ExecuteDirect(CreateServerDatabaseSql("\"" + plain + "\"", false));
    EXPECT_EQ(server->Db().Scalar("SELECT datlocprovider FROM pg_database WHERE datname = ?", {plain}).AsString(), "c");
}

// A creation that fails half-way leaves nothing behind: no file, no database.
TEST_P(NewDatabase, FailedCreationLeavesNothing) {
    TMMConnectionSettings s = Wizard(IsServer() ? NewServerName() : "Broken");
    s.AdminUserName = s.AdminGroupName;  // user and group names are one list: refused
    // The third argument picks the language of the dialogs: true shows the Arabic half of a text,
    // false, as in the other tests, the English half.
    TOrvinAdoConnection manager(session, box.files, true, kOperator);
    EXPECT_FALSE(Create(manager, s));
    ASSERT_EQ(box.dialogs.shown.size(), 1u);
    const std::string& shown = box.dialogs.shown[0].message;
    const std::string& text = ConnectionText(TConnMsg::CreateError).arabic;
    // The server's words on the refused row stay in the log.
    EXPECT_EQ(shown, IsServer() ? FailureText().arabic + "\n" + text : text);
    EXPECT_FALSE(Exists(s));
    if (!IsServer()) {
        // Stricter than Exists, which knows only the final name: a work file or journal left under
        // another name fails here too.
        EXPECT_TRUE(std::filesystem::is_empty(box.files.filesFolder));
    }
}

// An existing file or database is never replaced, nor dropped by the failed attempt.
TEST_P(NewDatabase, ExistingDatabaseIsLeftAsItIs) {
    TMMConnectionSettings s = Wizard(IsServer() ? NewServerName() : "Shop");
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(Create(manager, s));
    // The row is a marker: a database made anew would count 0 areas at the end. The temporary
    // connection closes with this statement, before the second attempt.
    Open(s)->ExecuteDirect("INSERT INTO Areas (Area_id, Area_name) VALUES (1, 'الرياض')");
    // Cleared so that the single dialog expected below belongs to the second attempt.
    box.dialogs.shown.clear();
    EXPECT_FALSE(Create(manager, s));
    ASSERT_EQ(box.dialogs.shown.size(), 1u);
    if (!IsServer()) {
        EXPECT_EQ(box.dialogs.shown[0].message, ConnectionText(TConnMsg::FileExists).english);
    }
    EXPECT_EQ(Open(s)->Scalar("SELECT COUNT(*) FROM Areas").AsInt(), 1);
}

// Only the operator: a visitor's request changes nothing and reaches no server.
TEST_P(NewDatabase, VisitorsMayNotCreateAttachOrDrop) {
    TMMConnectionSettings s = Wizard(IsServer() ? NewServerName() : "Shop");
    TOrvinAdoConnection manager(session, box.files, false, kVisitor);
    EXPECT_FALSE(Create(manager, s));
    EXPECT_FALSE(Exists(s));
    // For the file engine the login is empty, and the answer must still be the refusal, not a
    // connection error.
    const TServerLogin login = IsServer() ? testing::ClusterLogin() : TServerLogin{};
    EXPECT_FALSE(manager.AttachSQLServerDatabase("postgres", login));
    EXPECT_FALSE(manager.DropSQLDB(s.DatabaseName, login));
    EXPECT_EQ(manager.GetSQLADOConnection(login, kServerMaintenanceDatabase), nullptr);
    EXPECT_EQ(manager.GetAccessADOConnection(box.files.filesFolder / "x.db"), nullptr);
    manager.CreateNewConn();
    // CreateNewConn returns nothing, so the count of opened wizards shows that it stopped.
    EXPECT_EQ(box.wizardOpened, 0);
    for (const std::string& m : box.Messages()) EXPECT_EQ(m, ConnectionText(TConnMsg::NotAllowed).english);
    // One refusal for each of the six calls: create, attach, drop, the two connection getters and
    // CreateNewConn. The loop above would also pass with no messages, so the count is needed.
    EXPECT_EQ(box.dialogs.shown.size(), 6u);

    // The setup key from the program ini makes a remote operator.
    box.Program().Write("DatabaseSetup", "SetupKey", "a long enough setup key");
    // The same manager that was refused now succeeds: the right is judged at each call, not fixed
    // when the manager is built.
    manager.Requester.setupKey = "a long enough setup key";
    EXPECT_TRUE(Create(manager, s)) << ::testing::PrintToString(box.Messages());
}

TEST(ServerDatabaseNames, OnlyPlainIdentifiers) {
    // The last name has 63 characters, the longest identifier PostgreSQL keeps whole.
    for (const char* good :
         {"Shop", "shop_2024", "_x", "A23456789012345678901234567890123456789012345678901234567890123"})
        EXPECT_TRUE(ValidServerDatabaseName(good)) << good;
    // Letters outside ASCII are refused as well as punctuation and a leading digit. The last name
    // has 64 characters, one more than the server would keep, so it would be cut to a different
    // name.
    for (const char* bad : {"", "2shop", "shop-1", "shop 1", "shop\"; DROP DATABASE postgres; --", "متجر", "shop.x",
                            "A234567890123456789012345678901234567890123456789012345678901234"})
        EXPECT_FALSE(ValidServerDatabaseName(bad)) << bad;
}

TEST(NewServerDatabase, NameIsRefusedBeforeAnythingRuns) {
    if (!TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
    ConnectionSandbox box;
    Tx11AdoConnection session;
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    // The quote inside the name would close the quoted identifier in CREATE DATABASE and leave the
    // rest to be read as options.
    TMMConnectionSettings s = OnTheCluster(box.files, "x\" TEMPLATE postgres; --");
    EXPECT_FALSE(manager.CreateNewSQLServerDatabase(s));
    // The whole list is compared, so a second message from a later step would fail the test.
    EXPECT_EQ(box.Messages(), std::vector<std::string>{ConnectionText(TConnMsg::BadServerDatabaseName).english});
}

// Attaching checks that the database is one of ours; dropping removes it; the server's own
// databases are not dropped.
TEST(ServerDatabase, AttachChecksAndDropRemoves) {
    if (!TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
    ConnectionSandbox box;
    testing::ServerDatabasesToDrop drop;
    Tx11AdoConnection session;
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    const TServerLogin login = testing::ClusterLogin();

    TestDatabase empty(EngineParam::Postgres);
    const std::string emptyName = empty.Params().Keyword("dbname");
    // Two different refusals: this database can be reached but lacks the schema, while the next
    // one cannot be reached at all.
    EXPECT_FALSE(manager.AttachSQLServerDatabase(emptyName, login));
    EXPECT_FALSE(manager.AttachSQLServerDatabase("no_such_database", login));
    EXPECT_EQ(box.Messages(), (std::vector<std::string>{ConnectionText(TConnMsg::NotOurDatabase).english,
                                                        ConnectionText(TConnMsg::AttachError).english}));
    box.dialogs.shown.clear();

    auto ours = empty.Connect();
    schema::CreateSchema(*ours);
    // The schema is there but Settings has no rows yet: a database that names no version is
    // accepted.
    EXPECT_TRUE(manager.AttachSQLServerDatabase(emptyName, login));
    ours->Execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (1, 'Version', '3.0.30')");
    EXPECT_FALSE(manager.AttachSQLServerDatabase(emptyName, login));
    // The number is the current one, but the trailing space is not trimmed away: the text counts
    // as an unknown version and is refused.
    ours->Execute("UPDATE Settings SET Setting_value = '3.0.24 '");
    EXPECT_FALSE(manager.AttachSQLServerDatabase(emptyName, login));
    // An older version is accepted, since it can be upgraded later.
    ours->Execute("UPDATE Settings SET Setting_value = '3.0.12'");
    EXPECT_TRUE(manager.AttachSQLServerDatabase(emptyName, login));
    // Four attempts but two messages: the two that were accepted showed nothing.
    EXPECT_EQ(box.Messages(),
              (std::vector<std::string>{NewerVersionText("3.0.30").english, UnknownVersionText("3.0.24 ").english}));
    EXPECT_NE(box.Messages()[0].find("\"3.0.30\", this program of version \"3.0.24\""), std::string::npos);
    ours.reset();
    box.dialogs.shown.clear();

    TMMConnectionSettings s = OnTheCluster(box.files, NewServerName());
    drop.names.push_back(s.DatabaseName);
    ASSERT_TRUE(manager.CreateNewSQLServerDatabase(s));
    EXPECT_TRUE(manager.DropSQLDB(s.DatabaseName, login));
    // Attaching fails once the database is gone; its message is cleared next, so that only the
    // refused drops are counted.
    EXPECT_FALSE(manager.AttachSQLServerDatabase(s.DatabaseName, login));
    box.dialogs.shown.clear();
    // Two of the server's own databases, an empty name and a missing one all end in the same
    // DropError, one dialog each.
    for (const char* refused : {"postgres", "template1", "", "no_such_database"}) {
        EXPECT_FALSE(manager.DropSQLDB(refused, login)) << refused;
    }
    for (const std::string& m : box.Messages()) EXPECT_EQ(m, ConnectionText(TConnMsg::DropError).english);
    EXPECT_EQ(box.dialogs.shown.size(), 4u);
}

// Each TEST_P runs once per engine; without TALLYRA_PG the Postgres runs are reported as skipped.
INSTANTIATE_TEST_SUITE_P(Engines, NewDatabase, ::testing::Values(EngineParam::Sqlite, EngineParam::Postgres),
                         testing::EngineParamName);

}  // namespace
}  // namespace tallyra
