// The stock queries and the stocktaking adaptation.
#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "engine/BusinessRuleAudit.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Starts each test with one item, "A", and no stock rows, so every balance a test expects comes
// from rows the test itself puts in.
class StockQueries : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is asked for here
        // before anything is set up through the connection.
        if (IsSkipped()) return;
        // The stock object reads its settings through this pointer at each call, so a test that
        // changes setup.UseExpireDate sees the effect on the next query.
        stock->SetupData = &setup;
        AddItem(Conn(), "A");
    }
    // Writes a stock row directly, with no document line or ledger month behind it and nothing
    // booked. The balance it adds is in less out: 10 and 3 give 7.
    void SetRow(const std::string& item, int batch, int exp, Currency in, Currency out, int store = 1) {
        Conn().Execute(
            "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
            "VALUES (?, ?, ?, ?, ?, ?, 0)",
            {Variant(store), Variant(item), Variant(batch), Variant(exp), Variant(in), Variant(out)});
    }
    TAppSetupDataRec setup;
};

TEST_P(StockQueries, ValidateItemStock) {
    SetStock(Conn(), 1, "A", 10, 6);
    // With 10 in and 6 out, 4 more out is just covered (10 >= 6 + 4) and 5 is not (10 < 11). Types
    // 9 and 10 are refused before the quantities are looked at, so 10 fails even with nothing
    // moving, while type 2 with nothing moving passes. In the last case the 1 coming in counts
    // first: 10 + 1 >= 6 + 5.
    struct Case {
        int type;
        Currency in, out;
        bool ok;
    } cases[] = {{2, 0, 4, true},   {2, 0, 5, false}, {9, 0, 1, false},
                 {10, 0, 0, false}, {2, 0, 0, true},  {1, 1, 5, true}};
    for (const Case& c : cases)
        EXPECT_EQ(stock->ValidateItemStock("A", 1, kBatch, kExp, c.type, c.in, c.out, false), c.ok)
            << c.type << " " << c.out.ToString();
    EXPECT_FALSE(stock->ValidateItemStock("A", 2, kBatch, kExp, 2, 0, 1, true));  // no row: silent
    // A kit fails on its part: A at 2 per kit has 4 available, so 3 kits are too many.
    AddItem(Conn(), "K", true);
    AddPart(Conn(), "K", "A", 2);
    EXPECT_TRUE(stock->ValidateItemStock("K", 1, kBatch, kExp, 7, 0, 2, false));
    EXPECT_FALSE(stock->ValidateItemStock("K", 1, kBatch, kExp, 7, 0, 3, false));
    // The part is checked with messages off, so the abort comes from the kit's own level, which
    // names the kit and quotes the part's balance.
    EXPECT_ANY_THROW(stock->ValidateItemStock("K", 1, kBatch, kExp, 7, 0, 3, true));
}

TEST_P(StockQueries, Balances) {
    SetRow("A", 1, 20250101, 10, 3);
    SetRow("A", 2, 20250201, 5, 1);
    // The same batch and date in store 2: its 100 must stay out of every figure asked for store 1.
    SetRow("A", 2, 20250201, 100, 0, 2);
    // 10 - 3 from the first batch and 5 - 1 from the second: 7 + 4 = 11.
    EXPECT_EQ(stock->GetCurItemQty("A", 1), Currency(11));
    // The quote must be read as plain text: no item has this code, so the answer is 0 and not an
    // SQL error.
    EXPECT_EQ(stock->GetCurItemQty("X'; --", 1), Currency(0));
    // Unfiltered: every row of the item in the store, whatever comes first.
    EXPECT_EQ(stock->GetCurrentQuantity(1, "A", 2, 20250201), Currency(11));
    // The setting alone does not narrow the balance to a batch; the item must be dated as well.
    setup.UseExpireDate = true;
    EXPECT_EQ(stock->GetCurrentQuantity(1, "A", 2, 20250201), Currency(11));  // Use_date off
    Conn().Execute("UPDATE Items SET Use_date = 1");
    // With both switches on, batch 2 and its date pick one row: 5 - 1 = 4.
    EXPECT_EQ(stock->GetCurrentQuantity(1, "A", 2, 20250201), Currency(4));
    // A batch and a date that are both 0 ask for no batch, so the whole store balance answers.
    EXPECT_EQ(stock->GetCurrentQuantity(1, "A", 0, 0), Currency(11));
    // A date of 0 adds no condition, so batch 1 alone selects the row: 10 - 3 = 7.
    EXPECT_EQ(stock->GetCurrentQuantity(1, "A", 1, 0), Currency(7));
}

