/*
 * Checks the connection and permission classes against real databases. The parameterised tests act
 * through legacy, which SetUp opens over the four tables, and count rows through the fixture's own
 * connection, so an assertion sees what was stored and not what the object remembers. Since legacy
 * is opened directly there, registration is called by hand. The last test needs no fixture: it
 * builds a database file in its own program folder and lets RelocateData and OpenDatabase find it.
 */
#include "lib/Tx60AdoConnection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <thread>

#include "lib/AdoTestFixture.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Abort.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;

namespace {

// The four tables of the older rights model, as the schema declares them.
std::string LegacyTables(const std::string& flag) {
    // The flag type is a parameter because the fixture passes its engine's type and the file test
    // passes BIT. The flags default to 1, so a registration that left them out would grant
    // everything. User 0 is there to be passed over: three users, but permission rows for two.
    return "CREATE TABLE Options (User_id SMALLINT NOT NULL, Option_name VARCHAR(64) NOT NULL, Option_data TEXT, "
           "PRIMARY KEY (User_id, Option_name));"
           "CREATE TABLE sec_Functions (Func_id SMALLINT NOT NULL PRIMARY KEY, Type_id SMALLINT, Desc_a VARCHAR(100), "
           "Desc_e VARCHAR(100), Unit_name VARCHAR(50));"
           "CREATE TABLE sec_Perm (User_id SMALLINT NOT NULL, Func_id SMALLINT NOT NULL, Can_open " +
           flag + " NOT NULL DEFAULT 1, Can_Add " + flag + " NOT NULL DEFAULT 1, Can_Edit " + flag +
           " NOT NULL DEFAULT 1, Can_Del " + flag +
           " NOT NULL DEFAULT 1, PRIMARY KEY (User_id, Func_id));"
           "CREATE TABLE sec_Users (User_id SMALLINT NOT NULL PRIMARY KEY, User_name VARCHAR(50));"
           "INSERT INTO sec_Users VALUES (0, 'nobody');"
           "INSERT INTO sec_Users VALUES (1, 'ann');"
           "INSERT INTO sec_Users VALUES (2, 'bob')";
}

// Another session's connection registering one function.
void RegisterFrom(const db::ConnectParams& params, const std::string& owner, int funcId) {
    // c is declared before s, so s is destroyed first and leaves the list of a connection that
    // still exists.
    Tx60AdoConnection c;
    c.SetConnectParams(params);
    c.Open();
    Tx60AdoSecurity s(owner, funcId, ft_Form);
    s.SetConnection(&c);
    c.RegisterSecurityObjects();
}

class LegacyConnection : public tallyra::testing::AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        // A skip in the base SetUp only ends that function; without this check the lines below
        // would still run.
        if (IsSkipped()) return;
        CreateFlagDomain();
        Run(LegacyTables(Flag()));
        legacy.SetConnectParams(ConnectParams());
        legacy.Open();
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp too, so Close may meet a connection that
        // was never opened. It comes before the base class takes down its own part.
        legacy.Close();
        AdoTest::TearDown();
    }
    int Count(const std::string& table, const std::string& criteria = "") { return conn.DCount(table, criteria); }

    Tx60AdoConnection legacy;
};

}  // namespace

