// A cart booked as one web booking: allocation over batches, totals, shortfalls.
#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/WebCart.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class WebBooking : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        setup.SalesTax = 15;
        stock->SetupData = &setup;
        AddItem(Conn(), "A");
        AddItem(Conn(), "B");
    }
    // Receives into a batch of store 1 as a receiving voucher does.
    void Receive(const std::string& item, int batch, Currency qty) {
        const int trans = ++trans_;
        AddLine(Conn(), 1, 1, trans, 1, item, today, qty, 0);
        Conn().Execute("UPDATE Trans_b SET Batch_id = ? WHERE Trans_type = 1 AND Trans_id = ?",
                       {Variant(batch), Variant(trans)});
        ASSERT_TRUE(stock->DoAddToStock("1", item, batch, kExp, 1, 1, qty, 0));
        stock->DoUpdateItemLedger("1", item, int16_t(today / 10000), int16_t(today % 10000 / 100), qty, 0);
    }
    static TCart Line(const std::string& item, Currency qty, Currency factor, Currency price, Currency tax) {
        TCart c;
        c.Store_id = 1;
        c.Item_id = item;
        c.Qty = qty;
        c.Unit_qty = factor;
        c.MainUnit_id = 1;
        c.Price = price;
        c.TaxAmount = tax;
        return c;
    }
    TAppSetupDataRec setup;
    int32_t today = DateToInt(Now());
    int trans_ = 0;
};

TEST_P(WebBooking, AllocationOverBatches) {
    Receive("A", 1, 3);
    Receive("A", 2, 4);
    Receive("B", 1, 30);
    TCartList cart;
    cart.Cart = {Line("A", 5, 1, 10, 1), Line("C", 1, 1, 99, 9), Line("B", 2, 12, 120, 12)};
    Currency items, tax, net;
    std::vector<TTStock::TBookingShortfall> shortfalls;
    const int32_t n = stock->InserWebCustBook(cart, 42, items, tax, net, &shortfalls);
    ASSERT_EQ(n, 1);
    const db::RecordSet lines = Conn().Query(
        "SELECT Item_id, Batch_id, Qty, Qty_out, Unit_qty, Price FROM Trans_b WHERE Trans_type = 9 ORDER BY Row_id");
    ASSERT_EQ(lines.RowCount(), 3u);
    struct Expected {
        const char* item;
        int batch;
        Currency qty, price;
    } expected[] = {{"A", 1, 3, 10}, {"A", 2, 2, 10}, {"B", 1, 24, 10}};
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(lines.Value(r, 0).AsString(), expected[r].item) << r;
        EXPECT_EQ(lines.Value(r, 1).AsInt(), expected[r].batch) << r;
        EXPECT_EQ(lines.Value(r, 2).AsCurrency(), expected[r].qty) << r;
        EXPECT_EQ(lines.Value(r, 3).AsCurrency(), expected[r].qty) << r;
        EXPECT_EQ(lines.Value(r, 5).AsCurrency(), expected[r].price) << r;
    }
    // 5 of A and 2 boxes of B booked; only 24 of B's 30 base units: B's 6 left over are
    // not a shortfall, C (no stock) is.
    EXPECT_EQ(items, Currency(5 * 10 + 2 * 120));
    EXPECT_EQ(tax, Currency(5 * 1 + 2 * 12));
    EXPECT_EQ(net, items + tax);
    ASSERT_EQ(shortfalls.size(), 1u);
    EXPECT_EQ(shortfalls[0].item, "C");
    EXPECT_EQ(cart.Cart[0].Cust_ID, 42);
    EXPECT_EQ(Conn().Scalar("SELECT Net_cost FROM Trans_a WHERE Trans_type = 9").AsCurrency(), net);
    EXPECT_EQ(Conn().Scalar("SELECT NextSate_ID FROM Trans_A_Action_Log").AsInt(), 3);
    EXPECT_TRUE(StockAudited(Conn()));
}

// Not enough stock: the booking holds what there is, billed for that only.
TEST_P(WebBooking, ShortfallReturnedAndNotBilled) {
    Receive("A", 1, 3);
    TCartList cart;
    cart.Cart = {Line("A", 5, 1, 10, 0)};
    Currency items, tax, net;
    std::vector<TTStock::TBookingShortfall> shortfalls;
    ASSERT_GT(stock->InserWebCustBook(cart, 42, items, tax, net, &shortfalls), 0);
    EXPECT_EQ(items, Currency(30));
    ASSERT_EQ(shortfalls.size(), 1u);
    EXPECT_EQ(shortfalls[0].wanted, Currency(5));
    EXPECT_EQ(shortfalls[0].booked, Currency(3));
    EXPECT_EQ(Row("A", 1).book, Currency(0));  // batch 7 row untouched
    // An empty cart books nothing.
    TCartList empty;
    EXPECT_EQ(stock->InserWebCustBook(empty, 42, items, tax, net), 0);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 9").AsInt(), 1);
    EXPECT_TRUE(StockAudited(Conn()));
    // Deleting the booking releases it.
    ASSERT_TRUE(stock->DelTransaction(1, 9, 1)) << stock->ErrorMsg;
    EXPECT_TRUE(StockAudited(Conn()));
}

TALLYRA_DB_ENGINES(WebBooking);

}  // namespace
