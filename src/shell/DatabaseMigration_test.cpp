// Migrations into a new database of either engine: awkward values arrive equal, a value
// that does not fit or a failing third table leaves no database, no file and no
// configuration, the accounts are rebuilt, the snapshot holds while a session writes to the
// old database, a taken name is refused, and an Access file is read through libmdb.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "engine/BusinessRuleAudit.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"
#include "schema/SchemaCreation.h"
#include "shell/AccessSource.h"
#include "shell/ConnectionTestSupport.h"
#include "shell/OrvinAdoConnection.h"
#include "shell/PasswordHash.h"
#include "shell/SchemaUpgrade.h"
#include "testing/ShippedResources.h"

namespace tallyra {
namespace {

using testing::ConnectionSandbox;
using testing::EngineParam;
using testing::kOperator;
using testing::kVisitor;
using testing::TestDatabase;

std::string NewServerName() { return testing::NewServerDatabaseName("Tallyra_Mig"); }

// What the operator typed for the new database's administrator.
const std::string kNewAdminPassword = "typed for this migration";

// Fifteen Arabic letters: the whole width of Trans_b.Item_id.
const std::string kFullArabic = "أبجدهوزحطيكلمنس";

// An older release's database: three of the tables it had, declared its way (other letter
// case, a column the new schema dropped, columns it lacked), and its old-style accounts.
struct OldDatabase {
    // The column types follow the engine. SQLite treats a declared type as a preference and not a
    // limit, so a file built here also holds values its columns could not have on the server.
    // RefusedValueOrThirdTableLeavesNothing depends on that.
    explicit OldDatabase(EngineParam engine) : database(engine), conn(database.Connect()) {
        const bool pg = engine == EngineParam::Postgres;
        const std::string money = pg ? "NUMERIC(19,4)" : "MONEY", flag = pg ? "SMALLINT" : "BIT",
                          real = pg ? "DOUBLE PRECISION" : "FLOAT";
        conn->ExecuteDirect("CREATE TABLE Settings (Setting_id INTEGER, Setting_name VARCHAR(50), "
                            "Setting_value VARCHAR(128), User_ID INTEGER)");
        conn->ExecuteDirect("CREATE TABLE List_Names (List_Id INTEGER PRIMARY KEY, Name_a VARCHAR(50), "
                            "Name_e VARCHAR(50), Is_system " + flag + ")");
        // Item_id is declared twice as wide here as the 15 characters the new table takes, so an
        // old value can be legal and still not fit. Old_note is the column the new table dropped.
        // TaxPercent and Exp_date are absent, so the copy has to supply them.
        conn->ExecuteDirect("CREATE TABLE Trans_b (STORE_ID SMALLINT, TRANS_TYPE SMALLINT, Trans_id INTEGER, "
                            "Row_id INTEGER, Item_id VARCHAR(30), Batch_id INTEGER, Trans_date INTEGER, "
                            "Unit_id SMALLINT, Unit_qty " + money + ", Qty " + money +
                            ", Sales_Offer_Tr_Id INTEGER, Deleted " + flag + ", Serial_id INTEGER, TaxAmount " + real +
                            ", Old_note VARCHAR(20), PRIMARY KEY (STORE_ID, TRANS_TYPE, Trans_id, Row_id))");
        conn->ExecuteDirect("CREATE TABLE sec_Users (User_id INTEGER, User_name VARCHAR(50), User_pass VARCHAR(50))");
        // Row 1 carries the old version and must not survive as it is: after a migration it holds
        // schema::kSchemaVersion. Row 2 is an ordinary setting and must arrive unchanged.
        conn->Execute("INSERT INTO Settings VALUES (1, 'Version', '3.0.5', 0), (2, 'Shop', 'دكان', 0)");
        // Is_system is -1, the way Access stores true. The new database must hold 1.
        conn->Execute("INSERT INTO List_Names VALUES (1, 'ألوان', 'Colours', -1)");
        // The ten placeholders are STORE_ID, Trans_id, Row_id, Item_id, Unit_qty, Qty,
        // Sales_Offer_Tr_Id, Deleted, Serial_id and TaxAmount, in that order. The three rows give
        // Deleted the values -1, 0 and 1, so two of them must count as deleted afterwards.
        const std::string insert = "INSERT INTO Trans_b VALUES (?, 1, ?, ?, ?, 0, 20240101, 1, ?, ?, ?, ?, ?, ?, 'x')";
        conn->Execute(insert, {1, 1, 1, kFullArabic, Currency(1), Currency::FromRaw(-12345678), Variant::Null(), -1,
                               32767, 0.1});
        conn->Execute(insert, {1, 1, 2, std::string("A'\\\t\"B"), Currency::FromRaw(1), Currency(0), 7, 0, -32768,
                               Variant::Null()});
        // The key takes the lowest 16-bit and the highest 32-bit number. Being negative, this
        // store sorts first, so the row inserted last is row 0 in the queries ordered by Store_id.
        conn->Execute(insert, {-32768, 2147483647, 1, std::string("C"), Currency(2), Currency::FromRaw(9999), 1, 1,
                               0, -2.5e-7});
        // Two users of one name and one of the new group's name: both left out, not the rest.
        conn->Execute(
            "INSERT INTO sec_Users VALUES (1, 'sara', 'secret'), (2, 'sara', 'other'), "
            "(3, 'Administrator', 'x')");
    }
    // A file source is named by its path alone. A server source needs the cluster's login and the
    // database name apart from it, so exactly one of the two halves is filled.
    TMigrationSource Source() const {
        TMigrationSource s;
        if (database.Engine() == EngineParam::Sqlite) {
            s.file = database.Params().path;
        } else {
            s.server = testing::ClusterLogin();
            s.databaseName = database.Params().Keyword("dbname");
        }
        return s;
    }

