/*
 * Checks the connection's lookups, key numbering, batches, record sets, settings and use counter
 * against real tables. A test builds its tables through the fixture, calls the connection and
 * compares the returned value, ErrorMessage or the recorded dialogs. How a failure is reported
 * differs by method, and the tests pin that down: a neutral value, false, null, a dialog or an
 * exception. Where a test needs a further connection, it gives it the fixture's ConnectParams(),
 * so both work on the same tables.
 */
#include "lib/Tx11AdoConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "lib/AdoTestFixture.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"

using namespace tallyra;

namespace {

class AdoConnection : public tallyra::testing::AdoTest {
protected:
    // The rows carry the edge cases that the tests lean on: store 1 has two items whose quantities
    // add up to 14.75, and B9 has a NULL quantity and the text '0' for both names. Changing a
    // value here changes the sums, counts and names expected below.
    void CreateStock() {
        CreateFlagDomain();
        Run("CREATE TABLE Stock (Store_id SMALLINT NOT NULL, Item_id VARCHAR(15) NOT NULL, Qty " + Money() +
            ", Name_a VARCHAR(30), Name_e VARCHAR(30), Posted " + Flag() +
            " DEFAULT 0, Memo TEXT, PRIMARY KEY (Store_id, Item_id));"
            "INSERT INTO Stock VALUES (1, 'A1', 10.5, 'أ', 'Apple', 1, NULL);"
            "INSERT INTO Stock VALUES (1, 'A2', 4.25, 'ب', 'Bread', 0, NULL);"
            "INSERT INTO Stock VALUES (2, 'B9', NULL, '0', '0', 0, NULL)");
    }
};

TEST_P(AdoConnection, LookupsReturnTypedValuesOrNeutralOnes) {
    CreateStock();
    EXPECT_EQ(conn.DLookup("Stock", "Name_e", "Store_id = ? And Item_id = ?", {1, "A2"}), Variant("Bread"));
    EXPECT_EQ(conn.DLookup("Stock", "Qty", "Item_id = ?", {"A1"}), Variant(*Currency::Parse("10.5")));
    EXPECT_EQ(conn.DLookup("Stock", "Posted", "Item_id = 'A1'"), Variant(true));
    // A blank criterion builds no Where clause: the first row of the whole table.
    EXPECT_FALSE(conn.DLookup("Stock", "Item_id", "   ").IsNothing());
    // NULL and no row give the integer 0.
    EXPECT_EQ(conn.DLookup("Stock", "Qty", "Item_id = ?", {"B9"}), Variant(0));
    EXPECT_EQ(conn.DLookup("Stock", "Qty", "Item_id = ?", {"none"}), Variant(0));
    // A bad column gives 0 and keeps the database's message.
    conn.ErrorMessage.clear();
    EXPECT_EQ(conn.DLookup("Stock", "Nope", ""), Variant(0));
    EXPECT_FALSE(conn.ErrorMessage.empty());
    // A user's text is a bound value, never SQL.
    EXPECT_EQ(conn.DCount("Stock", "Name_e = ?", {"x' Or '1' = '1"}), 0);
    EXPECT_EQ(conn.DCount("Stock", "Name_e = " + conn.QuoteText("x' Or '1' = '1")), 0);

    EXPECT_EQ(conn.DCount("Stock"), 3);
    EXPECT_EQ(conn.DCount("Stock", "Store_id = ?", {1}), 2);
    EXPECT_EQ(conn.DSum("Stock", "Qty", "Store_id = ?", {1}).AsCurrency(), *Currency::Parse("14.75"));
    EXPECT_EQ(conn.DSum("Stock", "Qty", "Store_id = ?", {7}), Variant(0));
    EXPECT_EQ(conn.DMax("Stock", "Item_id"), Variant("B9"));
    // B9's NULL quantity takes no part in the minimum; counted as 0 it would give 0 instead of
    // 4.25.
    EXPECT_EQ(conn.DMin("Stock", "Qty").AsCurrency(), *Currency::Parse("4.25"));

    // The array's size states how many columns the query must return. The one-column query below
    // is refused with a dialog, and the values left from the A2 row are cleared, so a caller
    // cannot mistake them for a result.
    std::vector<Variant> row(2);
    EXPECT_TRUE(conn.DLookup("Select Item_id, Qty From Stock Where Item_id = ?", row, {"A2"}));
    EXPECT_EQ(row[0], Variant("A2"));
    EXPECT_EQ(row[1].AsCurrency(), *Currency::Parse("4.25"));
    EXPECT_FALSE(conn.DLookup("Select Item_id From Stock Where Item_id = ?", row, {"A2"}));
    EXPECT_EQ(dialogs.shown.back().message, "DLookup: number of fields not the same as output array.");
    EXPECT_TRUE(row[0].IsEmpty());
    EXPECT_FALSE(conn.DLookup("Select Item_id, Qty From Stock Where Item_id = 'none'", row));
}

TEST_P(AdoConnection, ClosedConnectionRunsNothing) {
    CreateStock();
    conn.Close();
    // A closed connection answers with empty values, zeros, false or null, while Db() raises. DSum
    // is expected to give the text "0" here, where the open connection gave the integer 0 for no
    // rows.
    EXPECT_TRUE(conn.DLookup("Stock", "Qty", "").IsEmpty());
    EXPECT_EQ(conn.DCount("Stock"), 0);
    EXPECT_EQ(conn.DSum("Stock", "Qty"), Variant("0"));
    EXPECT_TRUE(conn.DMax("Stock", "Qty").IsEmpty());
    EXPECT_TRUE(conn.GetNextID("Stock", "Item_id").IsEmpty());
    EXPECT_FALSE(conn.Exec("DELETE FROM Stock"));
    EXPECT_EQ(conn.OpenRecordSet("Select * From Stock"), nullptr);
    EXPECT_FALSE(conn.TableExists("Stock"));
    EXPECT_EQ(conn.ReadSetting(1, "d"), Variant("d"));
    EXPECT_THROW(conn.Db(), db::DbError);
    conn.Open();
    EXPECT_EQ(conn.DCount("Stock"), 3);
}

TEST_P(AdoConnection, NextIdByColumnType) {
    CreateFlagDomain();
    Run("CREATE TABLE Keys (K INTEGER, Code VARCHAR(10), Amount " + Money() + ", Grp SMALLINT, Memo TEXT, Flag " +
        Flag() + ");CREATE TABLE Logs (P_Id " + AutoKey() + ")");
    EXPECT_EQ(conn.GetNextID("Keys", "K"), Variant(1.0));
    EXPECT_EQ(conn.GetNextID("Keys", "Code"), Variant("1"));
    struct Case {
        const char* highest;
        const char* next;
    };
    // In a text key the last digit alone is stepped: X19 keeps "X1" and turns 9 into 10, which
    // gives X110 and not X20. A key that ends in a letter gets a 1 appended.
    for (const Case& c : {Case{"X", "X1"}, Case{"A3", "A4"}, Case{"X9", "X10"}, Case{"X19", "X110"}}) {
        // Emptying the table makes the case's code the highest one. The last case's row, with K =
        // 1 and Grp = 1, stays for the checks after the loop.
        Run("DELETE FROM Keys");
        ASSERT_TRUE(conn.Exec("INSERT INTO Keys (K, Code, Grp) VALUES (1, ?, 1)", {c.highest}));
        EXPECT_EQ(conn.GetNextID("Keys", "Code"), Variant(c.next)) << c.highest;
    }
    // Now K is 1 in group 1 and 41 in group 2. The whole table gives 41 + 1 = 42, the criterion on
    // group 1 gives 1 + 1 = 2, and Amount steps from 12.5 to 13.5.
    Run("INSERT INTO Keys (K, Code, Amount, Grp) VALUES (41, 'A', 12.5, 2)");
    EXPECT_EQ(conn.GetNextID("Keys", "K"), Variant(42.0));
    EXPECT_EQ(conn.GetNextID("Keys", "K", "Grp = ?", {1}), Variant(2.0));
    EXPECT_EQ(conn.GetNextID("Keys", "Amount"), Variant(13.5));
    EXPECT_EQ(conn.GetNextID("keys", "grp"), Variant(3.0));
    // Column types that cannot be stepped.
    for (const char* column : {"Memo", "Flag"}) {
        dialogs.shown.clear();
        EXPECT_TRUE(conn.GetNextID("Keys", column).IsEmpty()) << column;
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message, "GetNextID error: Unsupported field data type.");
    }
    EXPECT_TRUE(conn.GetNextID("Logs", "P_Id").IsEmpty());
    EXPECT_THROW(conn.GetNextID("Missing", "K"), db::DbError);
    EXPECT_THROW(conn.GetNextID("Keys", "Missing"), db::DbError);
}

