// Sessions on parallel threads, one connection each, posting to the same ledgers at once.
// Every round starts the sessions together and ends with the ledger audit.
#include <barrier>
#include <latch>
#include <thread>

#include "engine/CashLedgerTestSupport.h"
#include "engine/CashLedgerTexts.h"
#include "engine/StockConcurrencySupport.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Spelled out letter for letter, odd spacing included, because the tests compare the whole of
// ErrorMsg with it.
const std::string kNegativeCash = "Cash becomes negative amount. Can' T Continue this process.";
const std::string kTryAgain = "Another user is changing the same data. Please try again.";
// Which session gets ahead is up to the scheduler, so one round proves little; repeating gives
// both orders a chance to occur.
constexpr int kRounds = 12;

// One user's connection and ledger. The connection is declared first because the ledger is set up
// on it: members are destroyed in reverse order, so the ledger goes before the connection does.
struct TSession {
    explicit TSession(db::ConnectParams params) {
        conn.SetConnectParams(std::move(params));
        conn.Open();
        ledger.CreateUser(conn);
    }
    Tx11AdoConnection conn;
    TCashLedger ledger;
};

class LedgerConcurrency : public CashLedgerTest {
protected:
    // Fixes the session type so that the tests can pass a plain lambda. The name hides the base's
    // template, hence the qualified call.
    void Together(const std::function<void(int, TSession&)>& body, db::ConnectParams params = {}) {
        CashLedgerTest::Together<TSession>(body, std::move(params));
    }
};

// The box holds 100 and each session wants all of it. If both read the balance before either
// wrote, both draws would pass and the box would end at -100.
TEST_P(LedgerConcurrency, TwoSessionsDrawTheLastCashAndExactlyOneSucceeds) {
    const Currency z;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        TVoucherSeed deposit;
        deposit.type = 3, deposit.id = 1, deposit.date = 20240305, deposit.credits = 100;
        AddVoucher(deposit);
        ASSERT_TRUE(ledger.UpdateCashLedger(20240305, 0, 100, z, false, false));

        // Each thread writes only its own element and the test reads them after both threads are
        // joined, so the arrays need no lock.
        bool ok[2] = {false, false};
        std::string text[2];
        Together([&](int i, TSession& s) {
            // What the draw screen does: the voucher and its posting in one unit.
            db::TransactionGuard unit(s.conn.Db());
            // The ids differ, 1 and 2, so the two inserts do not clash with each other and the
            // cash is the only thing the sessions compete for.
            s.conn.Db().Execute(
                "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_mode, "
                "Deleted) VALUES (4, ?, 20240320, 100, 0, 0, 0)",
                {i + 1});
            ok[i] = s.ledger.UpdateCashLedger(20240320, 0, z, 100, false, false);
            text[i] = s.ledger.ErrorMsg;
            // A refused session leaves without a commit, which takes its voucher back as well.
            // That is why two vouchers are expected below: the deposit and a single draw.
            if (ok[i]) unit.Commit();
        });
        ASSERT_NE(ok[0], ok[1]);
        EXPECT_EQ(text[ok[0] ? 1 : 0], kNegativeCash);
        EXPECT_EQ(Count("Vouchers"), 2);
        // The journal lists the postings that must have taken effect: 100 in and 100 out, the draw
        // once.
        ExpectSoundLedgers(Db(), {.journal = std::vector<TLedgerJournalEntry>{{"Cash_ledger", 0, 2024, 3, 100, z},
                                                                              {"Cash_ledger", 0, 2024, 3, z, 100}},
                                  .cashFromVouchersOnly = true});
    }
}

TEST_P(LedgerConcurrency, PostingsToAnExistingAndANewMonthBeforeALaterOneAreBothKept) {
    const Currency z;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddCustomer(1);
        ASSERT_TRUE(ledger.UpdateCustLedger(1, 0, 20240610, 0, 10, z, false));
        // Posted after June although it is earlier, so June already has to be shifted once: it
        // starts at 20 and closes at 30 before the sessions begin.
        ASSERT_TRUE(ledger.UpdateCustLedger(1, 0, 20240310, 0, 20, z, false));

        bool ok[2] = {false, false};
        Together([&](int i, TSession& s) {
            // One session adds to the existing March row while the other creates April, which
            // takes its start from March's close. Had April copied March before the 7 arrived and
            // never been shifted, it would start at 20 and not 27.
            ok[i] = i == 0 ? s.ledger.UpdateCustLedger(1, 0, 20240315, 0, 7, z, false)
                           : s.ledger.UpdateCustLedger(1, 0, 20240415, 0, 5, z, false);
        });
        EXPECT_TRUE(ok[0] && ok[1]);
        EXPECT_EQ(MonthRow("Cust_ledger", 1, 2024, 3), (TMonthRow{z, z, 27, z, 27, z}));
        EXPECT_EQ(MonthRow("Cust_ledger", 1, 2024, 4), (TMonthRow{27, z, 5, z, 32, z}));
        // Both postings must reach June whichever came first: 20 + 7 + 5 = 32 to start with, and
        // its own 10 makes 42, the customer's balance checked next.
        EXPECT_EQ(MonthRow("Cust_ledger", 1, 2024, 6), (TMonthRow{32, z, 10, z, 42, z}));
        EXPECT_EQ(Amount("SELECT Debits FROM Customers WHERE Cust_id = 1"), Currency(42));
        ExpectSoundLedgers(Db(), {.journal = std::vector<TLedgerJournalEntry>{
                                      {"Cust_ledger", 1, 2024, 6, 10, z},
                                      {"Cust_ledger", 1, 2024, 3, 20, z},
                                      {"Cust_ledger", 1, 2024, 3, 7, z},
                                      {"Cust_ledger", 1, 2024, 4, 5, z},
                                  }});
    }
}