TEST_P(StockQueries, ConsumedAndBonus) {
    const int32_t today = DateToInt(Now());
    // These two lines stand on either side of the window's edge: 30 days back is counted, 31 is
    // not.
    AddLine(Conn(), 1, 7, 1, 1, "A", IncIntDateDays(today, -30), 1, 6);  // 6 sold, 1 back
    AddLine(Conn(), 1, 7, 1, 2, "A", IncIntDateDays(today, -31), 0, 50);
    // Only at the point of sale: counts too.
    Conn().Execute(
        "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
        "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Cashier_id) VALUES (1, 7, 1, 1, 'A', 0, ?, 0, 1, 1, 2, 0, "
        "2, 1)",
        {Variant(today)});
    EXPECT_EQ(stock->GetLastMonthItemConsumedQty("A", 1), Currency(7));
    Conn().Execute("UPDATE Trans_b SET Bonus_Qty = 2");
    AddLine(Conn(), 1, 5, 2, 1, "A", today, 10, 0);
    Conn().Execute("UPDATE Trans_b SET Bonus_Qty = 3 WHERE Trans_type = 5");
    // The bonus has no date limit, so both type 7 lines count, 2 each. Type 5 adds its 3 and type
    // 7 takes off 4, giving -1.
    EXPECT_EQ(stock->GetLastItemBonus("A", kBatch, kExp), 3 - 4);
}

TEST_P(StockQueries, StocktakingFigures) {
    SetRow("A", 1, 1, Currency::FromRaw(75000), 2);  // 7.5 in, 2 out: 5.5 exactly, as counted
    // UseExpireDate is off, so the zeros passed as batch and date are not conditions and the row
    // at batch 1, date 1 is found. No sheet 1 exists in Stock_a, so there is no counting day to go
    // back to and the balance is returned as it stands.
    EXPECT_EQ(stock->Get_Item_Data(1, 1, "A", 0, 0), Currency::FromRaw(55000));
    Conn().Execute(
        "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Qty) VALUES "
        "(1, 1, 'A', 2, 12, 2), (1, 1, 'A', 1, 1, 3)");
    // Each line counts in base units: 12 x 2 + 1 x 3 = 27.
    EXPECT_EQ(stock->ClacItemQty(1, 1, "A", 0, 0), Currency(27));
    // Starting from -1 shows that all three results are written, the zero difference among them.
    Currency qtyStock(-1), qty(-1), diff(-1);
    stock->GetItemData(1, 1, "A", 0, 0, qtyStock, qty, diff);
    EXPECT_EQ(qtyStock, Currency::FromRaw(55000));
    // Shelf less count: 5.5 - 27 = -21.5.
    EXPECT_EQ(qty, Currency::FromRaw(-215000));
    EXPECT_EQ(diff, Currency(0));
}

// Three items with 10 each from January 2019 and an open sheet, number 5, dated 28 February, so
// that an adjustment lands in a later month than the opening stock.
class StockTaking : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        for (const char* item : {"A", "B", "C"}) {
            AddItem(Conn(), item);
            ASSERT_TRUE(Add(item, 10));
            // Stock row, ledger month and document line all get the same 10, so the Audited checks
            // start from figures that agree.
            stock->DoUpdateItemLedger("1", item, 2019, 1, 10, 0);
            // The letter's character code serves as the row number, which keeps the three lines of
            // document 1 apart.
            AddLine(Conn(), 1, 1, 1, item[0], item, 20190110, 10, 0);
        }
        Conn().Execute("INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted) VALUES (1, 5, 20190228, 0)");
    }
    // Sets the difference directly, with a fixed quantity of 1. A positive difference is taken out
    // of stock by the adjustment, a negative one is brought in.
    void Count(const char* item, Currency difference) {
        Conn().Execute(
            "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Batch_id, Exp_date, Difference, "
            "Qty, Unit_qty) VALUES (1, 5, ?, 1, ?, ?, ?, 1, 1)",
            {Variant(item), Variant(kBatch), Variant(kExp), Variant(difference)});
    }
};