    TestDatabase database;
    // Declared after database because the constructor connects through it. Members are destroyed
    // in reverse order, so this connection also closes before the database object goes.
    std::unique_ptr<db::Connection> conn;
};

// Parameterised on the engine of the new database.
class Migration : public ::testing::TestWithParam<EngineParam> {
protected:
    // Skips when the new database would be on a server that is not there. The engine of the old
    // database is a separate matter, settled by Sources() or by the test itself.
    void SetUp() override {
        if (!TestDatabase::Available(EngineParam::Postgres) &&
            (GetParam() == EngineParam::Postgres))
            GTEST_SKIP() << "TALLYRA_PG is not set";
    }
    bool IsServer() const { return GetParam() == EngineParam::Postgres; }

    // Builds the settings of a database that does not exist yet. Without a name, a server target
    // gets one from NewServerName and a file target is called Shop, so two unnamed file targets in
    // one test share a name. That works only if the first was never made, or if the clash is
    // wanted.
    TMMConnectionSettings Target(const std::string& name = "") {
        TMMConnectionSettings s(box.files);
        if (IsServer()) {
            s = testing::OnTheCluster(box.files, name.empty() ? NewServerName() : name);
            // Listed before anything is created, so the name is already on record if the migration
            // stops half way or an ASSERT ends the test early.
            drop.names.push_back(s.DatabaseName);
        } else {
            // etAccess selects the file engine here: the result is a file in DataPath called
            // DatabaseName plus .db, which is where Exists looks for it.
            s.EngineType = etAccess;
            s.DataPath = box.files.filesFolder.string() + "/";
            s.DatabaseName = name.empty() ? "Shop" : name;
        }
        s.Description = "Migrated";
        s.AdminUserName = "admin";
        s.AdminUserPass = kNewAdminPassword;
        return s;
    }
    // The two entry points take their arguments in opposite order, the target first for the server
    // and the source first for a file. Tests go through this helper so that each runs unchanged on
    // both engines.
    bool Migrate(TOrvinAdoConnection& manager, const TMigrationSource& from, TMMConnectionSettings& to) {
        return IsServer() ? manager.MigrateAccessToSQL(to, from) : manager.MigrateAccessToNewAccess(from, to);
    }
    // The server is asked through a login to the cluster and not to the database itself, so the
    // question can be answered when the database is absent. For a file, the presence of the .db
    // file is the answer.
    bool Exists(const TMMConnectionSettings& s) {
        if (!IsServer()) return std::filesystem::exists(box.files.filesFolder / (s.DatabaseName + ".db"));
        auto admin = db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(testing::PgClusterKeywords()));
        return admin->Scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {s.DatabaseName}).AsInt() > 0;
    }
    std::unique_ptr<db::Connection> Open(const TMMConnectionSettings& s) {
        return db::Connection::Open(ConnectParamsFor(s));
    }
    // Files the migration may have left in the target folder besides the named database.
    std::vector<std::string> StrayFiles(const std::string& keep = "") {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(box.files.filesFolder)) {
            const std::string n = e.path().filename().string();
            // With keep set to Shop.db this passes over Shop.db and companions such as Shop.db-wal
            // or Shop.db-journal. With no argument nothing is kept back, so even the target's own
            // file is reported, which is what the tests of a failed migration want.
            if (n == keep || n.rfind(keep + "-", 0) == 0 || n == "Tallyra.LOG") continue;
            if (n.find(".db") != std::string::npos || n.find(".lock") != std::string::npos) out.push_back(n);
        }
        return out;
    }
    // The old database's engines to test: always a file, the server when there is one.
    std::vector<EngineParam> Sources() const {
        // The file engine comes first, so a loop over this list always runs at least once, even
        // without a server.
        std::vector<EngineParam> out{EngineParam::Sqlite};
        if (TestDatabase::Available(EngineParam::Postgres)) out.push_back(EngineParam::Postgres);
        return out;
    }

    ConnectionSandbox box;
    Tx11AdoConnection session;
    // A test's own connections are locals and close before the fixture's members are destroyed.
    // That order matters on the server, since PostgreSQL refuses to drop a database that still has
    // sessions.
    testing::ServerDatabasesToDrop drop;
};

