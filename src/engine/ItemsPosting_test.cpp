// The item-level posting wrappers on a document line's fields, the item checks, the
// barcode lookup and the price question.
#include <gtest/gtest.h>

#include "engine/Items.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Starts each test with item A and one saved line of 5, held open in line, so the wrappers read
// real dataset fields. TEST_P runs each case once per database engine.
class ItemsPosting : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // A skip raised in the base SetUp only leaves that function. Without this return the code
        // below would go on to insert rows for a test that is already skipped.
        if (IsSkipped()) return;
        AddItem(Conn(), "A");
        AddLine(Conn(), 1, 1, 1, 1, "A", 20190310, 5, 0);
        line = std::make_unique<Tx60ADODataSet>(&conn);
        line->CommandText = "SELECT * FROM Trans_b WHERE Trans_type = 1 AND Trans_id = 1";
        line->Open();
    }
    TField& F(const char* name) { return line->FieldByName(name); }
    // A negative qty takes stock back. With old set, the wrapper reads the fields as they were
    // before the current edit, so an edited line can be reversed from the same fields that already
    // hold its new values.
    bool AddFromLine(Currency qty, bool old) {
        return PostAddFromFields(*stock, F("Store_id"), F("Item_id"), F("Batch_id"), F("Exp_date"), F("Unit_id"), 1,
                                 qty, 0, old);
    }
    std::unique_ptr<Tx60ADODataSet> line;
};

// A saved line of 5 edited to 8: the old values take back 5, the current ones post 8.
TEST_P(ItemsPosting, EditedLineThroughTheWrappers) {
    // Stock and month ledger are posted separately, so every step of this test comes as a pair.
    // Leaving out one half would make the audit at the end fail.
    ASSERT_TRUE(AddFromLine(5, false));
    PostItemLedgerFromFields(*stock, F("Store_id"), F("Item_id"), F("Trans_date"), 5, 0, false);
    line->Edit();
    // From here the fields hold two sets of values: March and 5 as saved, April and 8 as edited.
    // The reversal has to run before Post, while the saved set can still be read.
    F("Qty_in").SetAsCurrency(8);
    F("Qty").SetAsCurrency(8);
    F("Trans_date").SetValue(Variant(20190410));
    ASSERT_TRUE(AddFromLine(-5, true));
    // The date field already says April, but the old flag sends this -5 to March, where the first
    // 5 was posted.
    PostItemLedgerFromFields(*stock, F("Store_id"), F("Item_id"), F("Trans_date"), -5, 0, true);
    ASSERT_TRUE(AddFromLine(8, false));
    PostItemLedgerFromFields(*stock, F("Store_id"), F("Item_id"), F("Trans_date"), 8, 0, false);
    line->Post();
    // Stock in goes 5 - 5 + 8 = 8. In the ledger March ends at 5 - 5 = 0 and April at 8.
    EXPECT_EQ(Row("A").in, Currency(8));
    EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 3).in, Currency(0));
    EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 4).in, Currency(8));
    EXPECT_TRUE(Audited(Conn()));
    // Taking more than the stock ends the action; reserving only answers false.
    EXPECT_THROW(
        PostOutFromFields(*stock, F("Store_id"), F("Item_id"), F("Batch_id"), F("Exp_date"), F("Unit_id"), 1, 9, false),
        SilentAbort);
    EXPECT_EQ(Tag(), kOutFromStockTag);
    EXPECT_FALSE(PostReserveFromFields(*stock, F("Store_id"), F("Item_id"), F("Batch_id"), F("Exp_date"), F("Unit_id"),
                                       1, 9, false));
    // Both calls asked for 9 against a stock of 8, and neither may leave a part of it booked.
    EXPECT_EQ(Row("A").out, Currency(0));
}

// An issue document's store changed from 1 to 2: its issued quantities move.
TEST_P(ItemsPosting, ChangeTransactionStoreMovesTheIssue) {
    Add("A", 10, 1);
    Add("A", 4, 2);
    AddLine(Conn(), 1, 2, 7, 1, "A", 20190310, 0, 3);
    // Books the 3 of the saved issue line out of store 1, so that stock and document agree before
    // the store changes.
    ASSERT_TRUE(Take("A", 3, 1));
    Tx60ADODataSet header(&conn);
    header.CommandText = "SELECT * FROM Trans_a WHERE Trans_type = 2";
    header.Open();
    header.Edit();
    // The new store is only set in the open edit, not posted. The function gets the field itself
    // rather than two store numbers.
    header.FieldByName("Store_id").SetValue(Variant(2));
    EXPECT_TRUE(ChangeTransactionStore(*stock, header.FieldByName("Store_id"), 2, 7));
    EXPECT_EQ(Row("A", 1).out, Currency(0));
    EXPECT_EQ(Row("A", 2).out, Currency(3));
    header.FieldByName("Store_id").SetValue(Variant(3));  // store 3 has nothing
    EXPECT_FALSE(ChangeTransactionStore(*stock, header.FieldByName("Store_id"), 2, 7));
    // A refused move must leave the issue where it was, with its 3 still out of store 2.
    EXPECT_EQ(Row("A", 2).out, Currency(3));
}

