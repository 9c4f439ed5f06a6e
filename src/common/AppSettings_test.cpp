/*
 * Checks how the application settings are loaded from and saved to a real database: the rows a
 * first load creates, the fallbacks for unusable stored values, saves that succeed or fail as a
 * whole, and the separation of users. The fixture creates the settings tables, gives a test its
 * own program folder and collects log lines. A typical test calls LoadSettings, which also inserts
 * missing rows, changes the record, calls SaveSettings, then compares the record with the raw
 * rows. One test needs no database and reads the catalogue from two threads.
 */
#include "common/AppSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "lib/AdoTestFixture.h"
#include "schema/Schema.h"
#include "schema/SchemaScript.h"
#include "testing/TempDir.h"

using namespace tallyra;

namespace {

// The log callback in context captures this fixture, so a context, or a copy of it, must not be
// used after the test object is gone. logLock guards log and is borrowed for the error list of the
// two-session test.
class AppSettings : public tallyra::testing::AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it touches the connection.
        if (IsSkipped()) return;
        // The tables come from the schema's own definitions for the engine under test. Both names
        // must be known to the schema, because the lookup result is dereferenced directly.
        for (const char* table : {"Settings", "Settings_Version"})
            for (const std::string& s : schema::CreateTableWithIndexes(*schema::FindTable(table), Engine()))
                conn.Db().ExecuteDirect(s);
        context.programFolder = program.path();
        std::filesystem::create_directory(program / "Data");  // the default data folder
        context.appLog = [this](const std::string& line) {
            // Two sessions share one context in TwoSessionsKeepTheirOwnValues, so lines can arrive
            // from two threads at once. The tests read log without the lock, after such threads
            // have been joined.
            std::lock_guard guard(logLock);
            log.push_back(line);
        };
    }

    // The trailing slash matters, since expected folders are built and compared as text, for
    // example P() + "BackUp/".
    std::string P() const { return program.path().string() + "/"; }
    // (id, user) -> value of every row.
    std::map<std::pair<int, int>, Variant> Rows() {
        // Two rows with the same id and user would collapse into one entry here, so a test that
        // must notice duplicates has to query the table itself.
        std::map<std::pair<int, int>, Variant> rows;
        db::RecordSet rs = conn.Db().Query("SELECT Setting_id, User_ID, Setting_value, Dept_ID FROM Settings");
        for (size_t i = 0; i < rs.RowCount(); ++i) {
            // Checked on the way, so a test that reads rows through here also proves that none was
            // stored for a department.
            EXPECT_EQ(rs.Value(i, 3).AsInt(), 0);
            rows[{rs.Value(i, 0).AsInt(), rs.Value(i, 1).AsInt()}] = rs.Value(i, 2);
        }
        return rows;
    }
    // A missing row comes back as a default-constructed Variant, not as an error, so a failed
    // comparison may mean that the row is absent.
    Variant Row(int id, int user) { return Rows()[{id, user}]; }
    // A plain INSERT, so it belongs before the first load, which would otherwise have created the
    // same row. The name stays empty and Dept_ID is left to the column's default, which Rows
    // expects to be 0.
    void Put(int id, int user, const char* value) {
        conn.Db().Execute(
            "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, User_ID) VALUES (?, '', ?, ?)",
            {id, value, user});
    }

    tallyra::testing::TempDir program;
    TSettingsContext context;
    std::mutex logLock;
    std::vector<std::string> log;
};

// Gives the User_ID a row is stored under. For user 7 a shared row is under 0, a fixed one under
// -1 and a per-user one under 7; for user 0, shared and per-user rows both land under 0.
int ScopeUser(TSettingScope scope, int user) {
    return scope == TSettingScope::Shared ? 0 : scope == TSettingScope::Fixed ? -1 : user;
}

