/*
 * Runs the session module through simulated browser sessions and checks what it leaves behind:
 * fields, dialogs, files, log lines and database rows. A test prepares ini entries and files below
 * a temporary program folder, then starts a TUiTester around a new TUniMainModule, which reads its
 * files folder and language while it is being created; that preparation must therefore come first.
 * Code that needs the thread to be serving a session goes inside Run, which stands for one browser
 * event, and the results are mostly examined after it. Database tests either open Conn directly on
 * an SQLite file or save a named connection and go through SetUpConnection.
 */
#include "shell/MainModule.h"
#include "shell/SchemaUpgrade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "common/DataFrTools.h"
#include "common/ReportLoading.h"
#include "lib/DateTextFormat.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;
using ui::TUiTester;

namespace {

// Shared by the tests below: gtest builds a new fixture for each test, so no test sees the ini
// file, databases or documents of another.
struct MainModuleTest : ::testing::Test {
    // Must outlive the sessions, whose files lie below it. As a fixture member it is destroyed
    // after the test body's local testers.
    tallyra::testing::ProgramFolderScope root;

    // The tester owns the module, so a reference from SessionAs is good only while the tester
    // lives. Sessions started here are given the same cache folder, temp/s1, whatever their
    // address.
    std::unique_ptr<TUiTester> Start(const std::string& address = "10.0.0.5") {
        return std::make_unique<TUiTester>(
            std::make_unique<TUniMainModule>(ui::TSessionStart{address, root / "temp" / "s1"}));
    }
    // Binary mode keeps "\r\n" and packed bytes as they are on disk. A file that cannot be opened
    // reads as an empty string, so a missing file shows up as a failed comparison and not as an
    // exception.
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

}  // namespace

TEST_F(MainModuleTest, FilesFolderFromDatabasePathIni) {
    // A null current means no ini file at all, which must lead to "files/". The expected paths are
    // written with a closing slash because FilesPath ends in one and the comparison is of plain
    // text.
    struct Case { const char* current; std::filesystem::path expected; } cases[] = {
        {nullptr, root / "files/"},
        {"data\\branch1", root / "data/branch1/"},
        {".\\shared", root / "shared/"},
        {"/srv/tallyra/files", "/srv/tallyra/files/"},
    };
    for (auto& c : cases) {
        // The ini file stays in root/files whatever folder it names, so the one left by the
        // previous case has to go; otherwise a case without a value would read its predecessor's.
        std::filesystem::remove(root / "files" / "DatabasePath.ini");
        if (c.current) IniFile(root / "files" / "DatabasePath.ini").Write("path", "current", c.current);
        auto t = Start();
        auto& m = t->SessionAs<TUniMainModule>();
        EXPECT_EQ(m.FilesPath, c.expected.string()) << (c.current ? c.current : "(none)");
        EXPECT_EQ(m.ServerPath, root.path().string() + "/");
    }
}

TEST_F(MainModuleTest, LanguageIsRememberedPerClientAddress) {
    // The key is "RTL_" and four parts joined by "_": here the address and three zeros. The value
    // "1" stands for Arabic, right to left, and "0" for English.
    IniFile(Folders().iniFile).Write("Lang", "RTL_10.0.0.5_0_0_0", "1");
    {
        auto t = Start("10.0.0.5");
        auto& m = t->SessionAs<TUniMainModule>();
        EXPECT_TRUE(m.RTL());
        EXPECT_EQ(m.BiText("عربي", "English"), "عربي");
        EXPECT_EQ(m.LangKeyParts[0], "10.0.0.5");
        // Saving ends in a restart of the session, seen here as a reload request. The new value is
        // checked in the ini file and then through a fresh session, since this one loaded its
        // language at creation.
        t->Run([&] { m.SaveLanguage(false); });
        EXPECT_TRUE(t->ReloadRequested());
    }
    EXPECT_EQ(IniFile(Folders().iniFile).Read("Lang", "RTL_10.0.0.5_0_0_0"), "0");
    EXPECT_FALSE(Start("10.0.0.5")->SessionAs<TUniMainModule>().RTL());
    // Puts "1" back before trying the other address: with "0" still stored, a session that wrongly
    // read this key would also come out left to right and the next check would prove nothing.
    IniFile(Folders().iniFile).Write("Lang", "RTL_10.0.0.5_0_0_0", "1");
    EXPECT_FALSE(Start("10.0.0.6")->SessionAs<TUniMainModule>().RTL());  // another address
    // A session without an address is not the server's own computer: it reads and writes
    // no remembered language.
    IniFile(Folders().iniFile).Write("Lang", "RTL_127.0.0.1_0_0_0", "1");
    auto nameless = Start("");
    EXPECT_FALSE(nameless->SessionAs<TUniMainModule>().RTL());
    // Counted before the save so that a key written for the nameless session, under whatever name,
    // would show as one more.
    const size_t keys = IniFile(Folders().iniFile).Keys("Lang").size();
    nameless->Run([&] { nameless->SessionAs<TUniMainModule>().SaveLanguage(true); });
    EXPECT_EQ(IniFile(Folders().iniFile).Keys("Lang").size(), keys);
}

TEST_F(MainModuleTest, AccessorFormatsAndLibraryDialogs) {
    // No event is running, so the thread serves no session. Inside Run below, the same call
    // returns this very module.
    EXPECT_THROW(UniMainModule(), std::logic_error);
    auto t = Start();
    auto& m = t->SessionAs<TUniMainModule>();
    EXPECT_EQ(m.FormatSettings.ShortTimeFormat, "HH:mm");
    EXPECT_EQ(m.FormatSettings.LongDateFormat, "hh:mm tt");
    // Both values are given, so both replace the locale's; an empty one would have kept it.
    m.ApplyFormatSettings("-", "yyyy-MM-dd");
    EXPECT_EQ(m.FormatSettings.DateSeparator, '-');
    EXPECT_EQ(m.FormatSettings.ShortDateFormat, "yyyy-MM-dd");
    std::vector<bool> answers;
    t->Run([&] {
        EXPECT_EQ(&UniMainModule(), &m);
        // The question does not block: SelectYes returns, the event ends, and the callback runs
        // when Answer delivers the button. That is why the dialog can be inspected after Run, with
        // answers still empty.
        SelectYes("Post the invoice?", true, [&](bool yes) { answers.push_back(yes); });
    });
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, "Post the invoice?");
    EXPECT_EQ(t->Dialogs()[0].Default, ui::mrYes);
    // Answers against the default button, so the false recorded next comes from the click and not
    // from the default.
    t->Answer(ui::mrNo);
    EXPECT_EQ(answers, std::vector<bool>{false});

