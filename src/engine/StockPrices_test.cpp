// Prices per unit and batch, and rescaling an item's lines to a new unit factor.
#include <gtest/gtest.h>

#include "engine/Stock.h"
#include "engine/RuleGate.h"
#include "engine/StockTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class StockPrices : public StockTest {
protected:
    std::pair<Currency, Currency> ItemPrices() {
        // GetItemPrices leaves both arguments alone when its query throws, so a failed read comes
        // back as 99 and cannot pass for a price of 0.
        Currency purch = 99, sales = 99;
        stock->GetItemPrices("A", 1, kBatch, kExp, purch, sales);
        return {purch, sales};
    }
};

TEST_P(StockPrices, BatchPricesFallBackToTheUnitOnlyWhenBothAreZero) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    c.Execute("UPDATE Items_units SET Cost = 6, Price = 9 WHERE Item_id = 'A'");
    Currency purch, sales;
    stock->GetUnitPrices("A", 1, purch, sales);
    EXPECT_EQ(purch, Currency(6));
    EXPECT_EQ(sales, Currency(9));
    // Unit 2 has no row in Items_units. The call must overwrite the 6 and 9 still held from unit 1
    // with 0.
    stock->GetUnitPrices("A", 2, purch, sales);
    EXPECT_EQ(purch, Currency(0));
    EXPECT_EQ(ItemPrices(), (std::pair{Currency(6), Currency(9)}));  // no batch row

    stock->UpdateItemCost("A", 1, kBatch, kExp, 8);  // a new key: the sales price is 0
    // One nonzero price is enough to keep the batch's pair, so the sales price reads 0 and does
    // not borrow the unit's 9.
    EXPECT_EQ(ItemPrices(), (std::pair{Currency(8), Currency(0)}));
    EXPECT_EQ(c.Scalar("SELECT Sales_Price FROM Items_prices").AsCurrency(), Currency(0));
    // Raw values count ten-thousandths, so 125000 is 12.5. The upsert sets only the column it was
    // given, which is why the cost of 8 survives.
    stock->UpdateItemSalesPrice("A", 1, kBatch, kExp, Currency::FromRaw(125000));
    EXPECT_EQ(ItemPrices(), (std::pair{Currency(8), Currency::FromRaw(125000)}));
    // Writing zeros keeps the batch row but makes it read as having no price, so the unit's 6 and
    // 9 return. The count of 2 below includes this row.
    stock->UpdateItemPrices("A", 1, kBatch, kExp, 0, 0);
    EXPECT_EQ(ItemPrices(), (std::pair{Currency(6), Currency(9)}));
    stock->UpdateItemPrices("A", 1, kExp, kBatch, 1, 2);  // another key
    EXPECT_EQ(c.Scalar("SELECT COUNT(*) FROM Items_prices").AsInt(), 2);
    // A price of an item no longer there (renamed or deleted by another user) is not kept.
    stock->UpdateItemSalesPrice("B", 1, kBatch, kExp, 4);
    Currency p, s;
    stock->GetItemPrices("B", 1, kBatch, kExp, p, s);
    EXPECT_EQ(s, Currency(0));
    EXPECT_EQ(c.Scalar("SELECT COUNT(*) FROM Items_prices").AsInt(), 2);
    EXPECT_TRUE(Audited(c));
}

// Seeds each table that UpdateItemUnitQty rewrites with lines of item A in unit 1 at factor 12,
// plus one line in unit 2 that a rescale of unit 1 must not touch.
class StockUnitFactor : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before using the connection.
        if (IsSkipped()) return;
        db::Connection& c = Conn();
        AddItem(c, "A");
        AddLine(c, 1, 7, 1, 1, "A", 20190310, 0, 24);
        AddLine(c, 1, 1, 2, 1, "A", 20190310, 36, 0);
        // Runs before the third line is added, so that line keeps its own factor of 1.
        c.Execute("UPDATE Trans_b SET Unit_qty = 12");
        AddLine(c, 1, 7, 3, 1, "A", 20190310, 0, 5);  // unit 2
        c.Execute("UPDATE Trans_b SET Unit_id = 2 WHERE Trans_id = 3");
        c.Execute("INSERT INTO Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, Trans_date, "
                  "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) VALUES (1, 7, 1, 1, 1, 'A', 20190310, 1, 12, 1, 0, 7)");
        // These tables have an empty key in kRescaled: their factor is replaced and no quantity is
        // converted.
        for (const char* sql :
             {"INSERT INTO Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Unit_id, Unit_qty) VALUES "
              "(1, 1, 1, 1, 'A', 1, 12)",
              "INSERT INTO Purchase_b_REQ (Store_id, Trans_id, Row_id, Item_id, Unit_id, Unit_qty) VALUES "
              "(1, 1, 1, 'A', 1, 12)",
              "INSERT INTO Purchase_Offers_b (Trans_id, Row_id, Item_id, Unit_id, Unit_qty) VALUES (1, 1, 'A', 1, 12)",
              "INSERT INTO Offers_b (Store_id, Trans_id, Row_id, Item_id, Unit_id, Unit_qty) VALUES "
              "(1, 1, 1, 'A', 1, 12)",
              "INSERT INTO Imported_Data_b (Trans_id, Row_id, Item_id, Unit_id, Unit_qty) VALUES (1, 1, 'A', 1, 12)"})
            c.Execute(sql);
    }
    // Counts unit 1 only. Trans_b has two such lines, so its untouched factors sum to 12 + 12 =
    // 24, while the other tables have one line each.
    Currency Sum(const char* table, const char* column) {
        return Conn()
            .Scalar(std::string("SELECT SUM(") + column + ") FROM " + table + " WHERE Unit_id = 1")
            .AsCurrency();
    }
};