TEST_P(AppSettings, EmptyTableGetsEveryRowWithItsDefault) {
    TAppSetupDataRec rec;
    LoadSettings(conn, 0, rec, context);

    const auto catalogue = SettingsCatalogue(program.path());
    auto rows = Rows();
    // Counts the entries a second user's load has to add: per-user scope, without the printer
    // rows.
    size_t userRows = 0;
    for (const TSettingCatalogueEntry& e : catalogue) {
        SCOPED_TRACE(e.settingName);
        auto found = rows.find({e.settingId, ScopeUser(e.scope, 0)});
        // Printer entries are listed in the catalogue, but a load must not create rows for them.
        if (e.printerRow) {
            EXPECT_EQ(found, rows.end());
            continue;
        }
        // Has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(found, rows.end());
        EXPECT_EQ(found->second.AsString(), e.defaultValue.AsString());
        userRows += e.scope == TSettingScope::User;
    }
    // The sum is non-zero when the row exists under either user 0 or the fixed user -1, so the
    // scope of these ids does not matter here.
    for (int id : {127, 131, 133, 137, 211, 246}) EXPECT_TRUE(rows.count({id, 0}) + rows.count({id, -1})) << id;
    EXPECT_EQ(conn.DLookup("Settings", "Setting_name", "Setting_id = ?", {131}), Variant("Audit_1[5]"));

    EXPECT_EQ(rec.Version, schema::kSchemaVersion);
    EXPECT_EQ(rec.BackupPath, P() + "BackUp/");
    EXPECT_EQ(rec.BackupCount, 10);
    EXPECT_EQ(rec.FirmInfo.FirmName, "إسم المنشأة");
    EXPECT_EQ(rec.CurrencyNames, kDefaultCurrencyNames);
    EXPECT_EQ(rec.Valid_days, 7);
    EXPECT_TRUE(rec.PreviewReceipt);
    EXPECT_TRUE(rec.UseExpireDate);
    EXPECT_EQ(rec.MaxInvoiceOutlayPercent, 99);
    EXPECT_EQ(rec.RecieptInfo.rWidth, 80);
    EXPECT_EQ(rec.DateFormat, "dd/mm/yyyy");
    EXPECT_EQ(rec.DateSeparator, "-");
    EXPECT_EQ(rec.BarcodeLabel.HeightItemPrice, "0");
    EXPECT_EQ(rec.MailPort, 587);
    EXPECT_EQ(rec.NoOfColumnMainPage, 3);
    // Rows written from integer defaults hold "0".
    EXPECT_EQ(Row(260, 0), Variant("0"));
    // The same stored "0" reads as false in a flag and stays the literal text "0" in a text field.
    EXPECT_FALSE(rec.AllowMailSender);
    EXPECT_EQ(rec.MailSenderAdress, "0");
    EXPECT_EQ(rec.MessageOrderE, "Your order will be delivered to you within two hours");
    EXPECT_EQ(rec.Photos, P() + "Data/Photos/");
    // SetUp creates only Data, so the Photos folder below it must have been made by the load.
    EXPECT_TRUE(std::filesystem::is_directory(program / "Data" / "Photos"));

    // A user's first load adds only that user's rows.
    LoadSettings(conn, 7, rec, context);
    auto after = Rows();
    // Equality also proves that user 7 found the shared and fixed rows already there and did not
    // add them a second time.
    EXPECT_EQ(after.size(), rows.size() + userRows);
    for (const TSettingCatalogueEntry& e : catalogue) {
        if (e.scope != TSettingScope::User || e.printerRow) continue;
        EXPECT_TRUE(after.count({e.settingId, 7})) << e.settingId;
    }
    // The streamed part is evaluated only when the check fails, which is when log has a first
    // element.
    EXPECT_TRUE(log.empty()) << log.front();
}

