// Sessions on parallel threads, one connection each, saving and deleting custody vouchers
// at once. Every round starts the sessions together and ends with the ledger audit
// against the journal of postings and against the vouchers themselves.
#include <barrier>
#include <optional>
#include <thread>

#include "engine/CustodyCashTestSupport.h"
#include "engine/RuleGate.h"
#include "platform/db/Conflict.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

const std::string kTryAgain = "Another user is changing the same data. Please try again.";
// A race may not show in one try, so the racing tests start over this many times; the deadlock
// test forces its clash and makes do with fewer.
constexpr int kRounds = 12;

// Members are built in the order they are declared, so conn and lastError have to stand before
// custody, which is constructed from them. The constructor opens the connection, so a body gets a
// session ready to use.
struct TSession {
    explicit TSession(db::ConnectParams params) {
        conn.SetConnectParams(std::move(params));
        conn.Open();
    }
    Tx11AdoConnection conn;
    std::string lastError;
    TCustodyCash custody{conn, lastError};
};

// The sessions race over months no deposit funded: what each round holds to is that every
// posting is kept once and exactly, not the box's or a custodian's cover, which the rules
// checked at the commit hold (see RuleGate_test).
class CustodyConcurrency : public CustodyCashTest {
protected:
    void SetUp() override {
        CustodyCashTest::SetUp();
        // A skipped test gets no guard, since the base SetUp may have stopped before there was a
        // connection to make it on. The guard lets the fixture's own saves post to months nothing
        // has funded.
        if (!IsSkipped()) unchecked_.emplace(conn.Db());
    }
    void TearDown() override {
        unchecked_.reset();
        CustodyCashTest::TearDown();
    }
    void Together(const std::function<void(int, TSession&)>& body, db::ConnectParams params = {}) {
        CashLedgerTest::Together<TSession>(
            [&](int i, TSession& s) {
                // Each session needs a guard on its own connection, because the one from SetUp was
                // made on the fixture's. It lasts until the body returns, so the commits inside
                // the body are covered.
                const TRuleGateOff unchecked(s.conn.Db());
                body(i, s);
            },
            std::move(params));
    }
    // The journal has to list every posting that was kept, with its table, account (0 for the
    // box), year, month, debits and credits. A custodian's debit of 10 paid from the box is thus
    // two entries, debit 10 in cCust_ledger and credit 10 in cCash_ledger.
    void ExpectSound(std::vector<TLedgerJournalEntry> journal) {
        ExpectSoundLedgers(Db(), {.journal = std::move(journal), .custodyFromVouchers = true});
    }

private:
    std::optional<TRuleGateOff> unchecked_;
};

TEST_P(CustodyConcurrency, TwoSessionsPostingToOneCustodiansMonthAreBothKept) {
    const Currency z;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddEmployee(7);
        int saved[2] = {0, 0};
        Together([&](int i, TSession& s) {
            saved[i] = SaveCustodyVoucher(s.conn, s.custody, s.lastError,
                                          {.kind = 1, .date = 20240310, .cust = 7, .debits = 10 + i});
        });
        ASSERT_TRUE(saved[0] && saved[1]);
        EXPECT_NE(saved[0], saved[1]);
        // The row reads opening debits and credits, the month's debits and credits, closing debits
        // and credits. 10 + 11 gives 21; had one session written over the other, 10 or 11 would
        // stand here.
        EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 3), (TMonthRow{z, z, 21, z, 21, z}));
        ExpectSound({{"cCust_ledger", 7, 2024, 3, 10, z},
                     {"cCust_ledger", 7, 2024, 3, 11, z},
                     {"cCash_ledger", 0, 2024, 3, z, 10},
                     {"cCash_ledger", 0, 2024, 3, z, 11}});
    }
}

