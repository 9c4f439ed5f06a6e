// Sessions racing over whole documents: deleting, adapting, booking from the web and
// rebuilding while others post; after every round the tables agree with the documents.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "common/SessionSql.h"
#include "common/WebCart.h"
#include "engine/Stock.h"
#include "engine/StockConcurrencySupport.h"
#include "engine/StockTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

constexpr int kRounds = 8;

class DocumentConcurrency : public TwoSessionsTest {
protected:
    void SetUp() override {
        TwoSessionsTest::SetUp();
        if (!IsSkipped()) AddCustomer(Conn(), 5);  // the web orders' customer
    }
};

// A cart of one line: pieces of the item at 10 from store 1.
TCartList OneLineCart(const std::string& item, Currency qty) {
    TCart line;
    line.Store_id = 1;
    line.Item_id = item;
    line.Qty = qty;
    line.Unit_qty = 1;
    line.MainUnit_id = 1;
    line.Price = 10;
    return TCartList{{line}};
}

TEST_P(DocumentConcurrency, SameDocumentDeletedTwice) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "D" + std::to_string(round);
        AddItem(Conn(), item);
        const int t = NextTrans();
        ASSERT_TRUE(s1->SaveLine(1, t, item, 5));
        auto [a, b] = Race([&] { return s1->stock->DelTransaction(1, 1, t); },
                           [&] { return s2->stock->DelTransaction(1, 1, t); });
        EXPECT_NE(a, b) << "round " << round;
        EXPECT_EQ(Row(item).in, Currency(0)) << "round " << round;
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

TEST_P(DocumentConcurrency, TwoAdaptationsOfOneStocktaking) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "S" + std::to_string(round);
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 10));
        Conn().Execute("INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted) VALUES (1, ?, 20190310, 0)",
                       {Variant(round + 1)});
        // Ten on the sheet, six counted: four short.
        Conn().Execute(
            "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Batch_id, Exp_date, Qty, Qty_Stock, "
            "Difference) VALUES (1, ?, ?, 1, 1, ?, ?, 6, 10, 4)",
            {Variant(round + 1), Variant(item), Variant(kBatch), Variant(kExp)});
        auto [a, b] = Race([&] { return s1->stock->AdaptStocktaking(1, round + 1, 1, 20190310) > 0; },
                           [&] { return s2->stock->AdaptStocktaking(1, round + 1, 1, 20190310) > 0; });
        EXPECT_NE(a, b) << "round " << round;
        EXPECT_EQ(Row(item).out, Currency(4));
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 3").AsInt(), kRounds);
}

TEST_P(DocumentConcurrency, WebBookingRacesASale) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "W" + std::to_string(round);
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 3));
        TCartList cart = OneLineCart(item, 3);
        const int sale = NextTrans();
        Currency items, tax, net;
        auto [booked, sold] = Race(
            [&] {
                s1->stock->InserWebCustBook(cart, 5, items, tax, net);
                return items == Currency(30);
            },
            [&] { return s2->SaveLine(7, sale, item, 3); });
        EXPECT_NE(booked, sold) << "round " << round;
        EXPECT_EQ(Row(item).out, Currency(3));
        EXPECT_EQ(Row(item).book, booked ? Currency(3) : Currency(0));
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
}

// A checkout takes its booking number only once its stock is reserved: one kept waiting on
// an item's row holds no number, so another customer's checkout goes through meanwhile
// (SQLite's write units take turns on the whole file, so there only the numbers are
// checked). Both land, under consecutive numbers, none lost.
TEST_P(DocumentConcurrency, ACheckoutWaitingForItsStockKeepsNoOtherCheckoutWaiting) {
    for (const char* item : {"K1", "K2"}) {
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 10));
    }
    auto checkout = [&](Session& s, const char* item) {
        TCartList c = OneLineCart(item, 2);
        Currency items, tax, net;
        try {
            return s.stock->InserWebCustBook(c, 5, items, tax, net);
        } catch (...) {
            return -1;  // refused: the test's expectations name it
        }
    };
    int32_t held = 0, free = 0;
    if (IsPostgres()) {
        auto holder = OpenAnother();
        db::TransactionGuard hold(*holder);
        holder->Execute("UPDATE Items_stock SET Qty_out = Qty_out WHERE Item_id = 'K1'");
        std::thread waiting([&] { held = checkout(*s1, "K1"); });
        auto other = std::async(std::launch::async, [&] { return checkout(*s2, "K2"); });
        const bool passed = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        hold.Rollback();
        waiting.join();
        EXPECT_TRUE(passed) << "the second checkout waited for the first one's number";
        free = other.get();
    } else {
        const auto [a, b] =
            Race([&] { return (held = checkout(*s1, "K1")) > 0; }, [&] { return (free = checkout(*s2, "K2")) > 0; });
        EXPECT_TRUE(a && b);
    }
    EXPECT_EQ(std::set<int32_t>({held, free}), std::set<int32_t>({1, 2}));
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 9 AND Qty_out = 2").AsInt(), 2);
    EXPECT_EQ(Row("K1").book, Currency(2));
    EXPECT_EQ(Row("K2").book, Currency(2));
    EXPECT_TRUE(Audited(Conn()));
}