// The catalogue's defaults name folders below the program folder: a server moved to another
// program folder (each test here has one of its own) loads that folder's defaults, and
// coming back gives the first folder's again.
TEST_P(AppSettings, DefaultsFollowTheProgramFolder) {
    tallyra::testing::TempDir other;
    std::filesystem::create_directory(other / "Data");
    TSettingsContext moved = context;
    moved.programFolder = other.path();
    // The third round returns to the first folder, which would expose defaults still held from the
    // folder visited in between.
    for (const TSettingsContext* c : {&context, &moved, &context}) {
        const std::string folder = c->programFolder.string() + "/";
        // Without this the load would read back the rows stored for the previous folder instead of
        // writing defaults for the current one.
        conn.Db().Execute("DELETE FROM Settings");
        TAppSetupDataRec rec;
        LoadSettings(conn, 0, rec, *c);
        EXPECT_EQ(rec.BackupPath, folder + "BackUp/");
        EXPECT_EQ(rec.Photos, folder + "Data/Photos/");
        EXPECT_EQ(Row(4, 0), Variant(folder + "BackUp/"));
        for (const TSettingCatalogueEntry& e : SettingsCatalogue(c->programFolder)) {
            // Row 4 holds the backup path, whose default depends on the program folder.
            if (e.settingId == 4) {
                EXPECT_EQ(e.defaultValue, Variant(folder + "BackUp/"));
            }
        }
    }
}

// Two servers with program folders of their own (or two test sessions) read the catalogue
// at once: each walk sees whole rows, though the other folder's catalogue is built meanwhile.
TEST(SettingsCatalogueTest, WalksStayWholeWhileAnotherFolderIsRead) {
    const std::filesystem::path folders[2] = {"/srv/first-shop/", "/srv/second-shop-with-a-long-folder/"};
    // Filled before the threads start. Each thread then uses only the map of its own folder, which
    // matters because operator[] is not a const operation.
    std::map<int, std::string> expected[2];
    for (int f = 0; f < 2; ++f)
        for (const TSettingCatalogueEntry& e : SettingsCatalogue(folders[f]))
            expected[f][e.settingId] = e.settingName + "=" + e.defaultValue.AsString();
    // Both threads count into this, and the result is checked once, after they have been joined.
    std::atomic<int> wrong = 0;
    auto walk = [&](int f) {
        for (int round = 0; round < 2000; ++round)
            for (const TSettingCatalogueEntry& e : SettingsCatalogue(folders[f]))
                if (expected[f][e.settingId] != e.settingName + "=" + e.defaultValue.AsString()) ++wrong;
    };
    std::thread first(walk, 0), second(walk, 1);
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}