TEST_P(CustodyConcurrency, PostingsIntoAMonthAndANewNextMonthBeforeALaterOneAreExact) {
    const Currency z;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddEmployee(7);
        // June is saved before March, so a later month already stands when the sessions post. The
        // custodian then holds 20 at the end of March and 30 in June, and April has no row yet.
        ASSERT_TRUE(Save({.kind = 1, .date = 20240610, .cust = 7, .debits = 10}));
        ASSERT_TRUE(Save({.kind = 1, .date = 20240310, .cust = 7, .debits = 20}));
        bool ok[2] = {false, false};
        Together([&](int i, TSession& s) {
            ok[i] = SaveCustodyVoucher(s.conn, s.custody, s.lastError,
                                       {.kind = 0, .date = i == 0 ? 20240315 : 20240415, .cust = 7, .credits = 5 + i});
        });
        ASSERT_TRUE(ok[0] && ok[1]);
        // March closes at 20 - 5 = 15, the new April opens there and closes at 15 - 6 = 9, and
        // June closes at 9 + 10 = 19. Whichever session commits first, April has to open at
        // March's final closing, not at the 20 it stood at before. The box shows the same figures
        // on the opposite sides.
        EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 3), (TMonthRow{z, z, 20, 5, 15, z}));
        EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 4), (TMonthRow{15, z, z, 6, 9, z}));
        EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 6), (TMonthRow{9, z, 10, z, 19, z}));
        EXPECT_EQ(MonthRow("cCash_ledger", std::nullopt, 2024, 3), (TMonthRow{z, z, 5, 20, z, 15}));
        EXPECT_EQ(MonthRow("cCash_ledger", std::nullopt, 2024, 4), (TMonthRow{z, 15, 6, z, z, 9}));
        EXPECT_EQ(MonthRow("cCash_ledger", std::nullopt, 2024, 6), (TMonthRow{z, 9, z, 10, z, 19}));
        ExpectSound({{"cCust_ledger", 7, 2024, 6, 10, z},
                     {"cCust_ledger", 7, 2024, 3, 20, z},
                     {"cCust_ledger", 7, 2024, 3, z, 5},
                     {"cCust_ledger", 7, 2024, 4, z, 6},
                     {"cCash_ledger", 0, 2024, 6, z, 10},
                     {"cCash_ledger", 0, 2024, 3, z, 20},
                     {"cCash_ledger", 0, 2024, 3, 5, z},
                     {"cCash_ledger", 0, 2024, 4, 6, z}});
    }
}

// Both sessions lock first, in the one order, and then post in opposite orders.
TEST_P(CustodyConcurrency, UnitsThatLockFirstPostInAnyOrder) {
    const Currency z;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddEmployee(7);
        bool ok[2] = {false, false};
        Together([&](int i, TSession& s) {
            // Session 0 posts the box first and session 1 the custodian first. Without the shared
            // lock this crossing can deadlock; LockForVoucher makes the second unit wait before it
            // has touched a ledger.
            ok[i] = SaveCustodyVoucher(s.conn, s.custody, s.lastError,
                                       {.kind = 0, .date = 20240310, .cust = 7, .credits = 10}, i == 0) != 0;
        });
        EXPECT_TRUE(ok[0] && ok[1]);
        ExpectSound({{"cCust_ledger", 7, 2024, 3, z, 10},
                     {"cCust_ledger", 7, 2024, 3, z, 10},
                     {"cCash_ledger", 0, 2024, 3, 10, z},
                     {"cCash_ledger", 0, 2024, 3, 10, z}});
    }
}

// Without LockForVoucher, two units posting box then custodian and custodian then box
// deadlock on the server; it gives one up, which gets the clean refusal and rolls back.
TEST_P(CustodyConcurrency, ADeadlockTheServerBreaksIsACleanRefusal) {
    if (!IsPostgres()) GTEST_SKIP() << "the file database runs one writing unit at a time";
    const Currency z;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddEmployee(7);
        bool committed[2] = {false, false};
        std::string text[2];
        std::barrier firstHeld(2);
        Together([&](int i, TSession& s) {
            db::TransactionGuard unit(s.conn.Db());
            InsertCustodyVoucher(s.conn.Db(), {.kind = 0, .id = i + 1, .date = 20240310, .cust = 7, .credits = 10});
            auto box = [&] { return s.custody.UpdateCashLedger(1, 20240310, 10, z); };
            auto custodian = [&] { return s.custody.UpdateCustLedger(1, 20240310, 7, z, 10); };
            bool ok = i == 0 ? box() : custodian();
            // Neither session asks for its second ledger until both have tried their first, which
            // makes the crossing certain. Both have to arrive even when a posting was refused, or
            // the other would wait for ever; that is why ok is looked at only afterwards.
            firstHeld.arrive_and_wait();
            ok = ok && (i == 0 ? custodian() : box());
            text[i] = s.lastError;
            if (ok) {
                unit.Commit();
                committed[i] = true;
            }
        });
        ASSERT_NE(committed[0], committed[1]);
        EXPECT_EQ(text[committed[0] ? 1 : 0], kTryAgain);
        ExpectSound({{"cCust_ledger", 7, 2024, 3, z, 10}, {"cCash_ledger", 0, 2024, 3, 10, z}});
    }
}