// Runs once for each engine the old database can have, so together with the parameter it covers
// file to file, file to server and both directions from a server. The values put in by OldDatabase
// are then read back from the new database one by one.
TEST_P(Migration, AwkwardValuesArriveEqualAndVerified) {
    for (EngineParam from : Sources()) {
        SCOPED_TRACE(from == EngineParam::Sqlite ? "from a file" : "from a server");
        OldDatabase old(from);
        // Both passes share one target folder, so file targets need a name for each pass; a second
        // Shop would be refused as taken. Server targets get their name from NewServerName.
        TMMConnectionSettings s = Target(IsServer() ? "" : (from == EngineParam::Sqlite ? "FromFile" : "FromServer"));
        TOrvinAdoConnection manager(session, box.files, false, kOperator);
        std::vector<std::string> log;
        manager.LogObserver = [&log](const std::string& line) { log.push_back(line); };
        ASSERT_TRUE(Migrate(manager, old.Source(), s)) << ::testing::PrintToString(box.Messages());
        EXPECT_EQ(log.front(), "Migration process started");
        EXPECT_EQ(log.back(), "Migration process completed");
        EXPECT_NE(std::find(log.begin(), log.end(), "Commiting completed"), log.end());
        // User 2 repeats the name of user 1, and user 3 has the name of the group the migration
        // creates. Each must be reported exactly once, by name and old id, while user 1 still
        // arrives.
        for (const char* skipped : {"sara (2)", "Administrator (3)"})
            EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                    [&](const std::string& l) {
                                        return l.find("the old user " + std::string(skipped) + " is skipped") !=
                                               std::string::npos;
                                    }),
                      1)
                << skipped;
        // Three results for four old tables: sec_Users is not copied as a table, because the
        // accounts are rebuilt from it. Trans_b comes last, hence index 2.
        ASSERT_EQ(manager.LastMigration().size(), 3u);
        EXPECT_EQ(manager.LastMigration()[2].table, "Trans_b");
        EXPECT_EQ(manager.LastMigration()[2].rows, 3);
        EXPECT_EQ(manager.LastMigration()[2].checksum.size(), 128u);
        ASSERT_EQ(manager.LastMigration()[2].sourceOnly.size(), 1u);
        // Compared without regard to case because PostgreSQL folds an unquoted name to lower case,
        // so a server source reports old_note where a file reports Old_note.
        EXPECT_TRUE(SameText(manager.LastMigration()[2].sourceOnly[0], "Old_note"));

        auto c = Open(s);
        EXPECT_EQ(c->Scalar("SELECT User_name FROM secUsers WHERE User_id = 1").AsString(), "sara");
        EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM secUsers").AsInt(), 3) << "sara, the group and admin";
        db::RecordSet rs = c->Query("SELECT Item_id, Qty, Sales_Offer_Tr_Id, Deleted, Serial_id, TaxAmount, TaxPercent, "
                                    "Exp_date, Store_id, Trans_id FROM Trans_b ORDER BY Store_id, Trans_id, Row_id");
        // Row 0 is the row of store -32768, and rows 1 and 2 are rows 1 and 2 of store 1. The
        // indexes below follow this order and not the order of insertion.
        ASSERT_EQ(rs.RowCount(), 3u);
        EXPECT_EQ(rs.Value(0, "Store_id").AsInt(), -32768);
        EXPECT_EQ(rs.Value(0, "Trans_id").AsInt(), 2147483647);
        EXPECT_DOUBLE_EQ(rs.Value(0, "TaxAmount").AsFloat(), -2.5e-7);
        EXPECT_EQ(rs.Value(1, "Item_id").AsString(), kFullArabic);
        EXPECT_EQ(rs.Value(1, "Qty").AsCurrency(), Currency::FromRaw(-12345678));
        EXPECT_TRUE(rs.Value(1, "Sales_Offer_Tr_Id").IsNull());
        EXPECT_EQ(rs.Value(1, "Serial_id").AsInt(), 32767);
        // The old table had neither column, so these must read as zero in a row that was copied
        // from it.
        EXPECT_TRUE(rs.Value(1, "Exp_date").AsInt() == 0 && rs.Value(1, "TaxPercent").AsFloat() == 0.0);
        EXPECT_EQ(rs.Value(2, "Item_id").AsString(), "A'\\\t\"B");
        EXPECT_EQ(rs.Value(2, "Serial_id").AsInt(), -32768);
        EXPECT_TRUE(rs.Value(2, "TaxAmount").IsNull());
        // A flag stored -1 is a flag stored 1.
        EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM Trans_b WHERE Deleted = 1").AsInt(), 2);
        EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM List_Names WHERE Is_system = 1").AsInt(), 1);
        EXPECT_EQ(c->Scalar("SELECT Setting_value FROM Settings WHERE Setting_id = 1").AsString(),
                  schema::kSchemaVersion);
        EXPECT_EQ(c->Scalar("SELECT Setting_value FROM Settings WHERE Setting_id = 2").AsString(), "دكان");
        if (IsServer()) {
            // The change logs' and the catalogue version's.
            EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM pg_trigger WHERE NOT tgisinternal").AsInt(), 27 + 2);
        }
        // One other file is allowed because on the second pass the folder still holds FromFile.db
        // from the first. The list printed on failure is taken without an exception, so it also
        // shows the target itself.
        EXPECT_LE(StrayFiles(s.DatabaseName + ".db").size(), 1u) << ::testing::PrintToString(StrayFiles());
        // Migrate takes the settings by reference, and the finished connection string comes back
        // in them.
        EXPECT_FALSE(s.ConnectionString.empty());
        // The migration leaves configuring to the wizard.
        EXPECT_FALSE(std::filesystem::exists(box.files.DatabaseIni()));
    }
}

