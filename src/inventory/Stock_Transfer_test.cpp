// The transfer voucher: 2 boxes of 6 move 12 out of the source and into the target, stock
// and ledger of both; edits to 1 and 3 post the difference on the side that can refuse
// first; beyond the source's balance nothing moves; another item reverses and reposts;
// goods the target issued since keep their line; the header's checks, its date and stores
// fixed once a line exists, Add and close of a voucher without lines, Go-to by a typed
// date, and the delete of the whole voucher.
#include "inventory/Stock_Transfer.h"

#include <gtest/gtest.h>

#include <utility>

#include "inventory/StockVoucherTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class StockTransferTest : public tallyra::testing::StockVoucherTest {
protected:
    // A new voucher from store 1 to store 3 of 5 March 2024, saved.
    TStockTransfer& NewVoucher() {
        auto& f = Open<TStockTransfer>();
        Type(Ui(), f.xTrans_date, "20240305");
        Type(Ui(), f.xTStore_id, "3");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
};

}  // namespace

TEST_P(StockTransferTest, ALineMovesItsBaseQuantityFromTheSourceToTheTarget) {
    Receive(1, "A1", 20);
    auto& f = NewVoucher();
    EXPECT_EQ(f.lbTotalSalesPrice.Caption(), "0");
    EXPECT_EQ(f.lbTotalPurchasePrice.Caption(), "0");
    AddLine(Ui(), f, "A1", "3", "2");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A1").out, Currency(12));
    EXPECT_EQ(StockRow(3, "A1").in, Currency(12));
    EXPECT_EQ(LedgerMonth(1, "A1", 2024, 3).out, Currency(12));
    EXPECT_EQ(LedgerMonth(3, "A1", 2024, 3).in, Currency(12));
    EXPECT_EQ(Count("Trans_b", "Trans_type = 4 And Store_id = 1 And Qty_out = 12 And Qty_in = 0"), 1);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 4 And Store_id = 3"), 0);
    // The box's prices: 12 cost and 18 price a box.
    EXPECT_EQ(f.lbTotalPurchasePrice.Caption(), "24");
    EXPECT_EQ(f.lbTotalSalesPrice.Caption(), "36");
    struct Step {
        const char* qty;
        int moved;
        std::string refusal;
    };
    for (const Step& s : {Step{"1", 6, ""}, Step{"3", 18, ""}, Step{"4", 18, "Balance of item (A1"}}) {
        SCOPED_TRACE(s.qty);
        TypeCell(Ui(), f, "Qty", s.qty);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (s.refusal.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(s.refusal), std::string::npos) << message;
            Ui().Click(f.btnCancel2);
        }
        EXPECT_EQ(StockRow(1, "A1").out, Currency(s.moved));
        EXPECT_EQ(StockRow(3, "A1").in, Currency(s.moved));
        EXPECT_EQ(LedgerMonth(3, "A1", 2024, 3).in, Currency(s.moved));
    }
    // Another item: the old movement reversed in both stores, the new one posted.
    Receive(1, "A2", 5);
    TypeCell(Ui(), f, "Item_id", "A2");
    TypeCell(Ui(), f, "Qty", "2");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A1").out, Currency());
    EXPECT_EQ(StockRow(3, "A1").in, Currency());
    EXPECT_EQ(StockRow(1, "A2").out, Currency(2));
    EXPECT_EQ(StockRow(3, "A2").in, Currency(2));
    ExpectAudits();

    // The target has issued one since: the line cannot go back, and stays.
    Issue(3, "A2", 1);
    Ui().Click(f.btnDel2);
    EXPECT_NE(TakeMessage().find("[AddToStock]"), std::string::npos);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 4"), 1);
    EXPECT_EQ(StockRow(1, "A2").out, Currency(2));
    ExpectAudits();

    // The whole voucher: the engine reverses the rest in both stores.
    Receive(3, "A2", 1);
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A2").out, Currency());
    EXPECT_EQ(Count("Trans_a", "Trans_type = 4 And Deleted = 1"), 1);
    ExpectAudits();
}