// Rows a new table gets, written out here from the stored format rather than taken from the
// code's own catalogue: id, scope (0 shared, -1 fixed, 7 the user loading), name, value.
TEST_P(AppSettings, FirstLoadWritesTheStoredFormat) {
    TAppSetupDataRec rec;
    LoadSettings(conn, 7, rec, context);
    struct Case {
        int id, user;
        const char* name;
        std::string value;
    };
    std::vector<Case> cases{
        {1, 0, "Version", "3.0.24"},
        {6, 0, "BackupCount", "10"},
        {100, 0, "SetupData.FirmInfo.FirmName", "إسم المنشأة"},
        {107, 0, "CurrNames[4]", "ريالاً"},
        {125, 0, "ISHijri", "False"},
        {145, 7, "MainFormBackground", "Background_02.jpg"},
        {152, 7, "Valid_days", "7"},
        {155, -1, "UseExpireDate", "True"},
        {156, -1, "CashCustomer", "0"},
        {165, -1, "MaxInvoiceOutlayPercent", "99"},
        {166, 0, "DataPath", P() + "Data/"},
        {179, 7, "DateFormat", "dd/mm/yyyy"},
        {180, 7, "DateSeparator", "-"},
        {183, 7, "PreviewReceipt", "True"},
        {204, -1, "SetupData.RecieptInfo.rWidth", "80"},
        {217, -1, "BarcodeLabel.LabelWidth", "0"},
        {221, -1, "BarcodeLabel.WidthItemNameHeader", "0"},  // Width before Height
        {222, -1, "BarcodeLabel.HeightItemNameHeader", "0"},
        {234, -1, "BarcodeLabel.HeightItemNo", "0"},
        {235, -1, "BarcodeLabel.HzItemPriceHeader", "0"},
        {246, -1, "BarcodeLabel.HeightItemPrice", "0"},
        {257, 0, "NoOfColumnMainPage", "3"},
        {264, 0, "MailPort", "587"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Queried directly and not through Rows, so that exactly one row is required and a
        // duplicate fails as well as a missing row.
        db::RecordSet rs = conn.Db().Query(
            "SELECT Setting_name, Setting_value FROM Settings WHERE Setting_id = ? AND User_ID = ? AND Dept_ID = 0",
            {c.id, c.user});
        ASSERT_EQ(rs.RowCount(), 1u);
        EXPECT_EQ(rs.Value(0, 0).AsString(), c.name);
        EXPECT_EQ(rs.Value(0, 1).AsString(), c.value);
    }
    // A per-user row is the user's alone, a shared or fixed one nobody's in particular.
    EXPECT_EQ(conn.DCount("Settings", "Setting_id = 179 And User_ID <> 7"), 0);
    EXPECT_EQ(conn.DCount("Settings", "Setting_id = 155 And User_ID <> -1"), 0);
    EXPECT_EQ(conn.DCount("Settings", "Setting_id = 125 And User_ID <> 0"), 0);
}

// The database refuses one row in the middle of a save: that row is reported in both
// languages, and neither the rows before it nor those after it are saved.
TEST_P(AppSettings, RowTheDatabaseRefusesUndoesTheWholeSave) {
    TAppSetupDataRec rec;
    LoadSettings(conn, 3, rec, context);
    // Taken after the load, so that only the save below could move it.
    const std::optional<int64_t> version = StoredSettingsVersion(conn);
    // The trigger is installed after the load and fires on UPDATE only, so the rows are already in
    // place and just the save of row 152 is refused. PostgreSQL needs a function for the trigger
    // to call, while the other branch raises the error inside the trigger itself.
    if (IsPostgres()) {
        Run("CREATE FUNCTION refuse_valid_days() RETURNS trigger AS $$ BEGIN "
            "IF NEW.Setting_id = 152 THEN RAISE EXCEPTION 'valid days are locked'; END IF; RETURN NEW; END $$ "
            "LANGUAGE plpgsql");
        Run("CREATE TRIGGER refuse_valid_days BEFORE UPDATE ON Settings FOR EACH ROW "
            "EXECUTE FUNCTION refuse_valid_days()");
    } else {
        conn.Db().ExecuteDirect(
            "CREATE TRIGGER refuse_valid_days BEFORE UPDATE ON Settings WHEN NEW.Setting_id = 152 "
            "BEGIN SELECT RAISE(ABORT, 'valid days are locked'); END");
    }
    rec.FirmInfo.FirmName = "Tallyra Trading";  // row 100, before
    rec.Valid_days = 30;                        // row 152, refused
    rec.MailPort = 465;                         // row 264, after
    const auto failures = SaveSettings(conn, 3, rec, context);
    // Three fields were changed but only the refused row is reported; the other two are undone
    // without a failure entry of their own.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].settingId, 152);
    EXPECT_NE(failures[0].message.english.find("Valid_days"), std::string::npos) << failures[0].message.english;
    // The database's words go to the log, not into the message the user reads.
    EXPECT_EQ(failures[0].message.english.find("valid days are locked"), std::string::npos);
    EXPECT_NE(failures[0].message.arabic, failures[0].message.english);
    EXPECT_EQ(Row(100, 0), Variant("إسم المنشأة"));
    // Valid_days is a per-user row, so it is looked up under user 3, while 100 and 264 are shared
    // rows under user 0.
    EXPECT_EQ(Row(152, 3), Variant("7"));
    EXPECT_EQ(Row(264, 0), Variant("587"));
    EXPECT_EQ(StoredSettingsVersion(conn), version);
    // One refused row leaves exactly two log lines, and the second carries the database's own
    // wording.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find("valid days are locked"), std::string::npos) << log[1];
}

// The rows are put in place before the first load, so the load has to interpret them and not write
// its defaults. Afterwards a save shows which stored texts are kept and which are rewritten.
TEST_P(AppSettings, StoredValuesAndTheirFallBacks) {
    const std::string folder = program.path().string() + "/store/";
    std::filesystem::create_directory(folder);
    Put(152, 0, "abc");  // letters in a number row
    Put(154, 0, "32");
    Put(179, 0, "");  // empty: the default, the row stays empty
    Put(149, 0, "False");
    Put(183, 0, "True");  // the second PreviewReceipt row wins
    Put(166, 0, folder.c_str());
    Put(211, 0, "3");  // written by the printer index once: a number reads as true
    // A fixed row, hence user -1. It is read as a currency amount and the save writes the same
    // "12.5" back.
    Put(171, -1, "12.5");
    Put(157, 0, "1");
    Put(158, 0, "0");
    Put(104, 0, "دينار");

    TAppSetupDataRec rec;
    LoadSettings(conn, 0, rec, context);
    EXPECT_EQ(rec.Valid_days, 7);
    EXPECT_EQ(rec.IconSize, 32);  // the rows after an unreadable one still load
    EXPECT_EQ(rec.DateFormat, "dd/mm/yyyy");
    EXPECT_TRUE(rec.PreviewReceipt);
    EXPECT_EQ(rec.Photos, folder + "Photos/");
    EXPECT_TRUE(rec.LinktoMainStock);
    EXPECT_EQ(rec.AccSales, *Currency::Parse("12.5"));
    EXPECT_TRUE(rec.UseDefaultStore);
    EXPECT_EQ(rec.DStoreNo, "0");
    EXPECT_EQ(rec.CurrencyNames[0], "دينار");
    EXPECT_EQ(ArabicCurrencyNameForms(rec).single, "دينار");
    // Falling back to a default changes the record only. The unusable text stays in the table
    // until a save replaces it.
    EXPECT_EQ(Row(152, 0), Variant("abc"));
    EXPECT_EQ(Row(179, 0), Variant(""));
    // Only the unreadable number is logged; the empty DateFormat row falls back without a log
    // line.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("152"), std::string::npos);

    // A save without changes writes the folder back and both receipt rows alike.
    EXPECT_TRUE(SaveSettings(conn, 0, rec, context).empty());
    EXPECT_EQ(Row(166, 0), Variant(folder));
    EXPECT_EQ(Row(149, 0), Variant("True"));
    EXPECT_EQ(Row(183, 0), Variant("True"));
    // The old "3" was read as true and is now stored in the form a flag is written in.
    EXPECT_EQ(Row(211, 0), Variant("True"));
    EXPECT_EQ(Row(171, -1), Variant("12.5"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "Photos"));

    // The counterpart of the "3" above: a stored zero has to read as false.
    conn.Db().Execute("UPDATE Settings SET Setting_value = '0' WHERE Setting_id = 211");
    LoadSettings(conn, 0, rec, context);
    EXPECT_FALSE(rec.LinktoMainStock);
}

// Printer fields pass through untouched both ways: the load keeps the 5 and 4 set beforehand, and
// the save neither replaces the stored "2" with 9 nor adds rows for 185 and 188.
TEST_P(AppSettings, PrinterRowsAreLeftAsStored) {
    Put(184, 0, "2");
    TAppSetupDataRec rec;
    rec.BarCodePrinter = 5;
    rec.DefaultPrinter = 4;
    LoadSettings(conn, 0, rec, context);
    EXPECT_EQ(rec.BarCodePrinter, 5);
    EXPECT_EQ(rec.DefaultPrinter, 4);
    rec.BarCodePrinter = 9;
    EXPECT_TRUE(SaveSettings(conn, 0, rec, context).empty());
    EXPECT_EQ(Row(184, 0), Variant("2"));
    EXPECT_EQ(conn.DCount("Settings", "Setting_id IN (185, 188)"), 0);
}

TEST_P(AppSettings, TwoSessionsKeepTheirOwnValues) {
    TAppSetupDataRec first;
    LoadSettings(conn, 0, first, context);  // the shared rows exist before the sessions start
    std::vector<std::string> errors;
    // Runs in a thread with a connection of its own. Errors are collected and not thrown further,
    // because an exception that leaves a thread function ends the whole process.
    auto session = [&](int user, const std::string& format, const std::string& currency) {
        try {
            Tx11AdoConnection own;
            own.SetConnectParams(ConnectParams());
            own.Open();
            TAppSetupDataRec rec;
            for (int round = 0; round < 10; ++round) {
                LoadSettings(own, user, rec, context);
                // The round number makes each saved value unique, so a value left over from an
                // earlier round is noticed. The last round is 9, which gives "#9" and, for user 5,
                // 5 * 100 + 9 = 509.
                rec.DateFormat = format + std::to_string(round);
                rec.POSNo = user * 100 + round;
                rec.CurrencyNames[0] = currency;
                auto failures = SaveSettings(own, user, rec, context);
                if (!failures.empty()) throw std::runtime_error(failures[0].message.english);
                TAppSetupDataRec back;
                LoadSettings(own, user, back, context);
                // Only per-user fields are compared. The currency name is shared, so the other
                // session may have changed it between this save and this load.
                if (back.DateFormat != rec.DateFormat || back.POSNo != rec.POSNo)
                    throw std::runtime_error("user " + std::to_string(user) + " read another session's value");
            }
        } catch (const std::exception& e) {
            std::lock_guard guard(logLock);
            errors.push_back(e.what());
        }
    };
    std::thread a(session, 5, "dd/mm/yyyy#", "دينار");
    std::thread b(session, 6, "yyyy-mm-dd#", "درهم");
    a.join();
    b.join();
    ASSERT_TRUE(errors.empty()) << errors.front();

    TAppSetupDataRec five, six;
    LoadSettings(conn, 5, five, context);
    LoadSettings(conn, 6, six, context);
    EXPECT_EQ(five.DateFormat, "dd/mm/yyyy#9");
    EXPECT_EQ(six.DateFormat, "yyyy-mm-dd#9");
    EXPECT_EQ(five.POSNo, 509);
    EXPECT_EQ(six.POSNo, 609);
    // The currency names are shared rows: the later save wins for both, and a session's
    // record holds them only from its own load.
    EXPECT_EQ(five.CurrencyNames[0], six.CurrencyNames[0]);
    // This record was loaded before the sessions ran and must not have changed with the table.
    EXPECT_EQ(first.CurrencyNames, kDefaultCurrencyNames);
}

// Every value is checked before the first row is written: two too long, both reported,
// nothing saved; the version moves only with a save that was made.
TEST_P(AppSettings, TooLongValuesAreReportedAndNothingIsSaved) {
    TAppSetupDataRec rec;
    LoadSettings(conn, 3, rec, context);
    // A missing version becomes -1 and fails the next check, so the later comparisons work on a
    // real number.
    const int64_t version = StoredSettingsVersion(conn).value_or(-1);
    EXPECT_GE(version, 0);
    std::string exactly128;
    // The letter takes two bytes in UTF-8, so the text is 128 characters but 256 bytes long. It
    // has to be accepted, which shows that the limit counts characters.
    for (int i = 0; i < 128; ++i) exactly128 += "ع";
    rec.FirmInfo.FirmName = exactly128;
    // One character over the limit, 129 in all.
    rec.FirmInfo.Address = exactly128 + "x";
    rec.MailSenderPassword = "topsecret" + std::string(130, 'p');
    // A valid change that must still not be saved, because other values in the same save are too
    // long.
    rec.Valid_days = 30;

    const auto failures = SaveSettings(conn, 3, rec, context);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].settingId, 101);
    EXPECT_EQ(failures[1].settingId, 262);
    EXPECT_NE(failures[0].message.arabic.find("128"), std::string::npos);
    EXPECT_NE(failures[0].message.english.find("SetupData.FirmInfo.Address"), std::string::npos);
    EXPECT_EQ(Row(100, 0), Variant("إسم المنشأة"));
    EXPECT_EQ(Row(101, 0), Variant("العنوان"));
    EXPECT_EQ(Row(262, 0), Variant("0"));
    EXPECT_EQ(Row(152, 3), Variant("7"));
    EXPECT_EQ(StoredSettingsVersion(conn), version);
    ASSERT_EQ(log.size(), 2u);
    for (const std::string& line : log) {
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // line begins with the prefix.
        EXPECT_EQ(line.rfind("CopyStreamToFile1:", 0), 0u);
        // The log may say that the password was too long but must not contain its text.
        EXPECT_EQ(line.find("topsecret"), std::string::npos);
    }

    // The same record is saved again with only the two long values corrected, so the earlier
    // change to Valid_days goes through as well.
    rec.FirmInfo.Address = exactly128;
    rec.MailSenderPassword = "topsecret";
    EXPECT_TRUE(SaveSettings(conn, 3, rec, context).empty());
    EXPECT_EQ(Row(100, 0), Variant(exactly128));
    EXPECT_EQ(Row(152, 3), Variant("30"));
    // The version moves by one for the whole save, however many rows changed.
    EXPECT_EQ(StoredSettingsVersion(conn), version + 1);
}