TEST_P(CustodyConcurrency, OneAdjustmentDeletedTwiceAtOnceIsReversedOnce) {
    const Currency z;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearData();
        AddEmployee(7);
        const int id = Save({.kind = 2, .date = 20240310, .cust = 7, .debits = 150});
        ASSERT_TRUE(id);
        bool ok[2] = {false, false};
        std::string text[2];
        Together([&](int i, TSession& s) {
            // Both sessions pass the same id, so checking that the voucher is not deleted and
            // marking it have to act as one step; otherwise both would reverse the 150.
            ok[i] = s.custody.DeleteVoucher(2, id);
            text[i] = s.lastError;
        });
        ASSERT_NE(ok[0], ok[1]);
        EXPECT_EQ(text[ok[0] ? 1 : 0], "[DeleteVoucher]\r\nThis voucher is already deleted.");
        EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 3), (TMonthRow{}));
        // An adjustment posts to the custodian alone, so the box has no entry. The reversal is a
        // debit of -150, on the side the 150 was posted to; a second one would leave the month at
        // -150.
        ExpectSound({{"cCust_ledger", 7, 2024, 3, 150, z}, {"cCust_ledger", 7, 2024, 3, -150, z}});
    }
}

// A session that waits for another's ledger lock longer than it may is refused cleanly,
// with nothing written.
TEST_P(CustodyConcurrency, ALockWaitThatRunsOutIsACleanRefusal) {
    const Currency z;
    AddEmployee(7);
    ASSERT_TRUE(Save({.kind = 0, .date = 20240310, .cust = 7, .credits = 100}));
    db::TransactionGuard holder(Db());
    ASSERT_TRUE(custody.LockForVoucher(true, 7));
    // Setting a column to itself changes no figure but makes the holder's transaction a writer of
    // the rows, so the other session has to wait for them.
    Sql("UPDATE cCash_ledger SET Trans_debits = Trans_debits");
    Sql("UPDATE cCust_ledger SET Trans_debits = Trans_debits");

    auto impatient = ConnectParams();
    // The wait has to be short: the holder is this same thread and lets go only after the cases
    // have run, so a session waiting without limit would never return.
    impatient.busyTimeoutMs = 100;
    TSession other(impatient);
    struct Case {
        const char* name;
        std::function<bool()> act;
    };
    const Case cases[] = {
        {"box posting", [&] { return other.custody.UpdateCashLedger(1, 20240311, 5, z); }},
        {"custodian posting", [&] { return other.custody.UpdateCustLedger(1, 20240311, 7, 5, z); }},
        {"a voucher's save",
         [&] {
             return SaveCustodyVoucher(other.conn, other.custody, other.lastError,
                                       {.kind = 0, .cust = 7, .credits = 5}) != 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.lastError.clear();
        EXPECT_FALSE(c.act());
        EXPECT_EQ(other.lastError, kTryAgain);
    }
    holder.Rollback();
    EXPECT_EQ(Count("CVouchers"), 1);
    EXPECT_EQ(MonthRow("cCash_ledger", std::nullopt, 2024, 3), (TMonthRow{z, z, 100, z, 100, z}));
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 3), (TMonthRow{z, z, z, 100, z, 100}));
    ExpectSound({{"cCust_ledger", 7, 2024, 3, z, 100}, {"cCash_ledger", 0, 2024, 3, 100, z}});
}

TALLYRA_DB_ENGINES(CustodyConcurrency);

}  // namespace