// A code typed into a line, by barcode or by item number, fills it from one read of the
// server: the item, its unit (checked) and the unit's price as the tables hold them; an
// unknown code is refused as ever.
TEST_P(StockTransferTest, ATypedCodeFillsTheLineFromOneRead) {
    Conn().Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A1', '6001')");
    Receive(1, "A1", 20);
    auto& f = NewVoucher();
    for (auto [code, item] : {std::pair{"A2", "A2"}, std::pair{"6001", "A1"}, std::pair{"A1", "A1"}}) {
        SCOPED_TRACE(code);
        Ui().Click(f.btnAdd2);
        TypeCodeInOneRead(f, code);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(f.db2.FieldByName("Item_id").AsString(), item);
        EXPECT_EQ(f.db2.FieldByName("Unit_id").AsInteger(), 1);
        EXPECT_EQ(
            f.db2.FieldByName("Price").AsCurrency(),
            Conn().Db().Scalar("Select Price From Items_units Where Item_id = ? And Unit_id = 1", {item}).AsCurrency());
        Ui().Click(f.btnCancel2);
    }
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "ZZ9");
    EXPECT_EQ(TakeMessage(), "Incorrect item number.");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 4"), 0);
    ExpectAudits();
}

TEST_P(StockTransferTest, TheHeaderIsCheckedAndFixedOnceItHasALine) {
    auto& f = Open<TStockTransfer>();
    struct Case {
        const char *store, *target, *date;
        std::string message;
    };
    for (const Case& c : {Case{"9", "3", "20240305", "Please, Enter a valid no. for the source store."},
                          Case{"1", "3", "20241305", "Invalid date value. Type it as dd-mm-yyyy."},
                          Case{"1", "", "20240305", "Please, Enter a valid no. for the destination store."},
                          Case{"1", "9", "20240305", "Please, Enter a valid no. for the destination store."},
                          Case{"1", "1", "20240305", "Incorrect Store IN or Store Out. "}}) {
        SCOPED_TRACE(c.message);
        Type(Ui(), f.xStore_id, c.store);
        Type(Ui(), f.xTStore_id, c.target);
        Type(Ui(), f.xTrans_date, c.date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Trans_a"), 0);
    }
    Type(Ui(), f.xStore_id, "1");
    Type(Ui(), f.xTStore_id, "3");
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    // Add waits for a line; until then the voucher may still change.
    Ui().Click(f.btnAdd);
    EXPECT_NE(f.db1.State(), TDataSetState::dsInsert);
    Type(Ui(), f.xTStore_id, "2");
    Ui().Click(f.btnSave);
    EXPECT_EQ(Count("Trans_a", "TStore_id = 2"), 1);

    Receive(1, "A2", 5);
    AddLine(Ui(), f, "A2", "1", "1");
    ASSERT_EQ(TakeMessage(), "");
    for (auto [edit, text, message] :
         {std::tuple{&f.xTrans_date, "20240306", "Can't change the transaction date after adding the items."},
          std::tuple{&f.xTStore_id, "3",
                     "Can't change the source Store no. or the destination Store no. after adding the items."}}) {
        Type(Ui(), f.xRemarks, "lost with the change");
        Type(Ui(), *edit, text);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), message);
        // The header shows its stored values again.
        EXPECT_NE(f.db1.State(), TDataSetState::dsEdit);
        EXPECT_EQ(f.db1.FieldByName("Trans_date").AsInteger(), 20240305);
        EXPECT_EQ(f.db1.FieldByName("TStore_id").AsInteger(), 2);
        EXPECT_EQ(Count("Trans_a", "Trans_type = 4 And Remarks Is Null"), 1);
    }
    Type(Ui(), f.xRemarks, "kept");
    Ui().Click(f.btnSave);
    EXPECT_EQ(Count("Trans_a", "Remarks = 'kept'"), 1);
    // Go-to by a typed date: a voucher of that day, or the not-found text.
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnCancel);
    for (auto [text, message] : {std::pair{"20240305", ""}, std::pair{"5-3-2024", "The specified record not found."},
                                 std::pair{"20240306", "The specified record not found."}}) {
        SCOPED_TRACE(text);
        Ui().Run([&] { f.GotoText(f.Member().Goto[1], text); });
        EXPECT_EQ(TakeMessage(), message);
    }
    ExpectAudits();
}

TEST_P(StockTransferTest, AVoucherWithoutLinesIsDroppedOnClose) {
    auto& f = NewVoucher();
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Trans_a"), 0);
}

TALLYRA_DB_ENGINES(StockTransferTest);