// An older release handed card slips over without recording its ends of day: the migrated
// database counts the slips handed over once, in an end of day of their terminal, and not
// the slip still in the box.
TEST_P(Migration, SlipsHandedOverBeforeArriveCountedOnce) {
    OldDatabase old(EngineParam::Sqlite);
    old.conn->ExecuteDirect(
        "CREATE TABLE POS_Vouchers (POS_id SMALLINT, Trans_type SMALLINT, Trans_id INTEGER, Trans_date INTEGER, "
        "Pay_mode SMALLINT, Debits MONEY, Credits MONEY, Deleted BIT, Out_Of_Box BIT, Posted BIT)");
    // Both slips belong to terminal 1. Slip 1, of 30, has Out_Of_Box -1 and was handed over; slip
    // 2, of 20, is still in the box. An amount of 50 below would mean that both were counted.
    old.conn->Execute(
        "INSERT INTO POS_Vouchers VALUES (1, 0, 1, 20240310, 2, 0, 30, 0, -1, 0), (1, 0, 2, 20240310, 2, 0, 20, 0, 0, "
        "0)");
    TMMConnectionSettings s = Target();
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(Migrate(manager, old.Source(), s)) << ::testing::PrintToString(box.Messages());
    auto c = Open(s);
    EXPECT_EQ(c->Scalar("SELECT Amount FROM POS_CheckOut WHERE POS_id = 1 AND CheckOut_id = 1").AsCurrency(),
              Currency(30));
    // The end of day must list slip 1. The audit that follows then checks the business rules over
    // the new database as a whole, so the rebuilt end of day has to agree with the other tables
    // too.
    EXPECT_EQ(c->Scalar("SELECT Voucher_id FROM POS_CheckOut_Lines").AsInt(), 1);
    const auto breaches = AuditBusinessRules(*c);
    EXPECT_TRUE(breaches.empty()) << DescribeBreaches(breaches);
}

TEST_P(Migration, RefusedValueOrThirdTableLeavesNothing) {
    struct Case {
        const char* name;
        const char* change;  // applied to the old database
        const char* table;   // the table the failure names
        const char* expected;
    };
    // The first text has 16 letters, one more than fits. The limit counts characters and not
    // bytes: kFullArabic has 15 letters, takes 30 bytes in UTF-8 and is accepted elsewhere.
    // Likewise 32768 is one above the highest 16-bit number. The last case works because the old
    // Settings table has no key and takes a second row 2, which the new table refuses.
    const Case cases[] = {
        {"too long", "UPDATE Trans_b SET Item_id = 'أبجدهوزحطيكلمنسع' WHERE Row_id = 2", "Trans_b",
         "longer than the column's 15"},
        {"16-bit", "UPDATE Trans_b SET Unit_id = 32768 WHERE Row_id = 2", "Trans_b", "16-bit"},
        {"no number", "UPDATE Trans_b SET Batch_id = 'twelve' WHERE Row_id = 2", "Trans_b", "not a whole number"},
        {"no money", "UPDATE Trans_b SET Qty = '1,5' WHERE Row_id = 2", "Trans_b", "not an amount of money"},
        {"duplicate key", "INSERT INTO Settings VALUES (2, 'Shop', 'x', 0)", "Settings", "Table Settings: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is a file on purpose. SQLite keeps 'twelve' in an INTEGER column and '1,5' in
        // a MONEY one as text, whereas a server would refuse the UPDATE before the migration could
        // meet the value.
        OldDatabase old(EngineParam::Sqlite);
        old.conn->Execute(c.change);
        TMMConnectionSettings s = Target();
        TOrvinAdoConnection manager(session, box.files, false, kOperator);
        std::vector<std::string> log;
        manager.LogObserver = [&log](const std::string& line) { log.push_back(line); };
        // The sandbox is shared by the cases, so the dialogs of the previous case are dropped
        // before counting this one's.
        box.dialogs.shown.clear();
        EXPECT_FALSE(Migrate(manager, old.Source(), s));
        ASSERT_EQ(box.dialogs.shown.size(), 1u);
        const std::string shown = box.dialogs.shown[0].message;
        EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
        EXPECT_NE(shown.find("Migrated Data will be deleted"), std::string::npos);
        // Settings and List_Names went in before the third table failed: all rolled back.
        EXPECT_NE(std::find(log.begin(), log.end(), "Filling table " + std::string(c.table) + " Failled"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "Rollingback completed"), log.end());
        // The target is looked for by name first. StrayFiles, called without a name to keep, then
        // also catches journals, lock files and working databases left beside it.
        EXPECT_FALSE(Exists(s));
        EXPECT_TRUE(StrayFiles().empty()) << ::testing::PrintToString(StrayFiles());
        EXPECT_TRUE(manager.LastMigration().empty());
        EXPECT_FALSE(std::filesystem::exists(box.files.DatabaseIni()));
    }
}

TEST_P(Migration, SnapshotHoldsWhileASessionWritesToTheOldDatabase) {
    OldDatabase old(GetParam());
    // A second connection, since the change has to come from a session other than the one the
    // migration reads through.
    auto writer = old.database.Connect();
    TMMConnectionSettings s = Target();
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    // The observer runs while the migration is under way, so the write falls at a known moment:
    // List_Names has been filled and Trans_b is about to be. Without the snapshot the added row
    // would be copied along with the rest.
    manager.LogObserver = [&](const std::string& line) {
        if (line != "Start Filling table Trans_b") return;
        db::TransactionGuard unit(*writer);
        writer->Execute("INSERT INTO Trans_b (STORE_ID, TRANS_TYPE, Trans_id, Row_id, Item_id) VALUES (5, 1, 1, 1, 'N')");
        writer->Execute("UPDATE List_Names SET Name_e = 'Changed'");
        unit.Commit();
    };
    ASSERT_TRUE(Migrate(manager, old.Source(), s)) << ::testing::PrintToString(box.Messages());
    // Four rows in the old database prove that the write was really committed during the run.
    // Three in the new one then mean that the snapshot kept it out, and not that the write failed.
    EXPECT_EQ(old.conn->Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 4);
    auto c = Open(s);
    EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 3);
    EXPECT_EQ(c->Scalar("SELECT Name_e FROM List_Names").AsString(), "Colours");
}

