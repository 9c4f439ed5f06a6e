// Sessions racing over whole documents: deleting, adapting, booking from the web and
// rebuilding while others post; after every round the tables agree with the documents.
#include <gtest/gtest.h>

#include "common/WebCart.h"
#include "engine/Stock.h"
#include "engine/StockConcurrencySupport.h"
#include "engine/StockTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

constexpr int kRounds = 8;

class DocumentConcurrency : public TwoSessionsTest {};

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
        ASSERT_TRUE(StockAudited(Conn())) << "round " << round;
    }
}

TEST_P(DocumentConcurrency, TwoAdaptationsOfOneStocktaking) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "S" + std::to_string(round);
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 10));
        Conn().Execute("INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted) VALUES (1, ?, 20190310, 0)",
                       {Variant(round + 1)});
        Conn().Execute(
            "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Batch_id, Exp_date, Difference) "
            "VALUES (1, ?, ?, 1, ?, ?, 4)",
            {Variant(round + 1), Variant(item), Variant(kBatch), Variant(kExp)});
        auto [a, b] = Race([&] { return s1->stock->AdaptStocktaking(1, round + 1, 1, 20190310) > 0; },
                           [&] { return s2->stock->AdaptStocktaking(1, round + 1, 1, 20190310) > 0; });
        EXPECT_NE(a, b) << "round " << round;
        EXPECT_EQ(Row(item).out, Currency(4));
        ASSERT_TRUE(StockAudited(Conn())) << "round " << round;
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 3").AsInt(), kRounds);
}

TEST_P(DocumentConcurrency, WebBookingRacesASale) {
    for (int round = 0; round < kRounds; ++round) {
        const std::string item = "W" + std::to_string(round);
        AddItem(Conn(), item);
        ASSERT_TRUE(s1->SaveLine(1, NextTrans(), item, 3));
        TCartList cart;
        TCart line;
        line.Store_id = 1;
        line.Item_id = item;
        line.Qty = 3;
        line.Unit_qty = 1;
        line.MainUnit_id = 1;
        line.Price = 10;
        cart.Cart.push_back(line);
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
        ASSERT_TRUE(StockAudited(Conn())) << "round " << round;
    }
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
    EXPECT_TRUE(StockAudited(Conn()));
    ASSERT_TRUE(stock->RecalcItemsStock(false));
    EXPECT_EQ(stock->RebuildReport.rowsWritten, 0);
}

TALLYRA_DB_ENGINES(DocumentConcurrency);

}  // namespace