TEST_P(AdoConnection, NumbersTakenInsideUnitsNeverRepeat) {
    Run("CREATE TABLE Docs (Trans_id INTEGER PRIMARY KEY, Session_no INTEGER)");
    constexpr int kSessions = 4, kDocs = 20;
    std::atomic<int> failures{0};
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s)
        sessions.emplace_back([&, s] {
            Tx11AdoConnection session;
            session.SetConnectParams(ConnectParams());
            session.Open();
            for (int i = 0; i < kDocs; ++i) {
                try {
                    // The unit is opened before the number is read and committed after the insert,
                    // so that both are one step for the other sessions. Reading the number outside
                    // it could let two sessions see the same highest one, and the second insert
                    // would break the primary key.
                    db::TransactionGuard unit(session.Db());
                    Variant id = session.GetNextID("Docs", "Trans_id");
                    session.Db().Execute("INSERT INTO Docs VALUES (?, ?)", {id.AsInt(), s});
                    unit.Commit();
                } catch (const std::exception& e) {
                    ++failures;
                    ADD_FAILURE() << e.what();
                }
            }
        });
    for (auto& t : sessions) t.join();
    EXPECT_EQ(failures, 0);
    // 4 sessions of 20 documents make 80 rows. With numbering that starts at 1, a highest number
    // of 80 means that none was skipped either.
    EXPECT_EQ(conn.DCount("Docs"), kSessions * kDocs);
    EXPECT_EQ(conn.DMax("Docs", "Trans_id").AsInt(), kSessions * kDocs);
}