TEST_P(LegacyConnection, RegisteringStoresEachFunctionOnceWithDeniedRows) {
    Tx60AdoSecurity stores("frmStores", 10, ft_Form), report("frmReport", 11, ft_Report);
    stores.Desc_a = "المخازن", stores.Desc_e = "Stores";
    stores.SetConnection(&legacy);
    report.SetConnection(&legacy);
    legacy.RegisterSecurityObjects();
    EXPECT_EQ(Count("sec_Functions"), 2);
    EXPECT_EQ(conn.DLookup("sec_Functions", "Unit_name", "Func_id = 10"), Variant("frmStores"));
    EXPECT_EQ(Count("sec_Perm"), 4);  // users 1 and 2, not user 0
    // The column defaults are 1, so a count of 0 shows that registration wrote the four zeros
    // itself.
    EXPECT_EQ(Count("sec_Perm", "Can_open = 1 Or Can_Add = 1 Or Can_Edit = 1 Or Can_Del = 1"), 0);

    // Given rights survive a second registration, by this or another session.
    Run("UPDATE sec_Perm SET Can_open = 1, Can_Add = 1, Can_Edit = 0, Can_Del = 1 WHERE User_id = 1 AND Func_id = 10");
    RegisterFrom(ConnectParams(), "frmStores", 10);
    legacy.RegisterSecurityObjects();
    EXPECT_EQ(Count("sec_Functions"), 2);
    EXPECT_EQ(Count("sec_Perm", "User_id = 1 And Func_id = 10 And Can_Add = 1"), 1);

    // Permissions of the user; a row of a function nobody registered here stays.
    Run("INSERT INTO sec_Perm VALUES (1, 99, 1, 1, 1, 1)");
    // User 1 now has 1, 1, 0, 1 for function 10, which become stores' flags; report still has its
    // four zeros from registration.
    legacy.ReadPermissions(1);
    EXPECT_TRUE(stores.CanOpen());
    EXPECT_TRUE(stores.CanAdd());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(stores.CanEdit());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "Sorry, you don't have Edit permission.");
    EXPECT_FALSE(report.CanDel());
    // Each refusal adds one box: CanEdit on stores was the first, CanDel on report is the second,
    // hence index 1. With ShowError off the next refusal only returns false and the count stays at
    // 2.
    EXPECT_EQ(dialogs.shown[1].message, "Sorry, you don't have Delete permission.");
    report.ShowError = false;
    EXPECT_FALSE(report.CanOpen());
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(Count("sec_Perm", "Func_id = 99"), 1);
    EXPECT_EQ(Count("sec_Functions"), 2);

    // A dataset with the object as its guard refuses what it denies.
    auto ds = legacy.OpenRecordSet("Select * From sec_Users", false);
    ASSERT_TRUE(ds);
    // ds asks stores from here on, so stores must outlive it; it does, being declared earlier.
    // Can_Edit is 0 for this user, so Edit ends in SilentAbort.
    ds->Set_Security(&stores);
    EXPECT_THROW(ds->Edit(), SilentAbort);

    // Objects leave the connection's list when they go, and the other way round.
    {
        Tx60AdoSecurity shortLived("x", 12);
        shortLived.SetConnection(&legacy);
        EXPECT_EQ(legacy.SecList().size(), 3u);
    }
    EXPECT_EQ(legacy.SecList().size(), 2u);
    auto gone = std::make_unique<Tx60AdoConnection>();
    Tx60AdoSecurity orphan("y", 13);
    orphan.SetConnection(gone.get());
    // The connection goes first this time. It must clear the pointer in the objects still
    // registered, or orphan would refer to a destroyed connection.
    gone.reset();
    EXPECT_EQ(orphan.Connection(), nullptr);
}

TEST_P(LegacyConnection, OptionsAndCopies) {
    EXPECT_EQ(legacy.ReadOption("Grid width", Variant("80"), 1), Variant("80"));
    EXPECT_EQ(Count("Options"), 0);  // reading inserts nothing
    legacy.SaveOption("Grid width", Variant(120), 1);
    legacy.SaveOption("GRID WIDTH", Variant(130), 1);  // the same option, whatever the case
    legacy.SaveOption("Theme", Variant("blue' Or '1'='1"), 1);
    EXPECT_EQ(Count("Options"), 2);
    EXPECT_EQ(legacy.ReadOption("grid width", Variant(""), 1).AsString(), "130");
    EXPECT_EQ(legacy.ReadOption("Theme", Variant(""), 1).AsString(), "blue' Or '1'='1");
    EXPECT_EQ(legacy.ReadOption("Theme", Variant("none"), 2).AsString(), "none");

    legacy.CopyUserOptions(1, 2);
    EXPECT_EQ(legacy.ReadOption("Theme", Variant("none"), 2).AsString(), "blue' Or '1'='1");
    Run("INSERT INTO sec_Perm VALUES (1, 10, 1, 0, 1, 0);"
        "INSERT INTO sec_Perm VALUES (2, 10, 0, 0, 0, 0);"
        "INSERT INTO sec_Perm VALUES (2, 11, 1, 1, 1, 1)");
    // The copy replaces rather than merges: user 2 starts with functions 10 and 11 and ends with
    // 10 alone, carrying user 1's flags 1, 0, 1, 0.
    legacy.CopyUserPerm(1, 2);
    EXPECT_EQ(Count("sec_Perm", "User_id = 2"), 1);
    EXPECT_EQ(Count("sec_Perm", "User_id = 2 And Func_id = 10 And Can_open = 1 And Can_Add = 0"), 1);
}

TEST_P(LegacyConnection, FirstLastExistAndValid) {
    // Inserted as b, a, c while the key order is a, b, c: DFirst giving 'second' shows that stored
    // order counts, not the key.
    Run("INSERT INTO Options VALUES (5, 'b', 'second');"
        "INSERT INTO Options VALUES (5, 'a', 'first?');"
        "INSERT INTO Options VALUES (5, 'c', 'third')");
    EXPECT_EQ(legacy.DFirst("Options", "Option_data", "User_id = ?", {5}), Variant("second"));
    EXPECT_EQ(legacy.DLast("Options", "Option_data", "User_id = ?", {5}), Variant("third"));
    EXPECT_EQ(legacy.DFirst("Options", "Option_data", "User_id = ?", {6}), Variant(0));

    auto ds = legacy.OpenRecordSet("Select * From sec_Users Where User_id = 1", false);
    ASSERT_TRUE(ds);
    TField& name = ds->FieldByName("User_name");
    EXPECT_FALSE(legacy.DExist("no_such_table", name));  // unchanged: no query at all
    // A query on that table would fail and show a box, so the empty dialog list proves that none
    // was sent.
    EXPECT_TRUE(dialogs.shown.empty());
    ds->Edit();
    name.SetValue(Variant("bob"));
    EXPECT_TRUE(legacy.DExist("sec_Users", name));
    EXPECT_FALSE(legacy.DExist("sec_Users", name, "User_id <> ?", {2}));
    // The quotes belong to the value sought. Joined into the statement as text, they could make
    // the condition true for rows that do not hold it.
    name.SetValue(Variant("x' Or '1'='1"));
    EXPECT_FALSE(legacy.DExist("sec_Users", name));

    EXPECT_TRUE(legacy.DValid("sec_Users", {&ds->FieldByName("User_id")}));
    EXPECT_FALSE(legacy.DValid("sec_Users", {&ds->FieldByName("User_id"), &name}));
    EXPECT_THROW(legacy.DValid("sec_Users", {}), SilentAbort);
    EXPECT_EQ(dialogs.shown.back().message, "DValid error: no specified fields.");
    ds->Cancel();
}

