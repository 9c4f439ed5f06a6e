/*
 * Runs the SessionSql routines against a database, with the suite instantiated by the macro at the
 * end. Tests start with CreateDocs, whose three rows fix the numbers expected later, and use the
 * fixture's conn. Openers get showMsg, so the length of messages tells whether and how often
 * something was shown. Where other sessions matter, further connections are opened, because a
 * single one would show neither competing numbers nor rows added behind an open dataset.
 */
#include "common/SessionSql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/AppLog.h"
#include "lib/AdoTestFixture.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "testing/TempDir.h"

using namespace tallyra;

namespace {

class SessionSql : public tallyra::testing::AdoTest {
protected:
    // Type 5 has numbers 1 and 7 in two different stores and type 7 only number 3, so the highest
    // number of a type is told apart from that of a store. The NULL amount and note cover missing
    // values.
    void CreateDocs() {
        Run("CREATE TABLE Docs (Store_id INTEGER NOT NULL, Trans_type SMALLINT NOT NULL, Trans_id INTEGER NOT NULL, "
            "Amount " +
            Money() +
            ", Note VARCHAR(20), PRIMARY KEY (Store_id, Trans_type, Trans_id));"
            "INSERT INTO Docs VALUES (1, 5, 1, 10.25, 'a');"
            "INSERT INTO Docs VALUES (2, 5, 7, 0.125, 'b');"
            "INSERT INTO Docs VALUES (1, 7, 3, NULL, NULL)");
    }
    std::vector<std::string> messages;
    TShowMsgSink showMsg = [this](const std::string& m) { messages.push_back(m); };
};

TEST_P(SessionSql, OneLineValuesFallBackAndKeepTheMessage) {
    CreateDocs();
    Variant v = Variant("untouched");
    DMaxOn(conn, "Docs", "Trans_id", v, "Trans_type = ?", {5});
    EXPECT_EQ(v.AsInt(), 7);
    DMaxOn(conn, "Docs", "Trans_id", v, "Trans_type = ?", {99});
    EXPECT_EQ(v, Variant(0));
    SelectValueOn(conn, "Docs", "Note", v, "Trans_id = ?", {7});
    EXPECT_EQ(v, Variant("b"));
    conn.ErrorMessage.clear();
    SelectValueOn(conn, "Docs", "Missing_column", v);
    EXPECT_EQ(v, Variant(0));
    EXPECT_FALSE(conn.ErrorMessage.empty());

    // Store 1 has 10.25 and a NULL amount, which the sum passes over; with store 2's 0.125 the
    // total is 10.375.
    EXPECT_EQ(DSumOn(conn, "Docs", "Amount", "Store_id = ?", {1}), *Currency::Parse("10.25"));
    EXPECT_EQ(DSumOn(conn, "Docs", "Amount"), *Currency::Parse("10.375"));
    EXPECT_EQ(DSumOn(conn, "Docs", "Amount", "Store_id = ?", {9}), Currency());

    EXPECT_TRUE(RecordExistsOn(conn, "Docs", "Trans_id", "Trans_type = ? AND Note = ?", {5, "a"}));
    // The quotes are part of a bound value, so the text is compared as a note and matches nothing.
    EXPECT_FALSE(RecordExistsOn(conn, "Docs", "Trans_id", "Note = ?", {"x' OR '1'='1"}));
    EXPECT_FALSE(RecordExistsOn(conn, "Nope", "*"));
    EXPECT_TRUE(RecordExistsOn(conn, "Docs", "*"));

    Variant next;
    // The key column holds text here: store 2's highest note is b, and the next key after it is
    // b1.
    GetNextIDOn(conn, "Docs", "Note", next, "Store_id = ?", {2});
    EXPECT_EQ(next, Variant("b1"));

    conn.Close();
    v = Variant("untouched");
    // On a closed connection the reads must leave v alone, while the number and the existence test
    // give 0 and false.
    DMaxOn(conn, "Docs", "Trans_id", v);
    GetNextIDOn(conn, "Docs", "Trans_id", v);
    EXPECT_EQ(v, Variant("untouched"));
    EXPECT_EQ(GetNextTransIdOn(conn, 5, "Docs"), 0);
    EXPECT_FALSE(RecordExistsOn(conn, "Docs", "*"));
    conn.Open();
}

TEST_P(SessionSql, DocumentNumbersAreTakenInsideTheInsertingUnit) {
    CreateDocs();
    EXPECT_THROW(GetNextTransIdOn(conn, 5, "Docs"), db::DbError);
    db::TransactionGuard unit(conn.Db());
    // The highest number of type 5 is 7, in store 2, so the next is 8 whatever the store; type 9
    // has no documents and starts at 1.
    EXPECT_EQ(GetNextTransIdOn(conn, 5, "Docs"), 8);
    EXPECT_EQ(GetNextTransIdOn(conn, 9, "Docs"), 1);
    unit.Commit();
}

TEST_P(SessionSql, ConcurrentDocumentNumbersNeverCollide) {
    CreateDocs();
    constexpr int kSessions = 4, kDocuments = 15;
    std::mutex lock;
    std::vector<int> numbers;
    std::vector<std::string> errors;
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s) {
        // s is copied because the loop changes it while the threads run; the rest is shared by
        // reference and outlives them through the join.
        sessions.emplace_back([&, s] {
            try {
                Tx11AdoConnection own;
                own.SetConnectParams(ConnectParams());
                own.Open();
                for (int i = 0; i < kDocuments; ++i) {
                    db::TransactionGuard unit(own.Db());
                    const int32_t number = GetNextTransIdOn(own, 7, "Docs");
                    // Stores 10 to 13 keep the threads' rows apart in the primary key, so a number
                    // given to two threads would not fail here but in the sorted check at the end.
                    own.Db().Execute("INSERT INTO Docs (Store_id, Trans_type, Trans_id) VALUES (?, 7, ?)",
                                     {s + 10, number});
                    unit.Commit();
                    std::lock_guard guard(lock);
                    numbers.push_back(number);
                }
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the program, so it is kept as text and
                // reported after the join.
                std::lock_guard guard(lock);
                errors.push_back(e.what());
            }
        });
    }
    for (std::thread& t : sessions) t.join();
    ASSERT_TRUE(errors.empty()) << errors.front();
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), size_t(kSessions * kDocuments));
    // 4 sessions of 15 documents give 60 numbers, which must be 4 to 63 with no gap or repeat.
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], int(i) + 4);  // after the existing 3
}