TEST_P(AdoConnection, NameLookupPicksTheLanguageColumn) {
    CreateStock();
    EXPECT_EQ(conn.NameLookup("Stock", "Item_id = ?", true, "Name_a", "Name_e", {"A1"}), "أ");
    EXPECT_EQ(conn.NameLookup("Stock", "Item_id = ?", false, "Name_a", "Name_e", {"A1"}), "Apple");
    // B9 holds '0' as its name, which reads as no name, the same as a missing row.
    EXPECT_EQ(conn.NameLookup("Stock", "Item_id = ?", false, "Name_a", "Name_e", {"B9"}), "");
    EXPECT_EQ(conn.NameLookup("Stock", "Item_id = ?", false, "Name_a", "Name_e", {"none"}), "");
    EXPECT_THROW(conn.NameLookup("Stock", "", false, "Name_a", "Title_e"), SilentAbort);
    EXPECT_EQ(dialogs.shown.back().message, "Either [Name_a] or [Name_e] field doesn't exist.");
}

TEST_P(AdoConnection, ExecRunsABatchUntilTheFirstFailure) {
    Run("CREATE TABLE T (Id INTEGER PRIMARY KEY, Note VARCHAR(20))");
    EXPECT_TRUE(conn.Exec("INSERT INTO T VALUES (1, 'a') ;  ; UPDATE T SET Note = 'b' WHERE Id = 1"));
    EXPECT_EQ(conn.DLookup("T", "Note", "Id = 1"), Variant("b"));
    // A ";" inside a literal or a comment is part of its statement.
    EXPECT_TRUE(conn.Exec("INSERT INTO T VALUES (2, 'x;y'); -- done; really\n"));
    EXPECT_EQ(conn.DLookup("T", "Note", "Id = 2"), Variant("x;y"));
    // The first statement stays done when the second fails.
    EXPECT_FALSE(
        conn.Exec("INSERT INTO T VALUES (3, 'c'); INSERT INTO T VALUES (1, 'dup'); INSERT INTO T VALUES (4, 'd')"));
    EXPECT_FALSE(conn.ErrorMessage.empty());
    // Rows 1, 2 and 3: the duplicate key stopped the batch before row 4.
    EXPECT_EQ(conn.DCount("T"), 3);
    // Bound values are handed out statement by statement.
    EXPECT_TRUE(conn.Exec("INSERT INTO T VALUES (?, ?); UPDATE T SET Note = ? WHERE Id = ?", {5, "e", "f", 5}));
    EXPECT_EQ(conn.DLookup("T", "Note", "Id = 5"), Variant("f"));
    EXPECT_FALSE(conn.Exec("DELETE FROM T WHERE Id = ?", {}));
}