TEST_P(Migration, TakenNameIsRefusedAndTheFirstDatabaseUntouched) {
    OldDatabase old(EngineParam::Sqlite);
    TMMConnectionSettings first = Target();
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(Migrate(manager, old.Source(), first));
    // Emptying the old table makes an overwrite visible: if the second run replaced the first
    // database, the count at the end would be 0 instead of 3.
    old.conn->Execute("DELETE FROM Trans_b");
    TMMConnectionSettings second = first;
    // Messages of the first, successful run are cleared so that the one dialog expected below is
    // the refusal.
    box.dialogs.shown.clear();
    EXPECT_FALSE(Migrate(manager, old.Source(), second));
    ASSERT_EQ(box.dialogs.shown.size(), 1u);
    EXPECT_NE(box.dialogs.shown[0].message.find(IsServer() ? "already exists" : "File Already Exists"),
              std::string::npos)
        << box.dialogs.shown[0].message;
    EXPECT_EQ(Open(first)->Scalar("SELECT COUNT(*) FROM Trans_b").AsInt(), 3);
}

TEST_P(Migration, OnlyTheOperatorMigrates) {
    OldDatabase old(EngineParam::Sqlite);
    TMMConnectionSettings s = Target();
    TOrvinAdoConnection manager(session, box.files, false, kVisitor);
    EXPECT_FALSE(Migrate(manager, old.Source(), s));
    EXPECT_EQ(box.Messages(), std::vector<std::string>{ConnectionText(TConnMsg::NotAllowed).english});
    EXPECT_FALSE(Exists(s));
    // The name and password are right and the file can be read, yet a visitor gets Unreadable. The
    // answer tells nothing about the account, so it cannot be used to try passwords.
    EXPECT_EQ(manager.CheckMigrationAdmin(old.Source(), "sara", "secret"), TAdminCheck::Unreadable);
}

TEST_P(Migration, UnreadableOldDatabaseIsNamed) {
    TMigrationSource missing;
    missing.file = box.files.filesFolder / "Missing.db";
    TMMConnectionSettings s = Target();
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    EXPECT_FALSE(Migrate(manager, missing, s));
    // The whole list is compared, so this must be the sole message: no second one about a failed
    // copy or a rollback may follow it.
    EXPECT_EQ(box.Messages(), std::vector<std::string>{ConnectionText(TConnMsg::OldDatabaseUnreadable).english});
    EXPECT_FALSE(Exists(s));
}

TEST_P(Migration, AccessFileThroughLibmdb) {
    const std::filesystem::path sample = tallyra::testing::SampleAccessDatabase();
    ASSERT_TRUE(std::filesystem::exists(sample)) << "scripts/setup.sh unpacks " << sample;
    TMigrationSource from;
    from.file = box.dir.path() / "Sample.mdb";
    // The migration works on a copy in the sandbox, which keeps the shared sample as it was for
    // the other tests.
    std::filesystem::copy_file(sample, from.file);
    TMMConnectionSettings s = Target();
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(Migrate(manager, from, s)) << ::testing::PrintToString(box.Messages());
    // Nothing of ours in the sample: the new database has its seeds and the built-in account.
    EXPECT_TRUE(manager.LastMigration().empty());
    auto c = Open(s);
    // With no old users the highest old id is 0, so the group takes 1 and the administrator 2. The
    // password must be the one typed for this migration.
    EXPECT_EQ(c->Scalar("SELECT User_name FROM secUsers WHERE User_id = 2").AsString(), "admin");
    EXPECT_TRUE(
        VerifyPassword(c->Scalar("SELECT User_pass FROM secUsers WHERE User_id = 2").AsString(), kNewAdminPassword));
    EXPECT_TRUE(StrayFiles(s.DatabaseName + ".db").empty()) << ::testing::PrintToString(StrayFiles());
    // Without accounts there is no old administrator to prove.
    EXPECT_EQ(manager.CheckMigrationAdmin(from, "anyone", ""), TAdminCheck::Ok);
}