// A failure's box reads the plain failure text; the database's words and the statement go
// to the log.
TEST_P(SessionSql, OpenersShowThePlainFailureTextAndLogTheStatement) {
    CreateDocs();
    tallyra::testing::TempDir logFolder;
    // Declared after the folder, so this scope ends before the folder object is destroyed.
    TAppLogFolderScope logScope(logFolder.path());
    std::unique_ptr<Tx60ADODataSet> ds;
    OpenQueryOn(conn, ds, "Docs_Edit", "SELECT * FROM Docs WHERE Store_id = ? ORDER BY Trans_id", {1}, false, showMsg);
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->Name, "Docs_Edit");
    EXPECT_EQ(ds->RecordCount(), 2);
    Tx60ADODataSet* same = ds.get();
    OpenQueryOn(conn, ds, "Docs_Edit", "SELECT * FROM Docs", {}, true, showMsg);
    EXPECT_EQ(ds.get(), same);
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_TRUE(ds->ReadOnly);

    OpenQueryOn(conn, ds, "Docs_Edit", "SELECT Missing FROM Docs", {}, false, showMsg);
    EXPECT_FALSE(ds);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], FailureText().english);
    std::ifstream in(AppLogFile(), std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(logged.find("OpenRecordset(SELECT Missing FROM Docs): "), std::string::npos) << logged;
    // The statement itself contains Missing, so the search starts behind it; lower case evens out
    // how the name is written.
    const std::string words = LowerAscii(logged.substr(logged.find("): ")));  // the database's own, after the statement
    EXPECT_NE(words.find("missing"), std::string::npos) << logged;

    Tx60ADODataSet member(&conn);
    EXPECT_TRUE(OpenQueryOn(conn, member, "SELECT * FROM Docs", {}, false, showMsg));
    EXPECT_FALSE(OpenQueryOn(conn, member, "SELECT * FROM Nope", {}, false, showMsg));
    EXPECT_FALSE(member.Active());
    EXPECT_EQ(messages.size(), 2u);

    EXPECT_TRUE(OpenAdoDataSet(conn, "SELECT * FROM Docs", {}, true, true, showMsg));
    EXPECT_FALSE(OpenAdoDataSet(conn, "SELECT * FROM Nope", {}, true, false, showMsg));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(OpenAdoDataSet(conn, "SELECT * FROM Nope", {}, true, true, showMsg));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2], FailureText().english);

    auto opened = OpenDataSetOn(conn, nullptr, "SELECT * FROM Docs", {}, false, true, showMsg);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(OpenDataSetOn(conn, std::move(opened), "SELECT * FROM Nope", {}, false, false, showMsg));
    EXPECT_EQ(messages.size(), 3u);

    conn.Close();
    std::unique_ptr<Tx60ADODataSet> untouched;
    OpenQueryOn(conn, untouched, "x", "SELECT * FROM Docs", {}, false, showMsg);
    EXPECT_FALSE(untouched);
    EXPECT_EQ(messages.size(), 3u);
    conn.Open();
}