// Inside a unit a failed batch raises: a caller that ignored the false and committed would
// keep the statements before the failed one without the rest.
TEST_P(AdoConnection, InsideAUnitAFailedBatchRaisesAndTheUnitKeepsNothing) {
    Run("CREATE TABLE T (Id INTEGER PRIMARY KEY, Note VARCHAR(20))");
    ASSERT_TRUE(conn.Exec("INSERT INTO T VALUES (1, 'a')"));
    // The exception leaves the block before Commit. Row 2 had gone in before the duplicate failed,
    // so the count of 1 below shows that the unit was rolled back and not merely stopped.
    EXPECT_THROW(
        {
            db::TransactionGuard unit(conn.Db());
            conn.Exec("INSERT INTO T VALUES (2, 'b'); INSERT INTO T VALUES (1, 'dup')");
            unit.Commit();
        },
        db::DbError);
    EXPECT_FALSE(conn.Db().InTransaction());
    EXPECT_EQ(conn.DCount("T"), 1);
    EXPECT_EQ(conn.DLookup("T", "Note", "Id = 1"), Variant("a"));
}

TEST_P(AdoConnection, RecordSetsAndMetadata) {
    CreateStock();
    auto rs = conn.OpenRecordSet("Select * From Stock Order By Item_id");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->FieldByName("ITEM_ID").AsString(), "A1");
    EXPECT_THROW(rs->Edit(), db::DbError);  // read-only
    auto editable = conn.OpenRecordSet("Select * From Stock Where Item_id = ?", false, {"A2"});
    ASSERT_NE(editable, nullptr);
    editable->Edit();
    editable->FieldByName("Qty").SetValue("5");
    editable->Post();
    EXPECT_EQ(conn.DLookup("Stock", "Qty", "Item_id = 'A2'").AsCurrency(), Currency(5));

    EXPECT_EQ(conn.OpenRecordSet("Select Nope From Stock"), nullptr);
    // ErrorMessage holds the database's text, a line break and then the statement. Once the break
    // is known to exist, a position above 0 means that some text stands before it.
    EXPECT_NE(conn.ErrorMessage.find("\r\nSelect Nope From Stock"), std::string::npos) << conn.ErrorMessage;
    EXPECT_GT(conn.ErrorMessage.find("\r\n"), 0u);

    EXPECT_TRUE(conn.TableExists("STOCK"));
    EXPECT_FALSE(conn.TableExists("Stocks"));
    EXPECT_TRUE(conn.FieldExists("stock", "QTY"));
    EXPECT_FALSE(conn.FieldExists("stock", "Price"));
    EXPECT_FALSE(conn.FieldExists("Missing", "Qty"));
}

