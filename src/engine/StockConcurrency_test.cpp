// Sessions racing for the same stock, each on its own connection, released together by a
// barrier, many rounds; after every round the tables must agree with the documents.
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <thread>

#include "engine/Stock.h"
#include "engine/StockConcurrencySupport.h"
#include "engine/StockTestSupport.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Rounds of one test share a database, so each looping test puts the round number into its item
// names: a round starts from no stock, and its expected figures owe nothing to the rounds before.
constexpr int kRounds = 12;

class StockConcurrency : public TwoSessionsTest {};

TEST_P(StockConcurrency, TwoSessionsTakeTheLastUnit) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "L" + std::to_string(round);
        AddItem(Conn(), item);
        // SaveLine commits its own unit, so the received stock is already visible to s2's
        // connection when the race starts.
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 1));
        // Both numbers are drawn before the race because NextTrans is a plain increment on the
        // fixture, with no lock for two threads calling it at once.
        const int t1 = NextTrans(), t2 = NextTrans();
        auto [a, b] = Race([&] { return s1->SaveLine(7, t1, item, 1); }, [&] { return s2->SaveLine(7, t2, item, 1); });
        // Unequal results mean exactly one sale went through: two successes would sell the single
        // unit twice, two refusals would leave it unsold.
        EXPECT_NE(a, b) << "round " << round;
        const Session& loser = a ? *s2 : *s1;
        // Only the tag at the front of the message is compared; the wording after it may differ.
        EXPECT_EQ(loser.stock->ErrorMsg.substr(0, kOutFromStockTag.size()), kOutFromStockTag);
        EXPECT_EQ(Row(item).out, Currency(1));
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

TEST_P(StockConcurrency, ReservationRacesASale) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "R" + std::to_string(round);
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 5));
        const int t1 = NextTrans(), t2 = NextTrans();
        // Five are in stock and each side wants three, so six cannot be met and one side must be
        // refused.
        auto [booked, sold] =
            Race([&] { return s1->SaveLine(9, t1, item, 3); }, [&] { return s2->SaveLine(7, t2, item, 3); });
        EXPECT_NE(booked, sold) << "round " << round;
        EXPECT_EQ(Row(item).book, booked ? Currency(3) : Currency(0));
        // A booking counts in out as well as in book, so out is 3 whoever wins, while book is 3
        // only if the reservation won.
        EXPECT_EQ(Row(item).out, Currency(3));
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

// Months M and M+3 exist; one session posts into M, the other opens M+1.
TEST_P(StockConcurrency, PostingsIntoAMonthAndANewLaterMonth) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "M" + std::to_string(round);
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 10, 20190315));
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 4, 20190615));
        const int t1 = NextTrans(), t2 = NextTrans();
        auto [a, b] = Race([&] { return s1->SaveLine(1, t1, item, 2, 20190320); },
                           [&] { return s2->SaveLine(1, t2, item, 3, 20190420); });
        // Receipts cannot run short, so here neither session may be refused.
        EXPECT_TRUE(a && b);
        // April opens with March's 10 + 2 = 12 in either order; a month opened from a stale March
        // would start at 10.
        EXPECT_EQ(ReadLedger(Conn(), 1, item, 2019, 4).start, Currency(12));
        // June must carry both racing receipts: 10 + 2 + 3 + 4 = 19.
        EXPECT_EQ(ReadLedger(Conn(), 1, item, 2019, 6).end, Currency(19));
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

TEST_P(StockConcurrency, KitSaleRacesASaleOfItsPart) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round),
                          kit = "K" + std::to_string(round);
        AddItem(Conn(), a);
        AddItem(Conn(), b);
        AddItem(Conn(), kit, true);
        AddPart(Conn(), kit, a, 2);
        AddPart(Conn(), kit, b, 1);
        // The stock is exactly one kit, two of a and one of b, so selling a single a leaves too
        // few for the kit and the two sales exclude each other.
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), a, 2));
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), b, 1));
        const int t1 = NextTrans(), t2 = NextTrans();
        auto [kitSold, partSold] =
            Race([&] { return s1->SaveLine(7, t1, kit, 1); }, [&] { return s2->SaveLine(7, t2, a, 1); });
        EXPECT_NE(kitSold, partSold) << "round " << round;
        // Only the kit sale moves b, so a refused kit must leave its out at 0, with no part taken
        // on its own.
        EXPECT_EQ(Row(b).out, kitSold ? Currency(1) : Currency(0));
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

// A session the database gives up (a deadlock broken, a busy wait run out) gets the
// clean refusal, and its work is undone.
TEST_P(StockConcurrency, ConflictGivesTheTryAgainRefusal) {
    AddItem(Conn(), "A");
    AddItem(Conn(), "B");
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "A", 5));
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "B", 5));
    const std::string tryAgain = std::string(kOutFromStockTag) + "\r\n" + db::ConcurrencyConflictText(false);
    if (!IsPostgres()) {
        // The file database has one writer: a session that waits too long is refused.
        db::ConnectParams impatient = ConnectParams();
        // The short wait makes s3 give up after 50 ms while the holder's unit stays open on the
        // same thread, which could never release it during s3's call.
        impatient.busyTimeoutMs = 50;
        Session s3(impatient);
        db::TransactionGuard holder(s1->conn.Db());
        EXPECT_FALSE(s3.stock->DoOuTfrxomStock("1", "A", kBatch, kExp, 1, 1, 1));
        EXPECT_EQ(s3.stock->ErrorMsg, tryAgain);
        holder.Rollback();
        EXPECT_EQ(Row("A").out, Currency(0));
        return;
    }
    // Each session takes one item, then the other's: the server breaks the deadlock.
    std::barrier sync(2);
    // Takes both items in one unit, in the order given; called with opposite orders, the two
    // sessions each end up wanting the row the other holds.
    const auto crossed = [&](Session& s, const char* first, const char* second) {
        db::TransactionGuard unit(s.conn.Db());
        const bool one = s.stock->DoOuTfrxomStock("1", first, kBatch, kExp, 1, 1, 1);
        // Neither session asks for its second item until both have tried their first, so the
        // deadlock does not depend on timing. The barrier is reached even when the first take
        // fails, since returning early would leave the other session waiting forever.
        sync.arrive_and_wait();
        const bool two = s.stock->DoOuTfrxomStock("1", second, kBatch, kExp, 1, 1, 1);
        // The loser leaves without Commit, so its first take is undone along with the rest of its
        // unit.
        if (one && two) unit.Commit();
        return one && two;
    };
    auto [a, b] = Race([&] { return crossed(*s1, "A", "B"); }, [&] { return crossed(*s2, "B", "A"); });
    EXPECT_NE(a, b);
    const Session& loser = a ? *s2 : *s1;
    EXPECT_EQ(loser.stock->ErrorMsg, tryAgain);
    // One each is the winner's pair alone. If s1 wins and s2's earlier take of B had survived, B
    // would show 2.
    EXPECT_EQ(Row("A").out, Currency(1));
    EXPECT_EQ(Row("B").out, Currency(1));
}

TALLYRA_DB_ENGINES(StockConcurrency);

}  // namespace
