// The stock rebuild through the replay: nothing to write after ordinary postings, drift
// repaired, and the edge cases of bookings, transfers, kits at the point of sale, orphan
// lines and unit factors.
#include <gtest/gtest.h>

#include "engine/Stock.h"
#include "engine/StockTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

constexpr int kDate = 20190310;

class StockRebuild : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        for (const char* item : {"A", "B", "P"}) AddItem(Conn(), item);
        AddItem(Conn(), "K", true);
        AddPart(Conn(), "K", "P", 2);
    }
    void Save(int type, int trans, const std::string& item, Currency qty, int store = 1, int tstore = 0,
              int date = kDate) {
        SaveDocLine(type, trans, 1, item, qty, store, tstore, date);
    }
    void SavePosSale(int trans, const std::string& item, Currency qty) {
        Conn().Execute(
            "INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date) VALUES "
            "(1, 1, 7, ?, ?)",
            {Variant(trans), Variant(kDate)});
        Conn().Execute(
            "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, "
            "Batch_id, Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out) VALUES "
            "(1, 7, ?, 1, 1, ?, ?, ?, ?, 1, 1, ?, 0, ?)",
            {Variant(trans), Variant(item), Variant(kBatch), Variant(kDate), Variant(kExp), Variant(qty),
             Variant(qty)});
        ASSERT_TRUE(stock->DoOuTfrxomStock("1", item, kBatch, kExp, 1, 1, qty));
        stock->DoUpdateItemLedger("1", item, 2019, 3, 0, qty);
    }
    void Mix() {
        Save(1, 1, "A", 10);
        Save(7, 2, "A", 4);
        Save(9, 3, "A", 3);  // an open booking keeps its reservation
        Save(4, 4, "A", 2, 1, 2);
        Save(1, 5, "K", 5, 1, 0, 20190205);  // a kit received: its parts receive
        SavePosSale(1, "K", 2);              // a kit sold at the point of sale takes its parts
        Save(1, 6, "B", 7, 1, 0, 20190405);
        Save(7, 7, "B", 1, 1, 0, 20190405);
        ASSERT_TRUE(stock->DelTransaction(1, 7, 7)) << stock->ErrorMsg;
    }
};

TEST_P(StockRebuild, AfterPostingsWritesNoRow) {
    Mix();
    ASSERT_TRUE(Audited(Conn()));
    EXPECT_EQ(stock->GetItemsStockProblem(), "");
    ASSERT_TRUE(stock->RecalcItemsStock(false)) << stock->ErrorMsg;
    EXPECT_EQ(stock->RebuildReport.rowsWritten, 0);
    EXPECT_TRUE(stock->RebuildReport.negativeStock.empty());
    EXPECT_EQ(Row("A").book, Currency(3));
    EXPECT_EQ(Row("P").out, Currency(4));
    ASSERT_TRUE(stock->RecalcItemsStock(true));  // an empty problem list: nothing to do
    EXPECT_EQ(stock->RebuildReport.rowsWritten, 0);
}

TEST_P(StockRebuild, DriftRepaired) {
    Mix();
    Conn().Execute("UPDATE Items_stock SET Qty_out = Qty_out + 1 WHERE Item_id = 'A' AND Store_id = 1");
    Conn().Execute("UPDATE Items_ledger SET Qty_in = 99 WHERE Item_id = 'B'");
    Conn().Execute("DELETE FROM Items_stock WHERE Item_id = 'A' AND Store_id = 2");
    Conn().Execute("UPDATE Items_stock SET Qty_in = 1 WHERE Item_id = 'P'");
    EXPECT_EQ(stock->GetItemsStockProblem(), " 'A' , 'B' , 'P' ");
    ASSERT_TRUE(stock->RecalcItemsStock(true)) << stock->ErrorMsg;
    EXPECT_TRUE(Audited(Conn()));
    EXPECT_EQ(Row("A").out, Currency(4 + 3 + 2));
    EXPECT_EQ(Row("A", 2).in, Currency(2));
    EXPECT_EQ(ReadLedger(Conn(), 2, "A", 2019, 3).in, Currency(2));
}