TEST_P(AppSettings, UnreadableTableGivesDefaultsAndNeverRaises) {
    TAppSetupDataRec rec;
    // Stale values, to show that a failed load overwrites the record with defaults and does not
    // leave it as it was.
    rec.Valid_days = 1;
    rec.MailHost = "old";
    conn.Db().ExecuteDirect("DROP TABLE Settings");
    LoadSettings(conn, 0, rec, context);
    EXPECT_EQ(rec.Valid_days, 7);
    EXPECT_FALSE(rec.MailHost.empty());
    EXPECT_NE(rec.MailHost, "old");
    // With no table to write to, the save reports failures in its result and does not throw.
    EXPECT_FALSE(SaveSettings(conn, 0, rec, context).empty());

    // The second case is a closed connection, where not even a query can be sent. Load and save
    // have to behave as they did for the missing table.
    conn.Close();
    rec.Valid_days = 1;
    LoadSettings(conn, 0, rec, context);
    EXPECT_EQ(rec.Valid_days, 7);
    EXPECT_FALSE(SaveSettings(conn, 0, rec, context).empty());
    conn.Open();
}

TEST_P(AppSettings, BackupOptionsAndSingleRows) {
    TAppSetupDataRec rec;
    LoadSettings(conn, 0, rec, context);
    rec.DoBackup = true;
    rec.BackupPath = P() + "bk/";
    EXPECT_TRUE(SaveSettings(conn, 0, rec, context).empty());
    EXPECT_EQ(Row(3, 0), Variant("True"));
    EXPECT_EQ(Row(5, 0), Variant("0"));

    TAppSetupDataRec again;
    LoadSettingsFromConnection(conn, 0, again, context);
    EXPECT_TRUE(again.DoBackup);
    EXPECT_TRUE(std::filesystem::is_directory(program / "bk"));

    // One row at a time: a missing row is stored with its default, a named row keeps its name.
    EXPECT_EQ(ReadSettingOrDefault(conn, 300, "Extra", Variant(4), 0), Variant(4));
    EXPECT_EQ(Row(300, 0), Variant("4"));
    // With the stored name emptied, the first write fills in "Extra". The second brings another
    // name, which is ignored, and a new value, which is kept.
    conn.Db().Execute("UPDATE Settings SET Setting_name = '' WHERE Setting_id = 300");
    WriteSettingRow(conn, 300, "Extra", Variant(true), 0);
    WriteSettingRow(conn, 300, "Other name", Variant("x"), 0);
    EXPECT_EQ(ReadSettingOrDefault(conn, 300, "Extra", Variant(4), 0), Variant("x"));
    EXPECT_EQ(conn.DLookup("Settings", "Setting_name", "Setting_id = ?", {300}), Variant("Extra"));
    // At 129 characters the value is one over the limit. A single-row write throws here, where
    // SaveSettings would return a failure entry.
    EXPECT_THROW(WriteSettingRow(conn, 300, "Extra", Variant(std::string(129, 'x')), 0), TBiTextError);
}

// TEST_P cases run only for the parameters their suite is instantiated with, so the tests above
// depend on this line.
TALLYRA_DB_ENGINES(AppSettings);

}  // namespace