// Differences 5, 0 and -2: one adjustment of two lines, posted in the counted month.
TEST_P(StockTaking, AdaptsOnce) {
    Count("A", 5);
    Count("B", 0);
    Count("C", -2);
    const int32_t n = stock->AdaptStocktaking(1, 5, 3, 20190228);
    ASSERT_GT(n, 0) << stock->ErrorMsg;
    const db::RecordSet lines = Conn().Query(
        "SELECT Row_id, Item_id, Qty_in, Qty_out, Unit_qty, Trans_date FROM Trans_b WHERE Trans_type = 3 AND "
        "Trans_id = ? ORDER BY Row_id",
        {Variant(n)});
    // B has no difference and gets no line.
    ASSERT_EQ(lines.RowCount(), 2u);
    EXPECT_EQ(lines.Value(0, 1).AsString(), "A");
    EXPECT_EQ(lines.Value(0, 3).AsCurrency(), Currency(5));
    // Rows are numbered without a gap for the skipped B, so C is row 2.
    EXPECT_EQ(lines.Value(1, 0).AsInt(), 2);
    // The difference of -2 is stored as 2 in, without its sign.
    EXPECT_EQ(lines.Value(1, 2).AsCurrency(), Currency(2));
    EXPECT_EQ(lines.Value(1, 4).AsCurrency(), Currency(1));
    // The adjustment stands in the counted month, header and lines alike.
    EXPECT_EQ(lines.Value(0, 5).AsInt(), 20190228);
    EXPECT_EQ(lines.Value(1, 5).AsInt(), 20190228);
    EXPECT_EQ(Conn().Scalar("SELECT Trans_date FROM Trans_a WHERE Trans_type = 3 AND Trans_ID = ?", {Variant(n)}).AsInt(),
              20190228);
    EXPECT_EQ(Row("A").out, Currency(5));
    EXPECT_EQ(Row("C").in, Currency(12));
    EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 2).out, Currency(5));
    // The sheet keeps the number of the adjustment made from it.
    EXPECT_EQ(Conn().Scalar("SELECT V_Serial_id FROM Stock_a").AsInt(), n);
    EXPECT_TRUE(Audited(Conn()));
    // A second call must leave the first adjustment as the only one.
    EXPECT_EQ(stock->AdaptStocktaking(1, 5, 3, 20190228), 0);
    EXPECT_EQ(Reason(), "This stocktaking is already posted.");
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 3").AsInt(), 1);
    EXPECT_EQ(stock->AdaptStocktaking(1, 6, 3, 20190228), 0);
    EXPECT_EQ(Reason(), "This stocktaking does not exist.");
}

// More to take than the stock holds: the engine's text, and nothing stored.
TEST_P(StockTaking, RefusalStoresNothing) {
    Count("C", -2);
    // One more than the 10 in stock. C's line could be posted alone, so its unchanged 10 below
    // shows that one refused line holds back the whole sheet.
    Count("A", 11);
    EXPECT_EQ(stock->AdaptStocktaking(1, 5, 3, 20190228), 0);
    EXPECT_EQ(Tag(), kOutFromStockTag);
    EXPECT_NE(Reason().find("(10)"), std::string::npos) << Reason();
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_a WHERE Trans_type = 3").AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT Posted FROM Stock_a").AsInt(), 0);
    EXPECT_EQ(Row("C").in, Currency(10));
    EXPECT_TRUE(Audited(Conn()));
}

// The adjustment and its movements stand in the counted month: deleting it later takes
// them back from that month.
TEST_P(StockTaking, AnAdaptationDeletedLaterIsTakenBackFromTheCountedMonth) {
    Count("A", 5);
    Count("C", -2);
    const int32_t n = stock->AdaptStocktaking(1, 5, 3, 20190228);
    ASSERT_GT(n, 0) << stock->ErrorMsg;
    ASSERT_TRUE(stock->DelTransaction(1, 3, n)) << stock->ErrorMsg;
    // Both directions are undone: the 5 taken from A and the 2 added to C, whose stock goes from
    // 12 back to 10.
    EXPECT_EQ(Row("A").out, Currency(0));
    EXPECT_EQ(Row("C").in, Currency(10));
    EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 2).out, Currency(0));
    EXPECT_EQ(ReadLedger(Conn(), 1, "C", 2019, 2).in, Currency(0));
    EXPECT_TRUE(Audited(Conn()));
}

// An adjustment line moved out of the counted month is named by the business-rule audit.
TEST_P(StockTaking, TheAuditNamesAnAdjustmentOutsideTheCountedMonth) {
    Count("A", 5);
    const int32_t n = stock->AdaptStocktaking(1, 5, 3, 20190228);
    ASSERT_GT(n, 0) << stock->ErrorMsg;
    const std::vector<std::string> rule{"stocktaking-adjustment-dated-as-counted"};
    // The rule finds nothing right after the adaptation, so the breach named below can only come
    // from the changed date.
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Conn(), rule)), "");
    Conn().Execute("UPDATE Trans_b SET Trans_date = 20190315 WHERE Trans_type = 3 AND Trans_id = ?", {Variant(n)});
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Conn(), rule)),
              "stocktaking-adjustment-dated-as-counted: store_id 1, sheet 5, adjustment " + std::to_string(n) +
                  ", counted 20190228, dated 20190315\n");
}

// TEST_P cases run only for the suites given parameters, so each fixture needs its own line here.
TALLYRA_DB_ENGINES(StockQueries);
TALLYRA_DB_ENGINES(StockTaking);

}  // namespace