    // An Arabic question is a right-to-left box: Yes first from the right, No to its left.
    t->Run([&] { AskYesNoBox("هل تريد الحذف؟", false, [&](bool yes) { answers.push_back(yes); }); });
    // One dialog again, not two: the answered one has left the list.
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_TRUE(t->Dialogs()[0].RightToLeft);
    EXPECT_EQ(t->Dialogs()[0].Buttons, (std::vector{ui::mrYes, ui::mrNo}));
    EXPECT_EQ(t->Dialogs()[0].Default, ui::mrNo);
    t->Answer(ui::mrYes);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(MainModuleTest, TempNamesAndStoredDocuments) {
    auto t = Start();
    auto& m = t->SessionAs<TUniMainModule>();
    EXPECT_TRUE(std::regex_match(TUniMainModule::NewGuidHex(), std::regex("[0-9A-F]{32}")));
    std::string temp = m.NewTempFileName(".Temp", true);
    // The dots of the folder's path are escaped because the path becomes part of a pattern, where
    // a bare dot would match any character.
    EXPECT_TRUE(std::regex_match(temp, std::regex(std::regex_replace(m.FilesPath, std::regex("[.]"), "\\.") +
                                                  "Temp/[0-9A-F]{32}\\.Temp")));
    EXPECT_TRUE(std::filesystem::is_directory(m.FilesPath + "Temp"));
    // Without the path the extension is dropped as well: 32 hexadecimal digits and nothing else.
    EXPECT_EQ(m.NewTempFileName(".Temp", false).size(), 32u);

    // The temporary stream closes at the end of the statement, so the text is on disk before
    // DocCheckIn copies it.
    std::ofstream(root / "scan.pdf") << "%PDF-1.4 scan";
    std::string name;
    t->Run([&] { name = m.DocCheckIn(1, "Assets_docs", "Doc_file", "", "12_3_4", root / "scan.pdf", false); });
    EXPECT_TRUE(std::regex_match(name, std::regex("12_3_4_[0-9A-F]{32}")));
    EXPECT_EQ(Read(m.FilesPath + "files/" + name), "%PDF-1.4 scan");
    // The prefix becomes the start of a file name, so one with folder steps is refused: the caller
    // gets an empty name and the reason goes to the application log.
    t->Run([&] { name = m.DocCheckIn(1, "Assets_docs", "Doc_file", "", "../../evil", root / "scan.pdf", false); });
    EXPECT_EQ(name, "");
    EXPECT_NE(Read(m.FilesPath + "Tallyra.LOG").find("DocCheckIn:"), std::string::npos);
}

TEST_F(MainModuleTest, DataRoutinesKeepErrorsAndLogThem) {
    auto t = Start();
    auto& m = t->SessionAs<TUniMainModule>();
    // Opens the connection by hand, without SetUpConnection: the data routines need just an open
    // Conn, not the engines or the program's schema.
    m.Conn.SetConnectParams(db::ConnectParams::Sqlite((root / "data.db").string()));
    m.Conn.Open();
    ASSERT_TRUE(m.Conn.Exec("Create Table Items (Item_id INTEGER, Name_a TEXT, Price REAL)"));
    t->Run([&] {
        // No row gives 0, and so does a row whose column is null, two lines on. A caller cannot
        // tell the two apart from the result.
        EXPECT_EQ(m.DLookup_1("Items", "Name_a", ""), Variant(0));  // no row
        m.Conn.Exec("Insert Into Items (Item_id, Name_a, Price) Values (1, Null, 2.5), (7, 'Salt', 4)");
        EXPECT_EQ(m.DLookup_1("Items", "Name_a", "Item_id = ?", {1}), Variant(0));  // a null first column
        EXPECT_EQ(m.DLookup_1("Items", "Name_a", "Item_id = ?", {7}).AsString(), "Salt");
        // Criteria of blanks count as none, so the maximum runs over both rows: of 1 and 7 it is
        // 7.
        EXPECT_EQ(m.DMax("Items", "Item_id", " ").AsInt(), 7);
        EXPECT_EQ(m.DMin_1("Items", "Price", "").AsFloat(), 2.5);

        std::unique_ptr<Tx60ADODataSet> ds;
        EXPECT_FALSE(m.OpenRecordSet("db1", ds, "Select * From NoSuchTable", true));
        // A failed open leaves the pointer null, so the result must be tested before the dataset
        // is used. LastError then holds the error, a line break and the statement.
        EXPECT_EQ(ds, nullptr);
        EXPECT_NE(m.LastError.find("\r\nSelect * From NoSuchTable"), std::string::npos);
        EXPECT_TRUE(m.OpenRecordSet("db1", ds, "Select * From Items Order By Item_id", true));
        EXPECT_EQ(ds->RecordCount(), 2);
    });
    std::string log = Read(m.FilesPath + "Tallyra.LOG");
    // rfind with position 0 tests the start of the text. The failed open being the first entry
    // shows that the lookups which found nothing logged nothing.
    EXPECT_EQ(log.rfind("OpenRecordSet(db1):", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);  // one line, whose error holds a line break
}

// The connection set-up of a session: the configured file database opens, the upgrade finds
// it current, the shared settings load and give the session its date formats; a session
// whose installation has no database stays unconnected and says so.
TEST_F(MainModuleTest, ConnectionSetUpOpensTheConfiguredDatabaseAndLoadsSettings) {
    // The schema is created in Shop.db first, because the set-up opens an existing database. The
    // saved connection gives the name without ".db" and the folder with its closing slash.
    std::filesystem::create_directories(root / "files");
    schema::CreateSchema(*db::Connection::Open(db::ConnectParams::Sqlite((root / "files" / "Shop.db").string())));
    TMMConnectionSettings shop(TConfigFiles{root / "files", Folders().iniFile});
    shop.DatabaseName = "Shop";
    shop.EngineType = etAccess;
    shop.DataPath = (root / "files").string() + "/";
    ASSERT_TRUE(shop.SaveDBSettings());

    // Starts while DataSource does not yet name "Shop": the connection is saved but not chosen, so
    // this session has no database to open.
    auto unconfigured = Start("203.0.113.7");
    auto& lost = unconfigured->SessionAs<TUniMainModule>();
    unconfigured->Run([&] { EXPECT_FALSE(lost.SetUpConnection()); });
    EXPECT_FALSE(lost.Conn.Connected());
    // The two engines differ after a failed set-up: the ledger stays null and must be tested
    // before use, while the stock engine exists and refuses its work.
    EXPECT_EQ(lost.CashLedger, nullptr);
    ASSERT_NE(lost.Stock, nullptr);  // made on the closed connection: its postings refuse
    EXPECT_FALSE(lost.Stock->DoAddToStock("1", "A", 7, 20251231, 1, 1, 5, 0));
    ASSERT_FALSE(unconfigured->Dialogs().empty());
    EXPECT_NE(unconfigured->Dialogs().back().Text.find("not available"), std::string::npos);

    IniFile(Folders().iniFile).Write("Connection", "DataSource", "Shop");
    auto t = Start();
    auto& m = t->SessionAs<TUniMainModule>();
    t->Run([&] {
        ASSERT_TRUE(m.SetUpConnection());
        EXPECT_TRUE(m.SetUpConnection());  // already open: nothing more happens
        // Loading first gives SaveSettings the rows to compare with: it writes those that differ
        // from the last read, here the separator and the format.
        m.LoadSettings(0);
        m.SetupData.DateSeparator = "-";
        m.SetupData.DateFormat = "dd-MM-yyyy";
        m.SaveSettings(0);
        // Empties the record so that the values found after the next load can have come from
        // nowhere but the database.
        m.SetupData = TAppSetupDataRec{};
        m.LoadSettings(0);
    });
    EXPECT_TRUE(t->Dialogs().empty());
    ASSERT_NE(m.ConnManager, nullptr);
    ASSERT_NE(m.CashLedger, nullptr);
    // Both engines work on the session's own Conn, not on copies, so they follow it when it opens
    // or closes.
    EXPECT_EQ(m.CashLedger->DBCashConn, &m.Conn);
    ASSERT_NE(m.Stock, nullptr);
    EXPECT_EQ(&m.Stock->DBStockCon, &m.Conn);
    EXPECT_EQ(m.SetupData.DateFormat, "dd-MM-yyyy");
    EXPECT_EQ(m.FormatSettings.DateSeparator, '-');
    EXPECT_EQ(m.FormatSettings.ShortDateFormat, "dd-MM-yyyy");
    EXPECT_EQ(m.Conn.Db().Scalar("Select Setting_value From Settings Where Setting_id = 1").AsString(), "3.0.24");

    // A database whose version this program does not know is said to be so and not used.
    m.Conn.Db().Execute("UPDATE Settings SET Setting_value = '3.0.24 ' WHERE Setting_id = 1");
    // A new session is needed here: the first one's Conn is already open, and SetUpConnection
    // would return true without looking at the version. The trailing blank alone makes "3.0.24 "
    // unknown, and the message quotes it as stored.
    auto later = Start();
    auto& refused = later->SessionAs<TUniMainModule>();
    later->Run([&] { EXPECT_FALSE(refused.SetUpConnection()); });
    EXPECT_FALSE(refused.Conn.Connected());
    ASSERT_EQ(later->Dialogs().size(), 1u);
    EXPECT_EQ(later->Dialogs()[0].Text, UnknownVersionText("3.0.24 ").english);
}

// Date boxes and cells follow the settings of the session they serve, each session its own;
// outside a session the default dd-mm-yyyy holds.
TEST_F(MainModuleTest, DatesFollowTheSessionsFormat) {
    auto first = Start("10.0.0.5");
    auto second = Start("10.0.0.6");
    auto& a = first->SessionAs<TUniMainModule>();
    auto& b = second->SessionAs<TUniMainModule>();
    // Set straight in the record, without ApplyFormatSettings: the date texts follow SetupData as
    // it stands at the call. The separator replaces the slashes of the format, so "yyyy/mm/dd"
    // with "." shows 20270630 as 2027.06.30.
    a.SetupData.DateFormat = "yyyy/mm/dd";
    a.SetupData.DateSeparator = ".";
    b.SetupData.DateFormat = "mm/dd/yyyy";
    b.SetupData.DateSeparator = "/";
    first->Run([] {
        EXPECT_EQ(FormatDateText(20270630, SessionDateTextFormat()), "2027.06.30");
        // Typing is read more freely than dates are shown: a month of one digit passes here, and
        // in the second session dashes pass although its separator is "/".
        EXPECT_EQ(ParseDateText("2027.6.30", SessionDateTextFormat()), 20270630);
        EXPECT_EQ(DateTextRefusal(SessionDateTextFormat()).english, "Invalid date value. Type it as yyyy.mm.dd.");
    });
    second->Run([] {
        EXPECT_EQ(FormatDateText(20270630, SessionDateTextFormat()), "06/30/2027");
        EXPECT_EQ(ParseDateText("6-30-2027", SessionDateTextFormat()), 20270630);
    });
    // Both sessions are still alive, but no event is running, so neither one's format applies.
    EXPECT_EQ(FormatDateText(20270630, SessionDateTextFormat()), "30-06-2027");
}

// Sessions nobody has logged into borrow a connection of the process's pool for one event at
// a time, so a crowd of visitors holds no more connections than events run at once; a login
// keeps the session's own.
TEST_F(MainModuleTest, VisitorsBorrowAConnectionForEachEventAndALoginKeepsOne) {
    std::filesystem::create_directories(root / "files");
    schema::CreateSchema(*db::Connection::Open(db::ConnectParams::Sqlite((root / "files" / "Pool.db").string())));
    TMMConnectionSettings pool(TConfigFiles{root / "files", Folders().iniFile});
    pool.DatabaseName = "Pool";
    pool.EngineType = etAccess;
    pool.DataPath = (root / "files").string() + "/";
    ASSERT_TRUE(pool.SaveDBSettings());
    IniFile(Folders().iniFile).Write("Connection", "DataSource", "Pool");

    // The pool belongs to the whole process, so the counts are compared with this starting value
    // and not with zero.
    const size_t lentBefore = db::ConnectionPool::Process().GetStats().lent;
    auto first = Start("10.0.0.5");
    auto second = Start("10.0.0.6");
    for (auto* t : {first.get(), second.get()}) {
        auto& m = t->SessionAs<TUniMainModule>();
        t->Run([&] {
            ASSERT_TRUE(m.SetUpConnection());
            m.LoadSettings(0);
            EXPECT_TRUE(m.Conn.HoldsConnection());
        });
        // Connected stays true while no connection is held: it tells that the session can work,
        // and the next event borrows again. HoldsConnection is the one that tells whether a
        // connection is occupied.
        EXPECT_TRUE(m.Conn.Connected());
        EXPECT_FALSE(m.Conn.HoldsConnection()) << "between events a visitor holds none";
    }
    EXPECT_EQ(db::ConnectionPool::Process().GetStats().lent, lentBefore);

    auto& customer = first->SessionAs<TUniMainModule>();
    first->Run([&] {
        // Filling in the user record stands in for the login dialog. The query then uses the
        // connection within the same event, and the session still holds it when the event is over.
        customer.UserInfo.ISCustomer = true;
        customer.UserInfo.User_ID = 15;
        EXPECT_EQ(customer.Conn.Db().Scalar("Select Count(*) From Customers").AsInt(), 0);
    });
    EXPECT_TRUE(customer.Conn.HoldsConnection()) << "a logged-in customer keeps the connection";
    EXPECT_FALSE(customer.Conn.Shared());
    // The kept connection has become the session's own, so the pool no longer counts it as lent.
    EXPECT_EQ(db::ConnectionPool::Process().GetStats().lent, lentBefore);
    first->Run([&] { EXPECT_EQ(customer.Conn.Db().Scalar("Select 1").AsInt(), 1); });
}

// A stored document found for display: as stored, or restored from the compressed store into
// the session's cache folder; a missing row, a missing file and a name that leaves the
// documents folder give nothing.
TEST_F(MainModuleTest, StoredDocumentsForPreview) {
    auto t = Start();
    auto& m = t->SessionAs<TUniMainModule>();
    m.Conn.SetConnectParams(db::ConnectParams::Sqlite((root / "data.db").string()));
    m.Conn.Open();
    ASSERT_TRUE(m.Conn.Exec("Create Table Asset_Docs (Doc_id INTEGER, Doc_file VARCHAR(80))"));
    std::ofstream(root / "scan.pdf") << "%PDF-1.4 scan";
    std::ofstream(root / "other.pdf") << "%PDF-1.4 other";
    std::string plain, packed, packedOther;
    t->Run([&] {
        // An empty prefix gives the bare hexadecimal name; the other two get "z_" before theirs.
        // The names are needed for the rows inserted next, as a preview requires the document's
        // row.
        plain = m.DocCheckIn(1, "Asset_Docs", "Doc_file", "", "", root / "scan.pdf", false);
        packed = m.DocCheckIn(1, "Asset_Docs", "Doc_file", "", "z", root / "scan.pdf", true);
        packedOther = m.DocCheckIn(1, "Asset_Docs", "Doc_file", "", "z", root / "other.pdf", true);
    });
    ASSERT_TRUE(m.Conn.Exec("Insert Into Asset_Docs Values (1, ?), (2, ?), (3, ?)", {plain, packed, packedOther}));
    EXPECT_NE(Read(m.FilesPath + "files/" + packed), "%PDF-1.4 scan");  // stored in blocks

    std::string shown, restored, restoredOther, noRow, noFile, escaping;
    t->Run([&] {
        shown = m.DocCopyOutForPreview(1, "Asset_Docs", "Doc_file", "Doc_id = ?", plain, {}, false, {1});
        restored = m.DocCopyOutForPreview(1, "Asset_Docs", "Doc_file", "Doc_id = ?", packed, {}, true, {2});
        // A second document of the same table in the same second keeps the first intact.
        restoredOther = m.DocCopyOutForPreview(1, "Asset_Docs", "Doc_file", "Doc_id = ?", packedOther, {}, true, {3});
        // The file exists but row 9 does not, which is enough to refuse. The next call is the
        // reverse: row 1 exists, but the file named in the call does not, whatever name the row
        // holds.
        noRow = m.DocCopyOutForPreview(1, "Asset_Docs", "Doc_file", "Doc_id = 9", plain, {}, false);
        noFile = m.DocCopyOutForPreview(1, "Asset_Docs", "Doc_file", "Doc_id = 1", "gone.pdf", {}, false);
        escaping = m.DocCopyOutForPreview(1, "Asset_Docs", "Doc_file", "Doc_id = 1", "../data.db", {}, false);
    });
    EXPECT_EQ(Read(shown), "%PDF-1.4 scan");
    EXPECT_EQ(Read(restored), "%PDF-1.4 scan");
    EXPECT_EQ(Read(restoredOther), "%PDF-1.4 other");
    EXPECT_NE(restored, restoredOther);
    // Two steps up, because a restored copy lies in a folder of its own below the cache folder.
    // That folder is what keeps two copies made in the same second apart.
    EXPECT_EQ(std::filesystem::path(restored).parent_path().parent_path(), m.CacheFolder());
    const std::string shownName = std::filesystem::path(restored).filename().string();
    // The last 11 characters are the table's name, 10 long, and a dot with no extension after it.
    EXPECT_EQ(shownName.substr(shownName.size() - 11), "Asset_Docs.");
    EXPECT_TRUE(noRow.empty() && noFile.empty() && escaping.empty());
    EXPECT_NE(Read(m.FilesPath + "Tallyra.LOG").find("DocCopyOutForPreview:File not found gone.pdf"), std::string::npos);
    // LastError keeps the latest failure: the refused name came after the missing row and replaced
    // its message.
    EXPECT_NE(m.LastError.find("no plain name"), std::string::npos);
}

TEST_F(MainModuleTest, ReportsReadTheSessionsFoldersAndSettings) {
    std::filesystem::create_directories(root / "files" / "Reports");
    // The report must lie in Reports/ below the session's files folder under its own name;
    // LoadReportFile is given "UserLog" without folder or extension.
    std::ofstream(root / "files" / "Reports" / "UserLog.fr3")
        << R"(<report version="1"><page><band kind="reportTitle" name="T" height="20">)"
        << R"(<text name="Firm" bounds="0 0 300 20">[FirmName]</text></band></page></report>)";
    auto t = Start();
    auto& m = t->SessionAs<TUniMainModule>();
    // The apostrophe checks that the firm's name reaches the page unchanged when [FirmName] is
    // filled in.
    m.SetupData.FirmInfo.FirmName = "O'Hara";
    // Declared outside the event so that the prepared page can be examined after it. Loading and
    // showing stay inside, since DataFrTools gives the view of the session being served.
    report::Report rep;
    std::filesystem::path shown;
    t->Run([&] {
        ASSERT_TRUE(LoadReportFile(rep, "UserLog", -1));
        ASSERT_TRUE(rep.PrepareReport());
        DataFrTools().MyFrxShow(rep);
        shown = DataFrTools().LastFile();
    });
    EXPECT_EQ(rep.Prepared().pages.at(0).boxes.at(0).text, "O'Hara");
    EXPECT_TRUE(std::filesystem::exists(shown));
    EXPECT_EQ(shown.parent_path().parent_path(), m.CacheFolder());
}
