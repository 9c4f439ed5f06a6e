// Diagnostic logging never raises: the helpers that swallow a failure and log it go on
// when the library log cannot be written (a full disk, a log path that is no file).
#include <gtest/gtest.h>

#include <filesystem>

#include "common/AppSettings.h"
#include "common/ConnectionSettings.h"
#include "common/SessionSql.h"
#include "lib/AdoTestFixture.h"
#include "lib/LibraryDialogs.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;

namespace {

class UnwritableLog : public tallyra::testing::AdoTest {};

TEST_P(UnwritableLog, EveryLoggingHelperGoesOn) {
    tallyra::testing::ProgramFolderScope program;
    // A folder where the log file should be: no process, root included, can append to it.
    std::filesystem::create_directories(Folders().libraryLog);
    Run("CREATE TABLE Lines (Line_id INTEGER PRIMARY KEY, Qty INTEGER)");
    Tx60ADODataSet master(&conn), detail(&conn);
    master.Name = "db1";
    detail.Name = "db2";
    master.CommandText = detail.CommandText = "SELECT * FROM Lines";
    master.Open();
    detail.Open();
    Run("DROP TABLE Lines");

    ::testing::internal::CaptureStderr();
    auto everyHelper = [&] {
        WriteDebugLog("plain line");
        AppendErrorLog("error line");
        LibraryDialogSink* session = SetThreadDialogSink(nullptr);  // no session on the thread
        ShowError("shown with no session");
        SetThreadDialogSink(session);
        EXPECT_FALSE(LocateDataSetRecord(&master, "Nope", Variant(1)));
        bool masterChanged = true;
        RequeryMasterDetail(&master, &detail, "Line_id", Variant(1), "Line_id", Variant(1), masterChanged);
        EXPECT_TRUE(masterChanged);
        conn.OpenSettingsTable();  // the database has no Settings table
        conn.Refresh();
        TAppSetupDataRec rec;
        LoadSettings(conn, 1, rec, TSettingsContext{program.path(), {}});
        TConfigFiles files{program / "files", program / "TallyraWeb.ini"};
        std::filesystem::create_directories(files.DatabaseIni());  // cannot be written either
        TMMConnectionSettings settings(files);
        settings.DatabaseName = "Shop";
        EXPECT_FALSE(settings.SaveDBSettings());
        settings.ReadDBSettings("Shop");
    };
    EXPECT_NO_THROW(everyHelper());
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (const char* line : {"plain line", "error line", "shown with no session", "LocateDataSetRecord db1",
                             "RequeryMasterDetail db1", ".OpenSettingsTable", "Refresh db", "SaveDBSettings"})
        EXPECT_NE(err.find(line), std::string::npos) << line << " in\n" << err;
}

}  // namespace

TALLYRA_DB_ENGINES(UnwritableLog);