TEST_P(ItemsPosting, ChecksAndBarcodes) {
    EXPECT_TRUE(ValidateItemField(*stock, F("Item_id"), false));
    // The id has to be matched as a plain value. Spliced into the SQL text, its quotes would turn
    // the condition into one that holds for every row.
    EXPECT_FALSE(ValidateItemId(*stock, "A' OR '1'='1", false));
    Conn().Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'ق', 'Piece'), (2, 'ع', 'Box')");
    EXPECT_TRUE(ValidateItemUnit(*stock, F("Item_id"), F("Unit_id"), false));
    line->Edit();
    // Unit 2 is now listed in LUnit, so the refusal below is about this item not having the unit,
    // not about an unknown unit.
    F("Unit_id").SetValue(Variant(2));
    EXPECT_FALSE(ValidateItemUnit(*stock, F("Item_id"), F("Unit_id"), false));
    // Drops the edit to unit 2, so the checks that follow see the saved line again.
    line->Cancel();
    // The two flags are set to opposite values so that a check reading the wrong column would be
    // noticed.
    Conn().Execute("UPDATE Items SET Can_buy = 1, Can_sell = 0");
    EXPECT_TRUE(ValidateCanBuy(*stock, F("Item_id"), false));
    EXPECT_FALSE(ValidateCanSell(*stock, F("Item_id"), false));

    // The doubled quote is SQL escaping. The stored barcode is 6281'01, the same text the lookups
    // pass.
    Conn().Execute("INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A', '6281''01')");
    std::string item = "x";
    FindItemByBarcode({}, conn, "6281'01", true, item);
    EXPECT_EQ(item, "A");
    FindItemByBarcode({}, conn, "6281'01", false, item);
    EXPECT_EQ(item, "A");
    Conn().Execute("INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A', 'Scan5')");
    FindItemByBarcode({}, conn, "SCAN5", false, item);
    EXPECT_EQ(item, "A");
    // A barcode without a match must empty item. Keeping the A of the previous lookup would sell
    // the wrong article.
    FindItemByBarcode({}, conn, "' OR 1=1 --", false, item);
    EXPECT_EQ(item, "");
}

TEST_P(ItemsPosting, PriceQuestionYesAndNo) {
    // Cost 8 and price 0 set up both cases at once: a price that is missing and a cost that
    // differs from the new 9.
    Conn().Execute("UPDATE Items_units SET Cost = 8, Price = 0");
    TempDir dir;
    ui::TUiTester t(ui::PlainSession(ui::TSessionStart{"1.2.3.4", dir / "c"}));
    // No stored price: stored at once; a changed cost: asked.
    t.Run([&] { Check_Item_Prices_Change(*stock, "A", 1, 0, false, true, 12, 9, 0); });
    EXPECT_EQ(Conn().Scalar("SELECT Price FROM Items_units").AsCurrency(), Currency(12));
    // Run returns with the dialog still open, so the question does not hold up the call. The price
    // is already stored by then.
    ASSERT_EQ(t.Dialogs().size(), 1u);
    EXPECT_EQ(t.Dialogs()[0].Text, "Fix purchase price(A)");
    ASSERT_TRUE(t.Answer(ui::mrNo));
    EXPECT_EQ(Conn().Scalar("SELECT Cost FROM Items_units").AsCurrency(), Currency(8));
    // Two questions of one call, answered independently; Yes writes the captured values.
    t.Run([&] { Check_Item_Prices_Change(*stock, "A", 1, 0, false, true, 13, 9, 0); });
    // The price is now 12 against 13, and the cost is still 8 against 9 after the No, so both
    // questions come up.
    ASSERT_EQ(t.Dialogs().size(), 2u);
    ASSERT_TRUE(t.Answer(ui::mrYes));  // the sales question, on top
    ASSERT_TRUE(t.Answer(ui::mrYes));
    EXPECT_EQ(Conn().Scalar("SELECT Cost FROM Items_units").AsCurrency(), Currency(9));
    EXPECT_EQ(Conn().Scalar("SELECT Price FROM Items_units").AsCurrency(), Currency(13));
    // With autoFix nothing is asked.
    t.Run([&] { Check_Item_Prices_Change(*stock, "A", 1, 0, true, true, 14, 10, 0); });
    // The cost goes from 9 to 10 without a dialog, as if Yes had been answered.
    EXPECT_TRUE(t.Dialogs().empty());
    EXPECT_EQ(Conn().Scalar("SELECT Cost FROM Items_units").AsCurrency(), Currency(10));
}

TALLYRA_DB_ENGINES(ItemsPosting);

}  // namespace
