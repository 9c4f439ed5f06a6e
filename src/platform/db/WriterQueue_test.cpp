/*
 * Checks that writers take turns in the order they arrive, first on a bare WriterQueue and then
 * through two connections to one file. The first test keeps the turn while threads line up behind
 * it, then compares the order in which they got through. The second expects a unit to fail as a
 * conflict while the other connection's is open, and to begin once that one has committed.
 */
#include "platform/db/sqlite/WriterQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/db/Conflict.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "testing/TempDir.h"

using namespace tallyra::db;
using namespace std::chrono_literals;

namespace {

TEST(WriterQueue, WritersGoInArrivalOrderAndImpatientOnesLeaveTheLine) {
    WriterQueue queue;
    ASSERT_TRUE(queue.Enter(10ms));
    EXPECT_FALSE(queue.Enter(20ms));  // gave up: its place is skipped
    std::vector<int> order;
    std::vector<std::thread> writers;
    // The two Enter calls above count as arrivals, so the loop waits for 3, 4 and 5 before it
    // starts the next thread.
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&, w] {
            ASSERT_TRUE(queue.Enter(10s));
            // Needs no mutex: a thread writes here only while it holds the turn.
            order.push_back(w);
            queue.Leave();
        });
        // Each arrives after the one before it is in line.
        while (queue.Arrived() < uint64_t(3 + w)) std::this_thread::yield();
    }
    queue.Leave();
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(WriterQueue, ConnectionsToOneFileShareTheLine) {
    tallyra::testing::TempDir dir;
    ConnectParams params = ConnectParams::Sqlite((dir.path() / "q.db").string());
    // Keeps the wait of the refused writer short.
    params.busyTimeoutMs = 50;
    auto first = Connection::Open(params);
    auto second = Connection::Open(params);
    first->ExecuteDirect("CREATE TABLE t (n INTEGER)");
    {
        TransactionGuard holder(*first);
        try {
            TransactionGuard late(*second);
            FAIL() << "a second writer began while the first held its turn";
        } catch (const DbError& e) {
            EXPECT_TRUE(IsConcurrencyConflict(e)) << e.what();
        }
        holder.Commit();
    }
    TransactionGuard next(*second);  // the turn was handed on
    second->Execute("INSERT INTO t (n) VALUES (1)");
    next.Commit();
    EXPECT_EQ(first->Scalar("SELECT COUNT(*) FROM t").AsInt(), 1);
}

}  // namespace