// Drives TMigrationCopier directly, without the manager, because the fault has to be planted in
// the new database between creating its schema and copying into it.
TEST_P(Migration, VerificationCatchesATableThatDiffersFromWhatWasCopied) {
    OldDatabase old(GetParam());
    TestDatabase target(GetParam());
    auto newDb = target.Connect();
    schema::CreateSchema(*newDb);
    // Something on the new database changes a row as it goes in.
    if (IsServer()) {
        // A trigger in PostgreSQL can change the row before it is stored. SQLite does not let a
        // trigger assign to NEW, so the other branch corrects the row with an UPDATE after the
        // insert. Either way the stored name differs from the one sent.
        newDb->ExecuteDirect("CREATE FUNCTION spoil() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                             "NEW.Name_e := 'spoilt'; RETURN NEW; END $$");
        newDb->ExecuteDirect("CREATE TRIGGER spoil BEFORE INSERT ON List_Names FOR EACH ROW EXECUTE FUNCTION spoil()");
    } else {
        newDb->ExecuteDirect("CREATE TRIGGER spoil AFTER INSERT ON List_Names BEGIN "
                             "UPDATE List_Names SET Name_e = 'spoilt' WHERE List_Id = NEW.List_Id; END");
    }
    TMigrationCopier copier(*old.conn, *newDb, [](const std::string&) {});
    try {
        // The source table is asked for in lower case here and in capitals further down, though it
        // was declared as List_Names. Old databases differ in letter case, and the lookup must not
        // depend on it.
        copier.CopyTable(*schema::FindTable("List_Names"), copier.SourceTable("list_names"));
        // FAIL returns from the test and does not throw, so it cannot end up in the catch below
        // and pass for the expected error.
        FAIL() << "the difference went unnoticed";
    } catch (const TMigrationError& e) {
        EXPECT_EQ(e.Table(), "List_Names");
        EXPECT_NE(std::string(e.what()).find("differs after copying"), std::string::npos) << e.what();
    }
    // Settings copies and verifies.
    const TTableCopyResult settings = copier.CopyTable(*schema::FindTable("Settings"), copier.SourceTable("SETTINGS"));
    // The mismatch was found by comparing and not by a failed statement, so the same copier and
    // connections can carry on. Only List_Names has the trigger, and both Settings rows must pass
    // the comparison.
    EXPECT_EQ(settings.rows, 2);
}

// A later release's database (its version above ours, a table and a column we do not know)
// is refused before anything is made, the message naming both versions; from either engine.
TEST_P(Migration, ALaterReleasesDatabaseIsRefusedAndNothingMade) {
    for (EngineParam from : Sources()) {
        SCOPED_TRACE(from == EngineParam::Sqlite ? "from a file" : "from a server");
        OldDatabase old(from);
        // Versions have to be compared part by part as numbers. OldDatabase's usual 3.0.5 is
        // accepted as older than 3.0.24, although as text it would sort after it.
        old.conn->Execute("UPDATE Settings SET Setting_value = '3.0.31' WHERE Setting_id = 1");
        old.conn->ExecuteDirect("CREATE TABLE Loyalty_Points (Cust_id INTEGER, Points INTEGER)");
        old.conn->Execute("INSERT INTO Loyalty_Points VALUES (1, 50)");
        old.conn->ExecuteDirect("ALTER TABLE List_Names ADD Colour VARCHAR(10)");
        // The same file name can serve both passes because a refusal makes nothing; a file left by
        // the first pass would also fail the checks below.
        TMMConnectionSettings s = Target();
        TOrvinAdoConnection manager(session, box.files, false, kOperator);
        box.dialogs.shown.clear();
        EXPECT_FALSE(Migrate(manager, old.Source(), s));
        EXPECT_EQ(box.Messages(), std::vector<std::string>{NewerVersionText("3.0.31").english});
        // The program's own version is written out here, so raising it means changing this line as
        // well.
        EXPECT_NE(box.Messages().at(0).find("\"3.0.31\", this program of version \"3.0.24\""), std::string::npos);
        EXPECT_FALSE(Exists(s));
        EXPECT_TRUE(StrayFiles().empty()) << ::testing::PrintToString(StrayFiles());
        EXPECT_TRUE(manager.LastMigration().empty());
        // Refusing must not touch the old database either: its version still reads as it was set
        // above.
        EXPECT_EQ(old.conn->Scalar("SELECT Setting_value FROM Settings WHERE Setting_id = 1").AsString(), "3.0.31");
    }
}

// A 3.0.1 database kept each item's picture in Items.Photo, where the photo's file name is
// now: the pictures are left out, as the upgrade of such a database leaves them out, and
// the migration finishes with everything else.
TEST_P(Migration, PicturesOfAnOldItemsTableAreLeftOut) {
    OldDatabase old(EngineParam::Sqlite);
    old.conn->Execute("UPDATE Settings SET Setting_value = '3.0.1' WHERE Setting_id = 1");
    old.conn->ExecuteDirect(
        "CREATE TABLE Items (Item_id VARCHAR(15) PRIMARY KEY, Name_a VARCHAR(100), "
        "Name_e VARCHAR(100), Unit_id SMALLINT, Photo IMAGE)");
    // One item has binary data in Photo and the other has NULL. The column is left out as a whole,
    // so both arrive with an empty Photo, and neither row is lost.
    old.conn->Execute("INSERT INTO Items VALUES ('A1', 'شاي', 'Tea', 1, ?), ('A2', 'بن', 'Coffee', 1, NULL)",
                      {Blob{0x47, 0x49, 0x46, 0x38, 0x39}});
    TMMConnectionSettings s = Target();
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    std::vector<std::string> log;
    manager.LogObserver = [&log](const std::string& line) { log.push_back(line); };
    ASSERT_TRUE(Migrate(manager, old.Source(), s)) << ::testing::PrintToString(box.Messages());
    // Found by name, because its place in the results depends on which tables the old database
    // has.
    const auto items = std::find_if(manager.LastMigration().begin(), manager.LastMigration().end(),
                                    [](const TTableCopyResult& t) { return t.table == "Items"; });
    ASSERT_NE(items, manager.LastMigration().end());
    EXPECT_EQ(items->rows, 2);
    EXPECT_EQ(items->binaryLeftOut, std::vector<std::string>{"Photo"});
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Table Items: columns left out, they hold binary data where the new table keeps text: Photo"),
              log.end());
    auto c = Open(s);
    EXPECT_EQ(c->Scalar("SELECT COUNT(*) FROM Items WHERE Photo IS NULL").AsInt(), 2);
    EXPECT_EQ(c->Scalar("SELECT Name_e FROM Items WHERE Item_id = 'A1'").AsString(), "Tea");
}