// Lines without a header go; a line of another type with its header stays.
TEST_P(StockRebuild, OrphansAndUnitFactors) {
    Save(1, 1, "A", 10);
    AddLine(Conn(), 1, 2, 1, 1, "A", kDate, 0, 3);
    Conn().Execute("DELETE FROM Trans_a WHERE Trans_type = 2");
    // A box of 12 recorded at 6 before its factor changed: 2 boxes were 12, are now 24.
    Conn().Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('B', 2, 12, 0, 0)");
    AddLine(Conn(), 1, 1, 9, 1, "B", kDate, 12, 0);
    Conn().Execute("UPDATE Trans_b SET Unit_id = 2, Unit_qty = 6, Qty = 2 WHERE Trans_id = 9");
    AddLine(Conn(), 1, 1, 9, 2, "B", kDate, 5, 0);
    Conn().Execute("UPDATE Trans_b SET Unit_id = 2, Unit_qty = 0 WHERE Trans_id = 9 AND Row_id = 2");
    ASSERT_TRUE(stock->RecalcItemsStock(false)) << stock->ErrorMsg;
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 2").AsInt(), 0);
    EXPECT_EQ(Row("A").in, Currency(10));
    EXPECT_EQ(Row("B").in, Currency(24 + 5));
    ASSERT_EQ(stock->RebuildReport.zeroFactorLines.size(), 1u);
    EXPECT_TRUE(StockAudited(Conn()));
    // The line left at factor 0 still moves 5 pieces as 5 boxes of 12: the business-rule
    // audit names it beside the rebuild's report.
    const std::vector<TBusinessRuleBreach> breaches = AuditBusinessRules(Conn());
    ASSERT_EQ(breaches.size(), 1u) << DescribeBreaches(breaches);
    EXPECT_EQ(breaches[0].rule, "line-base-quantity-by-unit-factor");
    EXPECT_NE(breaches[0].detail.find("trans_id 9, row_id 2"), std::string::npos) << breaches[0].detail;
}

// An adjustment is typed in base units, its unit only labelling the line: the rebuild leaves
// its quantity as it moved, whatever the factor of the unit it names.
TEST_P(StockRebuild, AdjustmentLinesKeepTheirQuantities) {
    Save(1, 1, "B", 10);
    Conn().Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('B', 2, 6, 0, 0)");
    AddLine(Conn(), 1, 3, 2, 1, "B", kDate, 4, 0);
    Conn().Execute("UPDATE Trans_b SET Unit_id = 2 WHERE Trans_type = 3");
    ASSERT_TRUE(stock->DoAddToStock("1", "B", kBatch, kExp, 1, 1, 4, 0)) << stock->ErrorMsg;
    stock->DoUpdateItemLedger("1", "B", 2019, 3, 4, 0);
    ASSERT_TRUE(stock->RecalcItemsStock(false)) << stock->ErrorMsg;
    EXPECT_EQ(Row("B").in, Currency(14));
    EXPECT_EQ(ReadLedger(Conn(), 1, "B", 2019, 3).in, Currency(14));
    EXPECT_EQ(Conn().Scalar("SELECT Qty_in FROM Trans_b WHERE Trans_type = 3").AsCurrency(), Currency(4));
    EXPECT_TRUE(Audited(Conn()));
}

