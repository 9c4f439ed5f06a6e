// The stock row picker: one row fills the line without a dialog, several show the picker
// whose OK gives the item's base unit, IncludeZero, prices by unit, and the stocktaking
// resolution of a month to a batch.
#include <gtest/gtest.h>

#include "lib/Tx60ADODataSet.h"
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/Pickers.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

// Gives each test an open document line for item A1. Stock adds stock rows, in store 1 unless told
// otherwise, and Pick runs PickItemBatch for store 1 against that line inside the UI's Run.
class SelectItemStock : public tallyra::testing::MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // A skip in the base SetUp does not end this one, so it has to return before it touches
        // the database.
        if (IsSkipped()) return;
        // A document line whose batch and expiry the picker fills.
        Conn().Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, "
            "Unit_qty) Values (1, 99, 1, 1, 'A1', 20250101, 1, 1)");
        // Type 99 keeps this line out of the purchase lines of type 5, from which StockSelect
        // takes prices when no unit is given.
        line_ = std::make_unique<Tx60ADODataSet>(&Conn());
        line_->CommandText = "Select * From Trans_b Where Trans_type = 99";
        Ui().Run([&] { line_->Open(); });
    }
    void Stock(const char* item, int batch, int exp, double in, double out, int store = 1) {
        Conn().Db().Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values (?, ?, ?, ?, ?, "
            "?)",
            {store, item, batch, exp, in, out});
    }
    // The callback may run long after Pick has returned, when the test clicks a row, so the string
    // behind chosen must outlive the picker. It receives unit/batch/expiry/stock/price, the
    // amounts in whole units.
    Currency Pick(const char* item, bool includeZero, int16_t unit, Currency& price, std::string* chosen = nullptr) {
        Currency balance;
        Ui().Run([&] {
            line_->Edit();
            balance = PickItemBatch(
                [chosen](TUniFormSelectItemStock& p, TModalResult r) {
                    // Any result but OK leaves the string as the test set it, which is how a
                    // cancelled picker is recognised.
                    if (chosen && r == mrOk)
                        *chosen = std::to_string(p.SelectedUnitId) + "/" + std::to_string(p.SelectedBatchId) + "/" +
                                  std::to_string(p.SelectedExpDate) + "/" +
                                  std::to_string(p.SelectedStock.Raw() / Currency::Scale) + "/" +
                                  std::to_string(p.SelectedPrice.Raw() / Currency::Scale);
                },
                1, item, includeZero, unit, price, line_->FieldByName("Exp_date"), line_->FieldByName("Batch_id"));
        });
        return balance;
    }
    std::unique_ptr<Tx60ADODataSet> line_;
};

}  // namespace