// Names an older file database told apart only by the case of an accented letter are the
// same name to the new database's keys: the later of each pair arrives with a suffix, is
// listed at the end, and the migration finishes. A twin at the column's full width is cut
// to make room for its suffix.
TEST_P(Migration, TwinsThatDifferOnlyInCaseAreToldApart) {
    OldDatabase old(EngineParam::Sqlite);
    old.conn->ExecuteDirect(
        "CREATE TABLE Items (Item_id VARCHAR(15) PRIMARY KEY, Name_a VARCHAR(100), "
        "Name_e VARCHAR(100), Unit_id SMALLINT)");
    old.conn->ExecuteDirect(
        "CREATE TABLE Customers (Cust_id SMALLINT PRIMARY KEY, Cust_Code VARCHAR(100), "
        "Cust_name VARCHAR(100), Cust_nameE VARCHAR(100))");
    // One accented letter and 99 others make 100 characters, the full width of Cust_Code.
    // Customers 3 and 4 get this text with a capital and a small first letter, so the twin has no
    // room left for a suffix.
    const std::string wide = "É" + std::string(99, 'x');
    // The Arabic names differ, so the first two items clash in Name_e alone. The third has no twin
    // and must not be counted as renamed.
    old.conn->Execute(
        "INSERT INTO Items VALUES ('A1', 'قهوة', 'CAFÉ CRÈME', 1), ('A2', 'قهوة بالحليب', 'café crème', 1), "
        "('A3', 'شاي', 'Tea', 1)");
    old.conn->Execute(
        "INSERT INTO Customers VALUES (1, 'É1', 'أ', 'A'), (2, 'é1', 'ب', 'B'), (3, ?, 'ج', 'C'), "
        "(4, ?, 'د', 'D')",
        {wide, "é" + std::string(99, 'x')});
    TMMConnectionSettings s = Target();
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    ASSERT_TRUE(Migrate(manager, old.Source(), s)) << ::testing::PrintToString(box.Messages());
    auto c = Open(s);
    // The first of the pair keeps its name untouched. The later one gets the suffix and keeps its
    // own small letters.
    EXPECT_EQ(c->Scalar("SELECT Name_e FROM Items WHERE Item_id = 'A2'").AsString(), "café crème (2)");
    EXPECT_EQ(c->Scalar("SELECT Name_e FROM Items WHERE Item_id = 'A1'").AsString(), "CAFÉ CRÈME");
    EXPECT_EQ(c->Scalar("SELECT Cust_Code FROM Customers WHERE Cust_id = 2").AsString(), "é1 (2)");
    const std::string cut = c->Scalar("SELECT Cust_Code FROM Customers WHERE Cust_id = 4").AsString();
    // The suffix takes 4 characters, so the text before it is cut to 96: the accented letter and
    // 95 of the 99 that followed. 96 and 4 give the full 100 again. The cut counts characters,
    // since the first letter takes two bytes in UTF-8.
    EXPECT_EQ(cut, "é" + std::string(95, 'x') + " (2)");
    // Each pair is listed where the operator reads the migration's end.
    ASSERT_EQ(box.dialogs.shown.size(), 1u);
    const std::string shown = box.dialogs.shown[0].message;
    EXPECT_EQ(shown.rfind("Migration process completed", 0), 0u) << shown;
    for (const std::string& pair : {std::string("Items.Name_e: \"café crème\" -> \"café crème (2)\""),
                                    std::string("Customers.Cust_Code: \"é1\" -> \"é1 (2)\"")})
        EXPECT_NE(shown.find(pair), std::string::npos) << shown;
    size_t renamed = 0;
    for (const TTableCopyResult& t : manager.LastMigration()) renamed += t.renamed.size();
    // Item A2 and customers 2 and 4, one from each pair.
    EXPECT_EQ(renamed, 3u);
}

// Each Migration test runs twice, the parameter naming the engine of the new database. Without a
// server the second run is skipped by SetUp.
INSTANTIATE_TEST_SUITE_P(Engines, Migration, ::testing::Values(EngineParam::Sqlite, EngineParam::Postgres),
                         testing::EngineParamName);

TEST(AccessSource, SampleTablesArriveWithTheirValues) {
    const std::filesystem::path sample = tallyra::testing::SampleAccessDatabase();
    ASSERT_TRUE(std::filesystem::exists(sample));
    testing::TempDir dir;
    // Calls the conversion without a migration around it and reads the resulting SQLite file
    // directly, so a failure here points at reading the Access file and not at the copying.
    ConvertAccessFile(sample, dir.path() / "copy.db");
    auto c = db::Connection::Open(db::ConnectParams::Sqlite((dir.path() / "copy.db").string()));
    db::RecordSet rs = c->Query("SELECT UserId, UserName, UserSex, UserBirthday, UserMarried FROM Users ORDER BY UserId");
    ASSERT_EQ(rs.RowCount(), 3u);
    EXPECT_EQ(rs.Value(0, 1).AsString(), "Nuintun");
    EXPECT_EQ(rs.Value(2, 1).AsString(), "张三");
    // A date arrives as text with its time part, even at midnight, and a yes/no value as 1 or 0.
    EXPECT_EQ(rs.Value(0, 3).AsString(), "1989-01-25 00:00:00");
    EXPECT_EQ(rs.Value(0, 4).AsInt(), 1);
    EXPECT_EQ(rs.Value(1, 4).AsInt(), 0);
    // The converted file is itself a SQLite database and not an Access one, so giving it back as a
    // source must raise an error and not produce an empty copy.
    EXPECT_THROW(ConvertAccessFile(dir.path() / "copy.db", dir.path() / "again.db"), std::exception);
}