// Kit K (2 P each) sold, returned and moved to store 2, P received and moved, B received
// in 2 boxes of 12 and one box sent back: the rebuild finds every row as the postings left
// it, the kit holding nothing of its own.
TEST_P(StockRebuild, KitsUnitsTransfersAndReturnsRebuildAsPosted) {
    Conn().Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('B', 2, 12, 0, 0)");
    const auto inBoxes = [&](int type, int trans, Currency boxes) {
        Save(type, trans, "B", boxes * Currency(12));
        Conn().Execute("UPDATE Trans_b SET Unit_id = 2, Unit_qty = 12, Qty = ? WHERE Trans_type = ? AND Trans_id = ?",
                       {Variant(boxes), Variant(type), Variant(trans)});
    };
    inBoxes(1, 1, 2);
    inBoxes(6, 2, 1);
    Save(1, 3, "P", 10);
    Save(7, 4, "K", 1);
    Save(8, 5, "K", 1);
    Save(4, 6, "P", 4, 1, 2);
    Save(4, 7, "K", 1, 1, 2);
    ASSERT_TRUE(Audited(Conn()));
    ASSERT_TRUE(stock->RecalcItemsStock(false)) << stock->ErrorMsg;
    EXPECT_EQ(stock->RebuildReport.rowsWritten, 0);
    EXPECT_EQ(Row("B").in, Currency(24));
    EXPECT_EQ(Row("B").out, Currency(12));
    EXPECT_EQ(Row("P").in, Currency(12));
    EXPECT_EQ(Row("P").out, Currency(2 + 4 + 2));
    EXPECT_EQ(Row("P", 2).in, Currency(6));
    EXPECT_EQ(Row("K").in + Row("K", 2).in, Currency(0));
    EXPECT_EQ(stock->GetCurrentQuantity(2, "K", 0, 0), Currency(3));
    EXPECT_TRUE(Audited(Conn()));
}

// More issued than received: posted to both tables as the documents say, and reported.
TEST_P(StockRebuild, NegativeKeyReported) {
    Save(1, 1, "A", 3);
    AddLine(Conn(), 1, 7, 2, 1, "A", kDate, 0, 5);
    ASSERT_TRUE(stock->RecalcItemsStock(false));
    ASSERT_EQ(stock->RebuildReport.negativeStock.size(), 1u);
    EXPECT_EQ(stock->RebuildReport.negativeStock[0].item, "A");
    EXPECT_EQ(Row("A").out, Currency(5));
    EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 3).end, Currency(-2));
    EXPECT_TRUE(StockAudited(Conn()));
    EXPECT_TRUE(AuditMoneyLedgers(Conn()).empty());
    // The sale written past the screens takes what its day never held, and the audit says so.
    const std::vector<TBusinessRuleBreach> breaches = AuditBusinessRules(Conn());
    ASSERT_EQ(breaches.size(), 1u) << DescribeBreaches(breaches);
    EXPECT_EQ(breaches[0].rule, "stock-day-not-negative");
}

// The rebuild states the months its documents imply, a short month before a later one
// included: a repair refused for what the documents already say would leave the drift.
TEST_P(StockRebuild, AShortMonthTheDocumentsImplyIsStated) {
    Save(1, 1, "A", 3);
    Save(1, 2, "A", 10, 1, 0, 20190405);
    AddLine(Conn(), 1, 7, 3, 1, "A", kDate, 0, 5);
    ASSERT_TRUE(stock->RecalcItemsStock(false)) << stock->ErrorMsg;
    EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 3).end, Currency(-2));
    EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 4).end, Currency(8));
    EXPECT_TRUE(StockAudited(Conn()));
    EXPECT_TRUE(AuditMoneyLedgers(Conn()).empty());
    // The documents written past the screens are what is unsound, and the audit says so.
    const std::vector<TBusinessRuleBreach> breaches = AuditBusinessRules(Conn());
    ASSERT_EQ(breaches.size(), 2u) << DescribeBreaches(breaches);
    EXPECT_EQ(breaches[0].rule, "stock-month-not-negative");
    EXPECT_EQ(breaches[1].rule, "stock-day-not-negative");
}

TALLYRA_DB_ENGINES(StockRebuild);

}  // namespace