TEST_P(LedgerConcurrency, TheSameVoucherDeletedTwiceAtOnceIsReversedOnce) {
    const Currency z;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddCustomer(1);
        TVoucherSeed receipt;
        receipt.type = 0, receipt.id = 1, receipt.cust = 1, receipt.credits = 250;
        AddVoucher(receipt);
        // The receipt goes to the customer as a credit and to the cash box as money in, so a
        // deletion has two ledgers to reverse, and doing it twice would put both 250 out.
        ASSERT_TRUE(ledger.UpdateCustLedger(1, 0, receipt.date, 0, z, 250, false));
        ASSERT_TRUE(ledger.UpdateCashLedger(receipt.date, 0, 250, z, false, false));

        bool ok[2] = {false, false};
        std::string text[2];
        Together([&](int i, TSession& s) {
            ok[i] = s.ledger.DeleteVoucher(0, 1, false);
            text[i] = s.ledger.ErrorMsg;
        });
        ASSERT_NE(ok[0], ok[1]);
        EXPECT_EQ(text[ok[0] ? 1 : 0], "DeleteVoucher\r\nThis voucher is already deleted.");
        // An empty journal means that no posting is left once the one reversal has been made.
        ExpectSoundLedgers(Db(), {.journal = std::vector<TLedgerJournalEntry>{}, .cashFromVouchersOnly = true});
    }
}

// A session that waits for another's ledger lock longer than it may is refused cleanly,
// with nothing saved.
TEST_P(LedgerConcurrency, ALockWaitThatRunsOutIsACleanRefusal) {
    const Currency z;
    SeedMonth("Cash_ledger", std::nullopt, 2024, 3, {z, z, 100, z, 100, z});
    // This unit stays open on the test's own thread while the other session is called from that
    // same thread, so nothing can free the lock in the meantime and the wait has to run out.
    db::TransactionGuard holder(Db());
    Db().LockForUnit("ledger:cash");
    // Sets the column to itself: no amount changes, but the unit now holds a write of its own
    // besides the named lock.
    Sql("UPDATE Cash_ledger SET Trans_debits = Trans_debits");

    auto impatient = ConnectParams();
    // A tenth of a second keeps the test short, as each refused call below waits its full time.
    impatient.busyTimeoutMs = 100;
    TSession other(impatient);
    EXPECT_FALSE(other.ledger.UpdateCashLedger(20240310, 0, 5, z, false, false));
    EXPECT_EQ(other.ledger.ErrorMsg, kTryAgain);
    // No such voucher is stored, yet the expected answer is the conflict text, so the lock has to
    // be met before the voucher is missed.
    EXPECT_FALSE(other.ledger.DeleteVoucher(3, 1, true));
    EXPECT_EQ(other.ledger.ErrorMsg, db::ConcurrencyConflictText(true));
    holder.Rollback();
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 3), (TMonthRow{z, z, 100, z, 100, z}));
}