// The accounts rebuilt from the old database's, on the file database.
TEST(FixMigratedDB, AccountsTakeIdsAboveTheOldOnesAndHashedPasswords) {
    struct User {
        int id;
        const char* name;
        // In the old list this is what sec_Users stores. In the expected list it is what
        // VerifyPassword must accept, since the new table holds a hash that cannot be compared as
        // text.
        const char* password;
    };
    struct Case {
        const char* name;
        std::vector<User> old;  // sec_Users rows; empty: the old database has no sec_Users
        std::vector<User> expected;
    };
    const char* typed = "typed pw";
    // The group takes the highest old id plus 1, and a new administrator the id after it: users 1
    // to 3 give group 4 and admin 5. An old Admin counts as the administrator whatever its letter
    // case, so none is added. Ids of users left behind count as well: in the last case just user 2
    // stays, yet the group is still 4 because of user 3.
    const Case cases[] = {
        {"three users",
         {{1, "u1", "p1"}, {2, "u2", ""}, {3, "u3", "p3"}},
         {{1, "u1", "p1"}, {2, "u2", "0"}, {3, "u3", "p3"}, {5, "admin", typed}}},
        {"an old admin", {{1, "Admin", "mine"}, {7, "x", "y"}}, {{1, "Admin", "mine"}, {7, "x", "y"}}},
        {"no sec_Users", {}, {{2, "admin", typed}}},
        // The group's own name, a name twice and an id twice: those users stay behind.
        {"users the table refuses",
         {{1, "Administrator", "a"}, {2, "x", "b"}, {3, "x", "c"}, {2, "y", "d"}},
         {{2, "x", "b"}, {5, "admin", typed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sandbox for each case, so old.db and new.db start out empty every time.
        ConnectionSandbox box;
        Tx11AdoConnection session;
        auto oldDb = db::Connection::Open(db::ConnectParams::Sqlite((box.dir.path() / "old.db").string()));
        auto newDb = db::Connection::Open(db::ConnectParams::Sqlite((box.dir.path() / "new.db").string()));
        schema::CreateSchema(*newDb);
        if (!c.old.empty()) {
            oldDb->ExecuteDirect("CREATE TABLE sec_Users (User_id INTEGER, User_name VARCHAR(50), User_pass VARCHAR(50))");
            for (const User& u : c.old) oldDb->Execute("INSERT INTO sec_Users VALUES (?, ?, ?)", {u.id, u.name, u.password});
        }
        TOrvinAdoConnection manager(session, box.files, false, kOperator);
        manager.FixMigratedDB(*oldDb, *newDb, "", typed);
        // The group is the row with parent 0, so this leaves the users. Ordering by id lines them
        // up with the expected list, which is written in the same order.
        db::RecordSet users = newDb->Query("SELECT User_id, User_name, User_pass, Parent_id FROM secUsers "
                                           "WHERE Parent_id <> 0 ORDER BY User_id");
        ASSERT_EQ(users.RowCount(), c.expected.size());
        const int group = newDb->Scalar("SELECT User_id FROM secUsers WHERE Parent_id = 0").AsInt();
        int highest = 0;
        for (const User& u : c.old) highest = std::max(highest, u.id);
        EXPECT_EQ(group, highest + 1);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(users.Value(i, 0).AsInt(), c.expected[i].id);
            EXPECT_EQ(users.Value(i, 1).AsString(), c.expected[i].name);
            EXPECT_TRUE(VerifyPassword(users.Value(i, 2).AsString(), c.expected[i].password)) << c.expected[i].name;
            EXPECT_EQ(users.Value(i, 3).AsInt(), group);
        }
    }
}

// Covers an old database that already has the current secUsers table: its users are kept with
// their ids and not rebuilt. A password stored as letter pairs becomes a hash, and one that is
// already a hash must still verify, so it may not be hashed again.
TEST(FixMigratedDB, CurrentAccountsAreKeptWithTheirPasswordsHashed) {
    ConnectionSandbox box;
    Tx11AdoConnection session;
    auto oldDb = db::Connection::Open(db::ConnectParams::Sqlite((box.dir.path() / "old.db").string()));
    auto newDb = db::Connection::Open(db::ConnectParams::Sqlite((box.dir.path() / "new.db").string()));
    schema::CreateSchema(*oldDb);
    schema::CreateSchema(*newDb);
    // Filled by hand with the rows a table copy would have brought over, because FixMigratedDB
    // runs after the copying.
    newDb->Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass) VALUES (1, 0, 'G', NULL), "
                   "(2, 1, 'Mona', ?), (3, 1, 'Ali', ?)",
                   {EncodeLetterPairs("old code"), HashPassword("hashed")});
    oldDb->Execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass) VALUES (2, 1, 'Mona', ?)",
                   {EncodeLetterPairs("old code")});
    TOrvinAdoConnection manager(session, box.files, false, kOperator);
    manager.FixMigratedDB(*oldDb, *newDb, "admin", "unused");
    EXPECT_TRUE(VerifyPassword(newDb->Scalar("SELECT User_pass FROM secUsers WHERE User_id = 2").AsString(), "old code"));
    EXPECT_TRUE(VerifyPassword(newDb->Scalar("SELECT User_pass FROM secUsers WHERE User_id = 3").AsString(), "hashed"));
    TMigrationSource from;
    from.file = box.dir.path() / "old.db";
    // Closes the test's own connection before the manager opens the same file for itself.
    oldDb.reset();
    // The old file still holds the password as letter pairs, so the check must understand that
    // form as well as a hash. The user is found although the name is typed in small letters.
    EXPECT_EQ(manager.CheckMigrationAdmin(from, "mona", "old code"), TAdminCheck::Ok);
    // A known user with a wrong password and a name that matches nobody give different results, so
    // the caller can tell them apart.
    EXPECT_EQ(manager.CheckMigrationAdmin(from, "Mona", ""), TAdminCheck::WrongPassword);
    EXPECT_EQ(manager.CheckMigrationAdmin(from, "", ""), TAdminCheck::UnknownUser);
}

}  // namespace
}  // namespace tallyra
