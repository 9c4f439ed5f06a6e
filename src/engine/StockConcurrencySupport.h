#pragma once
// Sessions racing for the same stock, each on its own connection, released together by a
// barrier: one session's connection and engine, and the race of two actions.
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "platform/db/Transaction.h"
#include "testing/Race.h"

namespace tallyra::testing {

// One browser session: its connection and its engine. A document line is saved as a
// screen saves it: the line, its stock posting and its ledger month in one unit.
struct Session {
    Tx11AdoConnection conn;
    std::unique_ptr<TTStock> stock;

    explicit Session(const db::ConnectParams& params) {
        conn.SetConnectParams(params);
        conn.Open();
        stock = TTStock::CreateUser(conn);
    }
    // Type 1 receives, 7 sells, 9 books.
    bool SaveLine(int type, int trans, const std::string& item, Currency qty, int date = 20190310) {
        db::TransactionGuard unit(conn.Db());
        const bool in = type == 1;
        AddLine(conn.Db(), 1, type, trans, 1, item, date, in ? qty : Currency(), in ? Currency() : qty);
        bool ok = type == 1   ? stock->DoAddToStock("1", item, kBatch, kExp, 1, 1, qty, 0)
                  : type == 9 ? stock->DoReserveStock("1", item, kBatch, kExp, 1, 1, qty)
                              : stock->DoOuTfrxomStock("1", item, kBatch, kExp, 1, 1, qty);
        if (!ok) return false;
        stock->DoUpdateItemLedger("1", item, int16_t(date / 10000), int16_t(date % 10000 / 100), in ? qty : Currency(),
                                  in ? Currency() : qty);
        unit.Commit();
        return true;
    }
};

// The stock fixture with two more sessions on the same database, and document numbers.
class TwoSessionsTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        s1 = std::make_unique<Session>(ConnectParams());
        s2 = std::make_unique<Session>(ConnectParams());
    }
    void TearDown() override {
        s1.reset();
        s2.reset();
        StockTest::TearDown();
    }
    int NextTrans() { return ++trans_; }
    // Until another session waits for a lock one holds (the file database queues writing
    // units in its own process, where nothing shows).
    void UntilSomeoneWaits() {
        if (!IsPostgres()) return;
        for (int tries = 0; tries < 2000; ++tries) {
            if (Conn().Scalar("SELECT COUNT(*) FROM pg_locks WHERE NOT granted").AsInt() > 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the other session never waited";
    }

    std::unique_ptr<Session> s1, s2;
    int trans_ = 0;
};

}  // namespace tallyra::testing