TEST_P(AdoConnection, SettingsRowsAreReadAndKept) {
    // The three-part key lets one Setting_id have a shared row, with Dept_ID and User_ID 0, beside
    // a user's own row, as setting 5 does below.
    Run("CREATE TABLE Settings (Setting_id INTEGER NOT NULL, Setting_name VARCHAR(50), Setting_value VARCHAR(128), "
        "Dept_ID INTEGER DEFAULT 0 NOT NULL, User_ID INTEGER DEFAULT 0 NOT NULL, "
        "PRIMARY KEY (Setting_id, Dept_ID, User_ID))");
    // A missing row is inserted with the default and an empty name.
    EXPECT_EQ(conn.ReadSetting(1, "3.0.24"), Variant("3.0.24"));
    EXPECT_EQ(conn.DCount("Settings", "Setting_id = 1 And Setting_value = '3.0.24' And Setting_name = ''"), 1);
    // Saving fills the empty name and writes the value as text.
    conn.SaveSetting(1, "Version", "3.0.25");
    EXPECT_EQ(conn.DLookup("Settings", "Setting_name", "Setting_id = 1"), Variant("Version"));
    conn.SaveSetting(1, "Other", "3.0.26");
    EXPECT_EQ(conn.DLookup("Settings", "Setting_name", "Setting_id = 1"), Variant("Version"));
    EXPECT_EQ(conn.ReadSetting(1, "x"), Variant("3.0.26"));
    conn.SaveSetting(3, "DoBackup", false);
    EXPECT_EQ(conn.ReadSetting(3, true), Variant("False"));
    // An empty value reads as the default; the shared row comes before a user's own.
    Run("INSERT INTO Settings VALUES (4, 'Path', '', 0, 0); INSERT INTO Settings VALUES (5, 'P', 'mine', 0, 7);"
        "INSERT INTO Settings VALUES (5, 'P', 'shared', 0, 0)");
    EXPECT_EQ(conn.ReadSetting(4, "files"), Variant("files"));
    EXPECT_EQ(conn.ReadSetting(5, "d"), Variant("shared"));
    // Another session's change is seen at once.
    Tx11AdoConnection other;
    other.SetConnectParams(ConnectParams());
    other.Open();
    other.SaveSetting(1, "Version", "4");
    EXPECT_EQ(conn.ReadSetting(1, "x"), Variant("4"));
}

TEST_P(AdoConnection, UseCounterAndRefresh) {
    Tx11AdoConnection c;
    c.SetConnectParams(ConnectParams());
    EXPECT_EQ(c.TotalUsers(), 0);
    // Both Open calls and SetConnected(true) add one, even on an open connection. Closes do not
    // pair with them: the first takes one away and the second leaves the count at 2.
    c.Open();
    c.Open();
    c.SetConnected(true);
    EXPECT_EQ(c.TotalUsers(), 3);
    c.Close();
    EXPECT_EQ(c.TotalUsers(), 2);
    c.Close();
    EXPECT_EQ(c.TotalUsers(), 2);
    c.SetConnected(true);
    EXPECT_EQ(c.TotalUsers(), 3);

    Run("CREATE TABLE T (Id INTEGER PRIMARY KEY)");
    // The row is inserted after both datasets have opened, so browsing can count it only once
    // Refresh has queried again. Doing the same to editing would lose its pending Append.
    Tx60ADODataSet browsing(&c), editing(&c);
    browsing.CommandText = editing.CommandText = "Select * From T";
    browsing.Open();
    editing.Open();
    editing.Append();
    Run("INSERT INTO T VALUES (1)");
    c.Refresh();
    EXPECT_EQ(browsing.RecordCount(), 1);
    EXPECT_EQ(editing.State(), TDataSetState::dsInsert);  // not re-queried under the user's hands
    EXPECT_EQ(c.SqlTrue(), "1");
}

// A TEST_P body runs only when its suite is instantiated, so the tests above depend on this line.
TALLYRA_DB_ENGINES(AdoConnection);

}  // namespace
