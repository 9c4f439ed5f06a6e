// Web orders raced by two sessions on their own connections, released together, many
// rounds on both engines, the stock audited after each: the last units go to one
// checkout, numbers are taken once, a booking's state changes once, and a checkout and
// the deletion of its customer do not both go through.
#include "webshop/DeliveryStates.h"

#include <gtest/gtest.h>

#include "common/NamedRows.h"
#include "common/WebCart.h"
#include "engine/Stock.h"
#include "engine/StockConcurrencySupport.h"
#include "engine/StockTestSupport.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

constexpr int kRounds = 8;

class WebOrderRaces : public TwoSessionsTest {
protected:
    void SetUp() override {
        TwoSessionsTest::SetUp();
        if (IsSkipped()) return;
        for (int32_t customer : {5, 6}) AddCustomer(Conn(), customer);
    }
    static TCartList Cart(const std::string& item, Currency qty) { return TCartList{{WebCartLine(item, qty, 10)}}; }
    static int32_t Book(Session& s, const std::string& item, Currency qty, int32_t customer) {
        TCartList cart = Cart(item, qty);
        Currency items, tax, net;
        return s.stock->InserWebCustBook(cart, customer, items, tax, net);
    }
    int Count(const std::string& sql, const db::Params& values = {}) { return Conn().Scalar(sql, values).AsInt(); }
    int LogRows(int32_t number) {
        return Count("SELECT COUNT(*) FROM Trans_A_Action_Log WHERE Store_id = 1 AND Trans_id = ?", {number});
    }
};

// The even rounds race on fresh connections, where each checkout is its connection's first
// and prepares its booking statements before its unit; the odd ones on used connections.
TEST_P(WebOrderRaces, TheLastUnitsGoToOneCheckout) {
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0 && round % 2 == 0) {
            s1 = std::make_unique<Session>(ConnectParams());
            s2 = std::make_unique<Session>(ConnectParams());
        }
        const std::string item = "L" + std::to_string(round);
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 3));
        const int before = Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9");
        auto [a, b] = Race([&] { return Book(*s1, item, 3, 5) > 0; }, [&] { return Book(*s2, item, 3, 6) > 0; });
        EXPECT_NE(a, b) << "round " << round;
        // The refused checkout wrote nothing: one booking, one history row.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9"), before + 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_A_Action_Log"), before + 1);
        EXPECT_EQ(Row(item).book, Currency(3));
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

TEST_P(WebOrderRaces, TwoCheckoutsTakeTwoNumbers) {
    AddItem(Conn(), "N");
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "N", 1000));
    for (int round = 0; round < kRounds; ++round) {
        int32_t n1 = 0, n2 = 0;
        Race(
            [&] {
                n1 = Book(*s1, "N", 2, 5);
                return true;
            },
            [&] {
                n2 = Book(*s2, "N", 2, 6);
                return true;
            });
        EXPECT_GT(n1, 0);
        EXPECT_GT(n2, 0);
        EXPECT_NE(n1, n2) << "round " << round;
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
    EXPECT_EQ(Row("N").book, Currency(4 * kRounds));
}

TEST_P(WebOrderRaces, ACancelRacesSendToCustomer) {
    AddItem(Conn(), "C");
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "C", 1000));
    for (int round = 0; round < kRounds; ++round) {
        const int32_t n = Book(*s1, "C", 2, 5);
        ASSERT_GT(n, 0);
        auto [cancelled, sent] = Race([&] { return CancelWebOrder(s1->conn.Db(), *s1->stock, 1, n, 5); },
                                      [&] {
                                          return SetDeliveryState(s2->conn.Db(), 1, n, kWaitingProcessing,
                                                                  kSentToCustomer, 2) == TStateChange::Changed;
                                      });
        EXPECT_NE(cancelled, sent) << "round " << round;
        EXPECT_EQ(LogRows(n), 2) << "round " << round;
        const int16_t state = int16_t(
            Count("SELECT DeliveryStatus_id FROM Trans_a WHERE Store_id = 1 AND Trans_type = 9 AND Trans_ID = ?", {n}));
        EXPECT_EQ(state, cancelled ? kCanceledByCustomer : kSentToCustomer);
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

TEST_P(WebOrderRaces, TwoStaffChangeOneState) {
    AddItem(Conn(), "S");
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "S", 1000));
    for (int round = 0; round < kRounds; ++round) {
        const int32_t n = Book(*s1, "S", 1, 5);
        auto [a, b] = Race([&] { return SetDeliveryState(s1->conn.Db(), 1, n, 3, 4, 2) == TStateChange::Changed; },
                           [&] { return SetDeliveryState(s2->conn.Db(), 1, n, 3, 5, 3) == TStateChange::Changed; });
        EXPECT_NE(a, b) << "round " << round;
        EXPECT_EQ(LogRows(n), 2) << "round " << round;
    }
    EXPECT_TRUE(Audited(Conn()));
}

// Staff delete a customer on the customers screen while she checks out: either her order
// is booked and the customer, now in use, stays, or she is gone and nothing is booked.
// The deletion is the record browser's: the table's lock, the row held, the in-use test.
TEST_P(WebOrderRaces, ACheckoutRacesItsCustomersDeletion) {
    AddItem(Conn(), "D");
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "D", 1000));
    for (int round = 0; round < kRounds; ++round) {
        const int32_t customer = 100 + round;
        AddCustomer(Conn(), customer);
        auto [booked, deleted] = Race(
            [&] {
                try {
                    return Book(*s1, "D", 1, customer) > 0;
                } catch (const SilentAbort&) {
                    return false;
                }
            },
            [&] {
                db::Connection& db = s2->conn.Db();
                db::TransactionGuard unit(db);
                db.LockForUnit("Customers");
                LockRowForDeletion(db, "Customers", "Cust_id", Variant(customer));
                if (db.Scalar("SELECT COUNT(*) FROM Trans_a WHERE Cust_id = ?", {customer}).AsInt() > 0) return false;
                db.Execute("DELETE FROM Customers WHERE Cust_id = ?", {customer});
                unit.Commit();
                return true;
            });
        EXPECT_NE(booked, deleted) << "round " << round;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE Cust_id = ?", {customer}), booked ? 1 : 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9 AND Cust_id = ?", {customer}),
                  booked ? 1 : 0);
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

TALLYRA_DB_ENGINES(WebOrderRaces);

}  // namespace
