/*
 * Runs the session SQL helpers and the session configuration against a real database and a
 * temporary program folder. SetUp builds a session, opens its connection with the fixture's
 * parameters and stores one Docs row, from which the expected numbers follow. The helpers are
 * called inside tester->Run, where the calling session can be found. The boxes they raised are
 * read from tester->Dialogs() afterwards, so each test checks both the results and what the user
 * was shown.
 */
#include "shell/SessionSqlMain.h"

#include <gtest/gtest.h>

#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/UiTester.h"
#include "shell/MainModule.h"
#include "shell/SessionConfig.h"
#include "testing/DbFixture.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;

namespace {

// A session whose connection is open on the test database.
class SessionHelpers : public tallyra::testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function; without this check the session
        // would be built with no database behind it.
        if (IsSkipped()) return;
        // The folder scope comes first because the session's own temp folder is placed under it.
        root = std::make_unique<tallyra::testing::ProgramFolderScope>();
        tester = std::make_unique<ui::TUiTester>(
            std::make_unique<TUniMainModule>(ui::TSessionStart{"10.0.0.9", *root / "temp" / "s1"}));
        session = &tester->SessionAs<TUniMainModule>();
        session->Conn.SetConnectParams(ConnectParams());
        session->Conn.Open();
        Conn().ExecuteDirect(
            "CREATE TABLE Docs (Store_id INTEGER NOT NULL, Trans_type SMALLINT NOT NULL, Trans_id INTEGER NOT NULL, "
            "Note VARCHAR(20), PRIMARY KEY (Store_id, Trans_type, Trans_id))");
        // Type 5 has 4 as its highest number, so the next one handed out must be 5.
        Conn().Execute("INSERT INTO Docs VALUES (1, 5, 4, 'a')");
    }
    void TearDown() override {
        // The reverse of SetUp: the session goes while its folders still exist. The session
        // pointer dangles from here on.
        tester.reset();
        root.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<tallyra::testing::ProgramFolderScope> root;
    std::unique_ptr<ui::TUiTester> tester;
    // Not owned: it points into tester.
    TUniMainModule* session = nullptr;
};

TEST_P(SessionHelpers, WorkOnTheSessionsConnection) {
    tester->Run([&] {
        EXPECT_EQ(DCountMain("Docs", "Trans_type = ?", {5}), 1);
        EXPECT_EQ(DLookupMain("Docs", "Note", "Trans_id = ?", {4}), Variant("a"));
        Variant max;
        DMaxMain("Docs", "Trans_id", max);
        EXPECT_EQ(max.AsInt(), 4);
        EXPECT_TRUE(RecordExistsMain("Docs", "Trans_id", "Note = ?", {"a"}));
        // Both parameters belong to the first statement. The second moves the row to store 2,
        // which leaves store 1 to the document inserted below.
        EXPECT_TRUE(ExecMain("UPDATE Docs SET Note = ? WHERE Trans_id = ?; UPDATE Docs SET Store_id = 2", {"b", 4}));
        EXPECT_EQ(DSumMain("Docs", "Trans_id"), Currency(4));

        std::unique_ptr<Tx60ADODataSet> ds;
        OpenQueryMain(ds, "Docs_Edit", "SELECT * FROM Docs ORDER BY Trans_id", {}, false);
        ASSERT_TRUE(ds);
        // The number is taken and used within one unit, as GetNextTransId demands; the last test
        // line of the failures below shows it throwing without one.
        db::TransactionGuard unit(UniMainModule().Conn.Db());
        const int32_t number = GetNextTransIdForField(ds->FieldByName("Trans_type"), "Docs");
        EXPECT_EQ(number, 5);
        EXPECT_TRUE(ExecMain("INSERT INTO Docs VALUES (1, 5, ?, NULL)", {number}));
        unit.Commit();
        EXPECT_EQ(GetNextIDMain("Docs", "Trans_id").AsInt(), 6);

        // Sorted by Trans_id the rows are 4 and 5, so a cursor left on the first row would read 4;
        // reading 5 proves the locate.
        ReopenAndLocateKeys(ds, "Store_id;Trans_id", 1, "SELECT * FROM Docs ORDER BY Trans_id", {}, "Docs_Edit", 5);
        ASSERT_TRUE(ds);
        EXPECT_EQ(ds->RecordCount(), 2);
        EXPECT_EQ(ds->FieldValue("Trans_id").AsInt(), 5);
        EXPECT_TRUE(NotifyDatasetChanged(*ds, "Docs_EditDB1", true));

        EXPECT_TRUE(RunSqlMain("UPDATE Docs SET Note = ? WHERE Trans_id = ?", {"c", 5}));
        // A failed statement answers false and raises no box, which the empty dialog list at the
        // end confirms.
        EXPECT_FALSE(RunSqlMain("UPDATE Nope SET Note = 1"));
        std::unique_ptr<Tx60ADODataSet> settings;
        OpenServerQueryMain(settings, "Settings", "SELECT Note FROM Docs WHERE Trans_id = ?", {5}, false);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->FieldValue("Note"), Variant("c"));
    });
    EXPECT_TRUE(tester->Dialogs().empty());
}