// Two sessions each post to two customers in opposite order inside their own units. Every
// posting takes the cash box's lock before the customer's, so the two units can never hold
// the customers' locks crosswise: the second waits for the first to end, and both are kept.
TEST_P(LedgerConcurrency, PostingsToTwoCustomersInOppositeOrderWaitAndAreBothKept) {
    if (!IsPostgres()) GTEST_SKIP() << "the file database runs one writing unit at a time";
    const Currency z;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddCustomer(1);
        AddCustomer(2);
        SeedMonth("Cash_ledger", std::nullopt, 2024, 3, {});

        bool committed[2] = {false, false};
        // Holds session 1 back until session 0 has made its first posting, so the overlap is
        // arranged and not left to chance.
        std::latch firstPosted(1);
        Together([&](int i, TSession& s) {
            if (i == 1) firstPosted.wait();
            db::TransactionGuard unit(s.conn.Db());
            const int first = i == 0 ? 1 : 2, second = i == 0 ? 2 : 1;
            bool ok = s.ledger.UpdateCustLedger(first, 0, 20240310, 0, 10, z, false);
            // The latch is released whether or not the posting succeeded; otherwise a failure here
            // would leave the other session waiting for good.
            if (i == 0) {
                firstPosted.count_down();
                // The other session's first posting is now waiting on this unit's locks.
                bool waited = false;
                // Polls for a lock request that is not granted, for 2000 tries of 5 ms, about ten
                // seconds, before giving up. Only then does this unit go on to its second
                // customer, so both sessions really do overlap.
                for (int tries = 0; tries < 2000 && !waited; ++tries) {
                    waited = s.conn.Db().Scalar("SELECT COUNT(*) FROM pg_locks WHERE NOT granted").AsInt() > 0;
                    if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // A plain expectation lets the session go on and finish its unit even when the
                // wait was not seen.
                EXPECT_TRUE(waited) << "the other session never waited";
            }
            ok = ok && s.ledger.UpdateCustLedger(second, 0, 20240310, 0, 10, z, false);
            EXPECT_TRUE(ok) << s.ledger.ErrorMsg;
            if (ok) {
                unit.Commit();
                committed[i] = true;
            }
        });
        EXPECT_TRUE(committed[0] && committed[1]);
        // Each customer gets 10 from either session, so 20 apiece must stand in March; a unit lost
        // or applied twice would show here.
        ExpectSoundLedgers(Db(), {.journal = std::vector<TLedgerJournalEntry>{{"Cust_ledger", 1, 2024, 3, 20, z},
                                                                              {"Cust_ledger", 2, 2024, 3, 20, z}}});
    }
}

TALLYRA_DB_ENGINES(LedgerConcurrency);

// The whole schema and two more sessions, so that the test ends with both audits.
class LedgerLockOrder : public TwoSessionsTest {};

// A voucher's save (its customer posting, then its cash posting, in one unit) while
// another voucher of the customer is deleted (the cash box, then the customer): both take
// the cash box first, so the deletion waits for the save and neither is refused.
TEST_P(LedgerLockOrder, AVoucherSaveAndADeletionTakeTheLedgersInOneOrder) {
    const Currency z;
    const int date = 20240315;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Rounds build on each other without clearing, so the ids must not repeat: 1 and 2, then 3
        // and 4, then 5 and 6.
        const int paid = 2 * round + 1, saved = paid + 1;
        Conn().Execute(
            "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Pay_mode, Deleted) "
            "VALUES (0, ?, ?, 1, 0, 100, 0, 0)",
            {paid, date});
        ASSERT_TRUE(stock->CashAdm->UpdateCustLedger(1, 0, date, 0, z, 100, false));
        ASSERT_TRUE(stock->CashAdm->UpdateCashLedger(date, 0, 100, z, false, false));

        // Lets the deletion start only after the save has made its customer posting and still has
        // its cash posting to do, the point at which two opposite lock orders would block each
        // other.
        std::barrier customerPosted(2);
        bool saveOk = false, deleteOk = false;
        std::string saveText, deleteText;
        std::thread deletion([&] {
            customerPosted.arrive_and_wait();
            deleteOk = s2->stock->CashAdm->DeleteVoucher(0, paid, false);
            deleteText = s2->stock->CashAdm->ErrorMsg;
        });
        {
            TCashLedger& ledger = *s1->stock->CashAdm;
            db::TransactionGuard unit(s1->conn.Db());
            s1->conn.Db().Execute(
                "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Pay_mode, "
                "Deleted) VALUES (0, ?, ?, 1, 0, 50, 0, 0)",
                {saved, date});
            saveOk = ledger.UpdateCustLedger(1, 0, date, 0, z, 50, false);
            // Reached even if the posting above failed, since the deletion's thread waits here for
            // its partner.
            customerPosted.arrive_and_wait();
            UntilSomeoneWaits();
            saveOk = saveOk && ledger.UpdateCashLedger(date, 0, 50, z, false, false);
            saveText = ledger.ErrorMsg;
            if (saveOk) unit.Commit();
        }
        // The block above has closed its unit, committed or not. Joining while it was still open
        // would wait for a deletion that itself waits for the unit's locks. The assertion comes
        // after the join too, as leaving the test with a thread not joined would end the program.
        deletion.join();
        EXPECT_TRUE(saveOk) << saveText;
        EXPECT_TRUE(deleteOk) << deleteText;
        ASSERT_TRUE(Audited(Conn()));
    }
    // Each round's 100 is posted and taken back by the deletion, and its 50 stays: 3 x 50 = 150.
    EXPECT_EQ(Conn().Scalar("SELECT End_credits FROM Cust_ledger WHERE Cust_id = 1").AsCurrency(), Currency(150));
}

TALLYRA_DB_ENGINES(LedgerLockOrder);

}  // namespace