// A checkout that read the stock before a sale took most of it finds less when it comes
// to reserve, and books what the sale left, as a checkout after the sale would: two of
// the three units asked for, one short, nothing negative.
TEST_P(DocumentConcurrency, ACheckoutBooksWhatASaleLeftWhileItWaited) {
    if (!IsPostgres()) GTEST_SKIP() << "SQLite's write units take turns on the whole file";
    AddItem(Conn(), "E");
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "E", 5));
    const int sale = NextTrans();
    db::TransactionGuard selling(s2->conn.Db());
    ASSERT_TRUE(s2->SaveLine(7, sale, "E", 3));
    int32_t booked = -1;
    Currency items, tax, net;
    std::vector<TTStock::TBookingShortfall> shortfalls;
    std::thread checkout([&] {
        TCartList cart = OneLineCart("E", 3);
        EXPECT_NO_THROW(booked = s1->stock->InserWebCustBook(cart, 5, items, tax, net, &shortfalls));
    });
    UntilSomeoneWaits();
    selling.Commit();
    checkout.join();
    EXPECT_EQ(booked, 1);
    EXPECT_EQ(items, Currency(20));
    ASSERT_EQ(shortfalls.size(), 1u);
    EXPECT_EQ(shortfalls[0].booked, Currency(2));
    EXPECT_EQ(Row("E").out, Currency(5));
    EXPECT_EQ(Row("E").book, Currency(2));
    EXPECT_TRUE(Audited(Conn()));
}

// Two carts of the same two items in opposite order, checked out at once: each reserves
// its rows and posts its ledger months in one order, so neither waits for the other
// crosswise, and both go through.
TEST_P(DocumentConcurrency, CartsOfTheSameItemsInOppositeOrderBothGoThrough) {
    for (const char* item : {"P", "Q"}) {
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 1000));
    }
    auto checkout = [](Session& s, const char* first, const char* second) {
        TCartList cart = OneLineCart(first, 2);
        cart.Cart.push_back(OneLineCart(second, 2).Cart.front());
        Currency items, tax, net;
        try {
            return s.stock->InserWebCustBook(cart, 5, items, tax, net) > 0;
        } catch (...) {
            return false;  // refused
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        const auto [a, b] = Race([&] { return checkout(*s1, "P", "Q"); }, [&] { return checkout(*s2, "Q", "P"); });
        EXPECT_TRUE(a && b) << "round " << round;
        ASSERT_TRUE(Audited(Conn())) << "round " << round;
    }
    EXPECT_EQ(Row("P").book, Currency(4 * kRounds));
    EXPECT_EQ(Row("Q").book, Currency(4 * kRounds));
}

// The numbering lock is the lock of one kind of document: a sales invoice being numbered
// does not wait for a booking's open unit, another booking does, however its criteria are
// written.
TEST_P(DocumentConcurrency, NumberingWaitsOnlyForTheSameKind) {
    if (!IsPostgres()) GTEST_SKIP() << "SQLite's write units take turns on the whole file";
    db::TransactionGuard booking(s1->conn.Db());
    EXPECT_EQ(GetNextTransIdOn(s1->conn, 9, "Trans_a"), 1);
    auto numbered = [&](const char* criteria) {
        return std::async(std::launch::async, [&, criteria] {
            db::TransactionGuard unit(s2->conn.Db());
            return s2->conn.GetNextID("Trans_a", "Trans_ID", criteria).AsInt();
        });
    };
    auto sale = numbered("Trans_type = 7");
    EXPECT_EQ(sale.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(sale.get(), 1);
    auto secondBooking = numbered("Trans_type = 9");
    EXPECT_EQ(secondBooking.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    booking.Rollback();
    EXPECT_EQ(secondBooking.get(), 1);
}

TEST_P(DocumentConcurrency, RebuildWhilePostingsRun) {
    AddItem(Conn(), "R");
    ASSERT_TRUE(s1->SaveLine(1, NextTrans(), "R", 1000));
    std::vector<int> trans;
    for (int i = 0; i < 20; ++i) trans.push_back(NextTrans());
    auto [rebuilt, posted] = Race(
        [&] {
            bool all = true;
            for (int i = 0; i < 5; ++i) all = s1->stock->RecalcItemsStock(false) && all;
            return all;
        },
        [&] {
            bool all = true;
            for (size_t i = 0; i < trans.size(); ++i)
                all = s2->SaveLine(i % 2 ? 7 : 1, trans[i], "R", 3, 20190310 + int(i % 3) * 100) && all;
            return all;
        });
    EXPECT_TRUE(rebuilt) << s1->stock->ErrorMsg;
    EXPECT_TRUE(posted) << s2->stock->ErrorMsg;
    EXPECT_TRUE(Audited(Conn()));
    ASSERT_TRUE(stock->RecalcItemsStock(false));
    EXPECT_EQ(stock->RebuildReport.rowsWritten, 0);
}

TALLYRA_DB_ENGINES(DocumentConcurrency);

}  // namespace
