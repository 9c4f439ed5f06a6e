// The issue voucher: the Open right and the store of a new voucher, the store's balance
// refusing a line (5 of 3), edits posting the difference (2 -> 4 -> 1), batches chosen in
// the batch picker (never typed), a typed item number filling its unit, prices and the
// balance label, a deleted line giving its goods back, and a new store taking the issues.
#include "inventory/Stock_Out.h"

#include <gtest/gtest.h>

#include "inventory/StockVoucherTestSupport.h"
#include "masterdata/Select_Item_Stock.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class StockOutTest : public tallyra::testing::StockVoucherTest {};

}  // namespace

TEST_P(StockOutTest, TheOpenRightAndTheStoreOfANewVoucher) {
    Session().LoginStaff({{"Stock_Out", false, true, true, true}});
    auto& denied = Open<TStockOut>();
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_FALSE(denied.db1.Active());
    Ui().CloseForm(denied);
    LoginStaff();
    struct Case {
        bool useDefault;
        const char* defaultStore;
        Variant store;
    };
    for (const Case& c : {Case{false, "3", 1}, Case{true, "3", 3}, Case{true, "x", Variant::Null()}}) {
        SCOPED_TRACE(c.defaultStore);
        Module().SetupData.UseDefaultStore = c.useDefault;
        Module().SetupData.DStoreNo = c.defaultStore;
        auto& f = Open<TStockOut>();
        EXPECT_EQ(f.db1.FieldByName("Store_id").Value(), c.store);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.store.IsNothing() ? "Please, Enter a valid Store No." : "");
        Ui().CloseForm(f);
    }
    EXPECT_EQ(Count("Trans_a"), 0);
}

TEST_P(StockOutTest, TheStoresBalanceLimitsALineAndEditsPostTheDifference) {
    Receive(1, "A2", 3);
    auto& f = Open<TStockOut>();
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    // 5 of 3: the balance, nothing written, the line still being added.
    AddLine(Ui(), f, "A2", "1", "5");
    const std::string refusal = TakeMessage();
    EXPECT_NE(refusal.find("Balance of item (A2 - Apricot ) is (3)"), std::string::npos) << refusal;
    EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 2"), 0);
    EXPECT_EQ(StockRow(1, "A2").out, Currency());
    Ui().Click(f.btnCancel2);

    Receive(1, "A2", 2);
    struct Step {
        const char* qty;
        int out;
    };
    AddLine(Ui(), f, "A2", "1", "2");
    for (const Step& s : {Step{"2", 2}, Step{"4", 4}, Step{"1", 1}}) {
        SCOPED_TRACE(s.qty);
        TypeCell(Ui(), f, "Qty", s.qty);
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        EXPECT_EQ(Line(f, "Qty_out").AsCurrency(), Currency(s.out));
        EXPECT_EQ(StockRow(1, "A2").out, Currency(s.out));
        EXPECT_EQ(LedgerMonth(1, "A2", 2024, 3).out, Currency(s.out));
        EXPECT_EQ(f.lblCurItemLedger.Caption(), Currency(5 - s.out).ToString());
    }
    // A deleted line gives its goods back to stock and month.
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A2").out, Currency());
    EXPECT_EQ(LedgerMonth(1, "A2", 2024, 3).out, Currency());
    ExpectAudits();
}

TEST_P(StockOutTest, ATypedItemNumberFillsItsUnitPricesAndBalance) {
    Receive(1, "A1", 10);
    auto& f = Open<TStockOut>();
    Ui().Click(f.btnSave);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A1");
    EXPECT_EQ(Line(f, "Unit_id").AsInt(), 1);
    EXPECT_EQ(Line(f, "Unit_qty").AsCurrency(), Currency(1));
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(3));
    EXPECT_EQ(Line(f, "Cost").AsCurrency(), Currency(2));
    EXPECT_EQ(f.lblCurItemLedger.Caption(), "10");
    // A scanned "item$batch$yymmdd" and Space: the line saved with its parts, the next begun.
    Receive(1, "A6", 4, 7, 20251231);
    TypeCell(Ui(), f, "Item_id", "A6$7$251231");
    Ui().SelectCell(f.G, 0, 0);
    Ui().Key(f.G, "Space");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A6", 7, 20251231).out, Currency(1));
    EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
    ExpectAudits();
}