TEST_P(StockUnitFactor, RescalesEveryLineOfTheUnit) {
    // The fixture's lines carry bare quantities, not a unit's count times its factor: the
    // rescale alone is measured here, without the rules a screen's lines are held to.
    const TRuleGateOff unchecked(conn.Db());
    // Going from 12 to 10 turns 24 into 24 / 12 x 10 = 20 and 36 into 30.
    ASSERT_TRUE(stock->UpdateItemUnitQty("A", 1, 12, 10));
    db::Connection& c = Conn();
    EXPECT_EQ(c.Scalar("SELECT Qty_out FROM Trans_b WHERE Trans_id = 1").AsCurrency(), Currency(20));
    EXPECT_EQ(c.Scalar("SELECT Qty_in FROM Trans_b WHERE Trans_id = 2").AsCurrency(), Currency(30));
    EXPECT_EQ(c.Scalar("SELECT Unit_qty FROM Trans_b WHERE Trans_id = 1").AsCurrency(), Currency(10));
    EXPECT_EQ(c.Scalar("SELECT Qty_out FROM Trans_b WHERE Trans_id = 3").AsCurrency(), Currency(5));  // unit 2
    EXPECT_EQ(c.Scalar("SELECT Unit_qty FROM Trans_b WHERE Trans_id = 3").AsCurrency(), Currency(1));
    // 7 / 12 x 10 = 5.83333..., rounded once.
    EXPECT_EQ(c.Scalar("SELECT Qty_out FROM Trans_pos_b").AsCurrency(), Currency::FromRaw(58333));
    for (const char* table : {"Purchase_b", "Purchase_b_REQ", "Purchase_Offers_b", "Offers_b", "Imported_Data_b"})
        EXPECT_EQ(Sum(table, "Unit_qty"), Currency(10)) << table;
}

TEST_P(StockUnitFactor, FailureOfTheSeventhTableLeavesAllAsTheyWere) {
    // Imported_Data_b comes last in kRescaled, so the other six tables are already changed when
    // its update throws. The exception skips the commit, and the guard undoes them all.
    Conn().ExecuteDirect("ALTER TABLE Imported_Data_b RENAME COLUMN Unit_qty TO Unit_qty_old");
    EXPECT_FALSE(stock->UpdateItemUnitQty("A", 1, 12, 10));
    EXPECT_EQ(Tag(), kUnitQtyTag);
    EXPECT_EQ(Sum("Trans_b", "Qty_out"), Currency(24));
    EXPECT_EQ(Sum("Trans_b", "Unit_qty"), Currency(24));
    EXPECT_EQ(Sum("Trans_pos_b", "Qty_out"), Currency(7));
    for (const char* table : {"Purchase_b", "Purchase_b_REQ", "Purchase_Offers_b", "Offers_b"})
        EXPECT_EQ(Sum(table, "Unit_qty"), Currency(12)) << table;
}

TEST_P(StockUnitFactor, FactorsOfZeroOrLessAreRefused) {
    // Each pair breaks the check on one side only: old factor zero, new factor zero, old factor
    // negative. The refusal comes before a transaction is opened.
    for (auto [oldQty, newQty] : {std::pair{0, 10}, {12, 0}, {-1, 10}}) {
        EXPECT_FALSE(stock->UpdateItemUnitQty("A", 1, oldQty, newQty));
        EXPECT_EQ(Reason(), "The unit factor must be greater than 0.");
    }
    EXPECT_EQ(Sum("Trans_b", "Qty_out"), Currency(24));
}

TEST(StockRescale, RoundsOnceHalfAwayFromZero) {
    EXPECT_EQ(RescaleQuantity(24, 12, 10), Currency(20));
    EXPECT_EQ(RescaleQuantity(1, 3, 1), Currency::FromRaw(3333));
    EXPECT_EQ(RescaleQuantity(2, 3, 1), Currency::FromRaw(6667));
    EXPECT_EQ(RescaleQuantity(-2, 3, 1), Currency::FromRaw(-6667));
    // Half of 0.0001 is 0.00005, an exact tie, which goes up to 0.0001.
    EXPECT_EQ(RescaleQuantity(Currency::FromRaw(1), 2, 1), Currency::FromRaw(1));
}

// TEST_P cases run only when their suite is instantiated, so a new fixture here needs its own
// line. StockRescale is a plain TEST because it uses no database.
TALLYRA_DB_ENGINES(StockPrices);
TALLYRA_DB_ENGINES(StockUnitFactor);

}  // namespace