TEST_P(SessionHelpers, FailuresShowThePlainFailureTextWithoutTheSql) {
    tester->Run([&] {
        std::unique_ptr<Tx60ADODataSet> ds;
        OpenQueryMain(ds, "Docs_Edit", "SELECT Nope FROM Docs", {}, false);
        EXPECT_FALSE(ds);
        OpenServerQueryMain(ds, "Settings", "SELECT Nope FROM Docs", {}, false);
        EXPECT_FALSE(ds);
        // The false for showError keeps this failure silent, so the four failed opens leave three
        // boxes.
        EXPECT_FALSE(OpenDataSetMain(nullptr, "SELECT Nope FROM Docs", {}, true, false));
        EXPECT_FALSE(OpenPickerDataSet(nullptr, "SELECT * FROM Missing_table", {}, true));
        // Outside a unit of work no document number is handed out.
        EXPECT_THROW(GetNextTransId(5, "Docs"), db::DbError);
    });
    const auto dialogs = tester->Dialogs();
    // The plain failure text; the database's words and the statement go to the log.
    ASSERT_EQ(dialogs.size(), 3u);
    for (const auto& box : dialogs) {
        // Comparing the whole text proves that neither the statement nor the database's own words
        // reach the user.
        EXPECT_EQ(box.Text, FailureText().english);
        EXPECT_EQ(box.Type, ui::mtError);
    }
}

TEST_P(SessionHelpers, DatabaseTypeOfTheSessionsConfiguration) {
    const TConfigFiles files = SessionConfigFiles(*session);
    EXPECT_EQ(files.DatabaseIni(), std::filesystem::path(session->FilesPath) / "Database.ini");
    EXPECT_EQ(SessionSettingsContext(*session).programFolder.string(), session->ServerPath);

    tester->Run([&] {
        TDatabaseTypeInfo info;
        EXPECT_FALSE(InitDatabaseType(info));  // nothing configured: refused, nothing ended
        // DataSource in the program ini names a section of Database.ini, and that section's Engine
        // becomes DatabaseType: "Main" leads to 2.
        IniFile(files.DatabaseIni()).Write("Main", "Engine", "2");
        IniFile(files.programIni).Write("Connection", "DataSource", "Main");
        EXPECT_TRUE(InitDatabaseType(info));
        EXPECT_EQ(info.DatabaseType, 2);
        // Database.ini has no section "Gone", so the lookup fails although a data source is named.
        IniFile(files.programIni).Write("Connection", "DataSource", "Gone");
        EXPECT_FALSE(InitDatabaseType(info));
    });
    const auto dialogs = tester->Dialogs();
    // Of the two refusals only the second shows a box: with nothing configured the answer is a
    // silent false.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Text, MissingDatabaseText("Gone").english);
}

// TEST_P bodies run only once they are instantiated, so a new suite needs its own such line.
TALLYRA_DB_ENGINES(SessionHelpers);

}  // namespace