// With expiry dates kept, batches come from the store's stock rows, never typed.
TEST_P(StockOutTest, BatchesComeFromThePickerAndAChangeMovesTheIssue) {
    Receive(1, "A6", 5, 7, 20251231);
    Receive(1, "A6", 5, 8, 20260131);
    auto& f = Open<TStockOut>();
    Ui().Click(f.btnSave);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    TypeCell(Ui(), f, "Batch_id", "7");
    EXPECT_EQ(Line(f, "Batch_id").AsInt(), 0);
    auto pick = [&](int batch) {
        Ui().SelectCell(f.G, f.db2.RecNo() - 1, 2);
        Ui().Key(f.G, "Space");
        auto* picker =
            dynamic_cast<TUniFormSelectItemStock*>(tallyra::testing::ShownForm(Module(), "FormSelectItemStock"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->List.RecordCount(), 2);
        picker->List.Locate("Batch_id", Variant(batch));
        Ui().Click(picker->btnOk);
    };
    pick(7);
    EXPECT_EQ(Line(f, "Exp_date").AsInt(), 20251231);
    TypeCell(Ui(), f, "Qty", "2");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A6", 7, 20251231).out, Currency(2));
    // Another batch: the new one gives the quantity, the old one takes its issue back.
    pick(8);
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A6", 7, 20251231).out, Currency());
    EXPECT_EQ(StockRow(1, "A6", 8, 20260131).out, Currency(2));
    // Once batch 7 is empty, the item's one stock row is taken at once, without the picker.
    Issue(1, "A6", 5, 7, 20251231);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    Ui().SelectCell(f.G, f.db2.RecNo() - 1, 3);
    Ui().Key(f.G, "Space");
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "FormSelectItemStock"), nullptr);
    EXPECT_EQ(Line(f, "Batch_id").AsInt(), 8);
    EXPECT_EQ(Line(f, "Exp_date").AsInt(), 20260131);
    EXPECT_EQ(f.lblCurItemLedger.Caption(), "3");
    Ui().Click(f.btnCancel2);
    ExpectAudits();
}

// A saved voucher given another store takes its issues from there and gives them back to
// the old one; a store that cannot give them refuses, and nothing moves.
TEST_P(StockOutTest, AStoreChangeTakesTheIssuesFromTheNewStore) {
    Conn().Db().Execute("Insert Into Stores_user (Store_id, User_id) Values (2, 2)");  // the user works there too
    Receive(1, "A2", 5);
    // Store 3 had them since January: the issue may move back to February.
    PostVoucherLine(1, 3, "A2", Currency(4), 0, 0, 20240105);
    auto& f = Open<TStockOut>();
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    AddLine(Ui(), f, "A2", "1", "3");
    ASSERT_EQ(TakeMessage(), "");
    const int32_t number = f.CurrentNumber();
    Type(Ui(), f.xStore_id, "3");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A2").out, Currency());
    EXPECT_EQ(StockRow(3, "A2").out, Currency(3));
    EXPECT_EQ(Count("Trans_b", "Trans_type = 2 And Trans_id = ? And Store_id = 3", {number}), 1);
    ExpectAudits();
    Type(Ui(), f.xTrans_date, "20240210");
    Ui().Click(f.btnSave);
    EXPECT_EQ(LedgerMonth(3, "A2", 2024, 3).out, Currency());
    EXPECT_EQ(LedgerMonth(3, "A2", 2024, 2).out, Currency(3));
    ExpectAudits();
    // Store 2 holds none of it.
    Type(Ui(), f.xStore_id, "2");
    Ui().Click(f.btnSave);
    EXPECT_NE(TakeMessage().find("[OuTfrxomStock]"), std::string::npos);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 2 And Trans_id = ? And Store_id = 3", {number}), 1);
    EXPECT_EQ(StockRow(3, "A2").out, Currency(3));
    Ui().Click(f.btnCancel);
    ExpectAudits();
}

TALLYRA_DB_ENGINES(StockOutTest);