TEST_P(LegacyConnection, ConcurrentRegistrationsInsertOnce) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            tallyra::testing::RecordingDialogs quiet;
            RegisterFrom(ConnectParams(), "frmSame", 20);
            EXPECT_TRUE(quiet.shown.empty()) << (quiet.shown.empty() ? "" : quiet.shown[0].message);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(Count("sec_Functions", "Func_id = 20"), 1);
    EXPECT_EQ(Count("sec_Perm", "Func_id = 20"), 2);

    // Sessions saving one new option at once: one row, no refusal.
    std::vector<std::unique_ptr<Tx60AdoConnection>> sessions;
    for (int t = 0; t < 6; ++t) {
        sessions.push_back(std::make_unique<Tx60AdoConnection>());
        sessions.back()->SetConnectParams(ConnectParams());
        sessions.back()->Open();
    }
    // The latch count equals the number of threads; with fewer arrivals they would wait forever.
    std::latch start(6);
    threads.clear();
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            tallyra::testing::RecordingDialogs quiet;
            start.arrive_and_wait();
            sessions[size_t(t)]->SaveOption("Last store", Variant(t), 1);
            EXPECT_TRUE(quiet.shown.empty()) << (quiet.shown.empty() ? "" : quiet.shown[0].message);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(Count("Options", "Option_name = 'Last store'"), 1);
}

TALLYRA_DB_ENGINES(LegacyConnection);

TEST(LegacyConnectionFile, TheDataFolderComesFromTheIniAndStaysInTheFilesFolder) {
    tallyra::testing::ProgramFolderScope program;
    tallyra::testing::RecordingDialogs dialogs;
    Tx60AdoConnection legacy;
    legacy.SetIdentifier("  ");
    EXPECT_EQ(legacy._Identifier(), "Data path");
    // A space or semicolon is not allowed in a table name, and 65 letters are one over the limit
    // of 64; a refused name leaves the old one in place.
    EXPECT_FALSE(legacy.SetTableOptions("Options; Drop Table x"));
    EXPECT_FALSE(legacy.SetTableUsers(std::string(65, 'a')));
    EXPECT_EQ(legacy._TableOptions(), "Options");

    // No file: refused with its name, nothing asked.
    legacy._DatabaseFile = "Legacy.db";
    EXPECT_FALSE(legacy.OpenDatabase());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].message.find("Legacy.db"), std::string::npos);

    // A file in the files folder: relocating there opens it and registers the objects.
    const auto folder = Folders().filesFolder / "legacy";
    std::filesystem::create_directories(folder);
    {
        Tx11AdoConnection maker;
        maker.SetConnectParams(db::ConnectParams::Sqlite((folder / "Legacy.db").string()));
        maker.Open();
        ASSERT_TRUE(maker.Exec(LegacyTables("BIT")));
    }
    Tx60AdoSecurity s("frmX", 30, ft_Form);
    s.SetConnection(&legacy);
    EXPECT_FALSE(legacy.RelocateData(program / "outside.db"));
    // This path starts with the files folder as text, yet its two '..' steps lead to the folder
    // above it. The check has to compare resolved paths, not beginnings.
    EXPECT_FALSE(legacy.RelocateData(Folders().filesFolder / "legacy" / ".." / ".." / "outside.db"));
    ASSERT_TRUE(legacy.RelocateData(folder / "Legacy.db"));
    EXPECT_EQ(ReadIni("App", "Data path", ""), (folder.string() + "/"));
    // Two rows, for users 1 and 2: RelocateData registered s on opening, with no call from here.
    EXPECT_EQ(legacy.DCount("sec_Perm", "Func_id = 30"), 2);

    // The next connection finds the folder through the ini key.
    Tx60AdoConnection next;
    next._DatabaseFile = "Legacy.db";
    EXPECT_TRUE(next.OpenDatabase());
    legacy.Close();
    next.Close();
}
