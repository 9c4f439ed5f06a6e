#include "platform/db/ConnectionPool.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/db/Transaction.h"
#include "testing/DbFixture.h"

namespace tallyra::db {
namespace {

class ConnectionPoolTest : public tallyra::testing::DbTest {};

TEST_P(ConnectionPoolTest, LentConnectionsComeBackAndAreLentAgain) {
    ConnectionPool pool(ConnectionPool::Limits{.maxOpen = 2, .wait = std::chrono::milliseconds(200)});
    const db::ConnectParams& params = ConnectParams();
    std::unique_ptr<Connection> a = pool.Acquire(params);
    std::unique_ptr<Connection> b = pool.Acquire(params);
    Connection* first = a.get();
    EXPECT_EQ(pool.GetStats().open, 2u);
    EXPECT_EQ(pool.GetStats().lent, 2u);
    // Both are lent: the third waits, and without a connection coming back it is refused.
    EXPECT_THROW(pool.Acquire(params), DbError);
    // One given back within the wait goes to the one waiting.
    std::unique_ptr<Connection> c;
    std::thread waiting([&] { c = pool.Acquire(params); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pool.Release(params, std::move(a));
    waiting.join();
    EXPECT_EQ(c.get(), first);
    EXPECT_EQ(c->Scalar("Select 1 + 1").AsInt(), 2);
    EXPECT_EQ(pool.GetStats().opened, 2u) << "no more were opened";

    // A connection handed back inside a unit of work is not lent again.
    c->BeginUnit(TxMode::Read);
    pool.Release(params, std::move(c));
    EXPECT_EQ(pool.GetStats().open, 1u);
    // One kept for good leaves the pool, which may open another.
    pool.Detach(params);
    EXPECT_EQ(pool.GetStats().open, 0u);
    std::unique_ptr<Connection> d = pool.Acquire(params);
    std::unique_ptr<Connection> e = pool.Acquire(params);
    EXPECT_EQ(pool.GetStats().peakOpen, 2u);
    b.reset();  // the detached one, closed by its owner
    pool.Release(params, std::move(d));
    pool.Release(params, std::move(e));
    pool.CloseIdle();
    EXPECT_EQ(pool.GetStats().open, 0u);
}

TEST_P(ConnectionPoolTest, ADatabaseThatCannotBeOpenedGivesItsPlaceBack) {
    ConnectionPool pool(ConnectionPool::Limits{.maxOpen = 1, .wait = std::chrono::milliseconds(100)});
    db::ConnectParams bad = ConnectParams();
    if (bad.engine == EngineType::Sqlite) {
        bad.path = "/nonexistent-folder/x.db";
        bad.mustExist = true;
    } else {
        bad.SetKeyword("dbname", "tallyra_no_such_database");
    }
    for (int i = 0; i < 2; ++i) {
        try {
            pool.Acquire(bad);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            // The second try is not left waiting for the first one's place.
            EXPECT_EQ(std::string(e.what()).find("busy"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(pool.GetStats().open, 0u);
}

TALLYRA_DB_ENGINES(ConnectionPoolTest);

}  // namespace
}  // namespace tallyra::db