TEST_P(SelectItemStock, OneRowFillsTheLineWithoutADialog) {
    // 10 in and 4 out leave the balance of 6 that Pick must return. The next three rows each fail
    // a different part of the condition, so this one is alone.
    Stock("A1", 7, 20251231, 10, 4);
    Stock("A1", 8, 20260131, 5, 5);      // balance 0: left out without IncludeZero
    Stock("A1", 9, 0, 0, 0);             // never moved: never listed
    Stock("A1", 10, 20260228, 9, 0, 2);  // another store
    // The price is for unit 2 only: the first pick uses it, the later pick with unit 1 does not.
    Conn().Db().Execute(
        "Insert Into Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) "
        "Values ('A1', 2, 7, 20251231, 20, 30)");
    Currency price;
    EXPECT_EQ(Pick("A1", false, 2, price), Currency::FromInt64(6));
    EXPECT_EQ(line_->FieldByName("Batch_id").AsInteger(), 7);
    EXPECT_EQ(line_->FieldByName("Exp_date").AsInteger(), 20251231);
    EXPECT_EQ(price, Currency::FromInt64(30));  // the batch's own price of the unit
    // Neither a form nor a message may appear when one row is enough.
    EXPECT_EQ(ShownForm(Module(), "FormSelectItemStock"), nullptr);
    EXPECT_TRUE(Ui().Dialogs().empty());

    // With IncludeZero the empty batch is listed too: the picker shows.
    std::string chosen;
    // Batches 7 and 8 now both qualify, so the call returns 0 and the answer comes later through
    // the callback.
    EXPECT_EQ(Pick("A1", true, 1, price, &chosen), Currency());
    auto* picker = dynamic_cast<TUniFormSelectItemStock*>(ShownForm(Module(), "FormSelectItemStock"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(Ui().Rows(picker->G, 0, 5),
              (std::vector<std::vector<std::string>>{{"7", "31-12-2025", "6.00", "2.00", "3.00"},
                                                     {"8", "31-01-2026", "0.00", "2.00", "3.00"}}));
    // Row 1 is the second row, batch 8; the double click acts as OK and runs the callback.
    Ui().DblClickRow(picker->G, 1);
    // The unit the caller passed, which the prices are of.
    EXPECT_EQ(chosen, "1/8/20260131/0/3");
}

TEST_P(SelectItemStock, NoRowSaysSoAndShowsTheEmptyPicker) {
    Currency price;
    std::string chosen = "none";
    // A2 has no stock row here, which takes the same path as several rows, after the message.
    EXPECT_EQ(Pick("A2", false, 0, price, &chosen), Currency());
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "No Records");
    Ui().Answer(mrOk);
    auto* picker = dynamic_cast<TUniFormSelectItemStock*>(ShownForm(Module(), "FormSelectItemStock"));
    ASSERT_NE(picker, nullptr);
    // Escape closes without OK, so chosen keeps its starting text.
    Ui().Key(*picker, "Escape");
    EXPECT_EQ(chosen, "none");
}

TEST_P(SelectItemStock, ResolveItemBatchFindsTheMonthsRowWithStock) {
    Stock("A1", 1, 20250310, 3, 3);  // the 10th: balance 0
    Stock("A1", 2, 20250320, 4, 0);  // the 20th: balance 4
    Stock("A1", 3, 0, 2, 0);         // no expiry
    // Only batch 2 has a purchase line, so only its price is 7; the other rows fall back to 0.
    Conn().Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
        "Exp_date, Unit_id, Unit_qty, Cost, Price) Values (1, 5, 1, 1, 'A1', 2, 20250101, 20250320, 1, "
        "1, 5, 7)");
    struct Case {
        int32_t expiry;
        int balance, batch;
        int32_t expiryAfter;
        int price;
    };
    // 202503 passes over the empty batch 1 on the 10th and takes batch 2 on the 20th. 202504 has
    // no row and becomes its 28th day. 0 finds batch 3, the row without expiry. The full date
    // 20250320 is searched as a month, finds nothing and stays as it was.
    for (const Case& c : {Case{202503, 4, 2, 20250320, 7}, Case{202504, 0, -1, 20250428, 0}, Case{0, 2, 3, 0, 0},
                          Case{20250320, 0, -1, 20250320, 0}}) {
        SCOPED_TRACE(c.expiry);
        // Batch starts at -1, so the cases without a row show that it was not written.
        int32_t batch = -1, expiry = c.expiry;
        Currency price, balance;
        Ui().Run([&] { balance = ResolveItemBatch(1, "A1", batch, price, expiry); });
        EXPECT_EQ(balance, Currency::FromInt64(c.balance));
        EXPECT_EQ(batch, c.batch);
        EXPECT_EQ(expiry, c.expiryAfter);
        EXPECT_EQ(price, Currency::FromInt64(c.price));
    }
}

TEST_P(SelectItemStock, ResolveItemBatchWithOneRowComparesTheMonth) {
    // With one row in the result the day-by-day search is not used: the first six digits of
    // 20250615 are compared with 202506. The balance is 5 - 1 = 4, and expiry becomes the row's
    // full date.
    Stock("A2", 4, 20250615, 5, 1);
    int32_t batch = 0, expiry = 202506;
    Currency price, balance;
    Ui().Run([&] { balance = ResolveItemBatch(1, "A2", batch, price, expiry); });
    EXPECT_EQ(balance, Currency::FromInt64(4));
    EXPECT_EQ(expiry, 20250615);
    EXPECT_EQ(batch, 4);
}

// TEST_P bodies run only once their suite is instantiated with parameters.
TALLYRA_DB_ENGINES(SelectItemStock);