TEST_P(SessionSql, RequeryPutsTheCursorBack) {
    CreateDocs();
    Tx60ADODataSet master(&conn), detail(&conn);
    master.CommandText = "SELECT * FROM Docs WHERE Trans_type = 5 ORDER BY Trans_id";
    detail.CommandText = "SELECT * FROM Docs WHERE Trans_type = 7 ORDER BY Trans_id";
    master.Open();
    detail.Open();

    auto other = OpenAnother();
    // Written through another connection, so master and detail do not show these rows until they
    // are re-queried.
    other->Execute("INSERT INTO Docs VALUES (3, 5, 20, 1, 'new')");
    other->Execute("INSERT INTO Docs VALUES (3, 7, 21, 1, 'new')");
    RequeryAndLocate(&master, "Trans_id", 20);
    EXPECT_EQ(master.RecordCount(), 3);
    EXPECT_EQ(master.FieldValue("Trans_id").AsInt(), 20);
    EXPECT_TRUE(LocateDataSetRecord(&master, "Note", "b"));
    EXPECT_FALSE(LocateDataSetRecord(&master, "Note", "B"));  // exact and with case
    // The unknown field raises inside Locate, and the guard turns that into false.
    EXPECT_FALSE(LocateDataSetRecord(&master, "NoSuchField", 1));
    EXPECT_FALSE(LocateDataSetRecord(nullptr, "Note", "b"));

    bool masterChanged = false;
    RequeryMasterDetail(&master, &detail, "Trans_id", 1, "Trans_id", 21, masterChanged);
    // The last successful Locate was on note b, which is number 7.
    EXPECT_EQ(master.FieldValue("Trans_id").AsInt(), 7);  // not re-queried, not moved
    EXPECT_EQ(detail.FieldValue("Trans_id").AsInt(), 21);
    masterChanged = true;
    RequeryMasterDetail(&master, &detail, "Trans_id", 1, "Trans_id", 3, masterChanged);
    EXPECT_FALSE(masterChanged);
    EXPECT_EQ(master.FieldValue("Trans_id").AsInt(), 1);
    EXPECT_EQ(detail.FieldValue("Trans_id").AsInt(), 3);
    // A failure leaves the flag as it was.
    masterChanged = true;
    // The master's Locate raises, so the line that clears the flag is not reached.
    RequeryMasterDetail(&master, &detail, "NoSuchField", 1, "Trans_id", 3, masterChanged);
    EXPECT_TRUE(masterChanged);

    RefreshAndLocateKeys(&master, "Store_id;Trans_id", 2, 7);
    EXPECT_EQ(master.FieldValue("Note"), Variant("b"));
    std::unique_ptr<Tx60ADODataSet> reopened;
    // 3 and 21 are the two key values, store and number, though other arguments stand between
    // them.
    ReopenAndLocateKeysOn(conn, reopened, "Store_id;Trans_id", 3, "SELECT * FROM Docs ORDER BY Trans_id", {},
                          "Docs_Browse", 21, showMsg);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->FieldValue("Trans_type").AsInt(), 7);
    CloseDataSetSafe(reopened.get());
    EXPECT_FALSE(reopened->Active());
    CloseDataSetSafe(nullptr);
    EXPECT_TRUE(messages.empty());
}

// TEST_P only defines the cases; they run once the suite is instantiated.
TALLYRA_DB_ENGINES(SessionSql);

}  // namespace
