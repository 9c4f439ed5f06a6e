// The adjustment voucher: lines moving stock exactly as typed (the unit only labels them),
// an edit taking its stored posting back in the same unit, the refusals that write
// nothing, the header fixed by its first line, the freeze of an adjustment a stocktaking
// sheet made, "Fill Grid" over the balances the documents give, and the totals of the
// current line's direction.
#include "inventory/Stock_Adjust.h"

#include <gtest/gtest.h>

#include "inventory/StockVoucherTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

const char* const kFrozen = "Can't Delete or Edit this adjustment because it is related to Stocktaking.";

class StockAdjustTest : public tallyra::testing::StockVoucherTest {
protected:
    // A new voucher dated in March 2024, saved.
    TStockAdjust& NewVoucher() {
        auto& f = Open<TStockAdjust>();
        Type(Ui(), f.xTrans_date, "20240305");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // A new line: item, unit, in and out quantities (and batch and expiry), saved.
    static void AddAdjust(ui::TUiTester& ui, TStockAdjust& f, const std::string& item, const std::string& unit,
                          const std::string& in, const std::string& out, const std::string& batch = "",
                          const std::string& expiry = "") {
        ui.Click(f.btnAdd2);
        TypeCell(ui, f, "Item_id", item);
        if (!unit.empty()) TypeCell(ui, f, "Unit_id", unit);
        if (!batch.empty()) TypeCell(ui, f, "Batch_id", batch);
        if (!expiry.empty()) TypeCell(ui, f, "Exp_date", expiry);
        if (!in.empty()) TypeCell(ui, f, "Qty_in", in);
        if (!out.empty()) TypeCell(ui, f, "Qty_out", out);
        ui.Click(f.btnSave2);
    }
    // A stocktaking sheet of store 1 with one line of that difference, adapted by the
    // engine; the adjustment's number.
    int32_t AdaptedSheet(int32_t sheet, const std::string& item, int difference) {
        Conn().Db().Execute("Insert Into Stock_a (Store_id, Trans_id, Trans_date, Posted) Values (1, ?, 20240310, 0)",
                            {sheet});
        Conn().Db().Execute(
            "Insert Into Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Qty, Difference, Qty_Stock) Values "
            "(1, ?, ?, 1, 1, 0, ?, ?)",
            {sheet, item, difference, difference});
        int32_t n = 0;
        Ui().Run([&] { n = Module().Stock->AdaptStocktaking(1, sheet, 2, 20240310); });
        EXPECT_GT(n, 0) << Module().Stock->ErrorMsg;
        return n;
    }
    // The voucher of that number, the list read again (a new voucher given up first).
    void Goto(TStockAdjust& f, int32_t number) {
        if (f.db1.State() == TDataSetState::dsInsert) Ui().Click(f.btnCancel);
        Ui().Click(f.btnRefresh);
        Ui().Run([&] { f.GotoText(f.Member().Goto[0], std::to_string(number)); });
        ASSERT_EQ(f.CurrentNumber(), number);
    }
};

}  // namespace

TEST_P(StockAdjustTest, ALineMovesStockAsTypedAndAnEditTakesItsPostingBack) {
    Receive(1, "A2", 3);
    auto& f = NewVoucher();
    AddAdjust(Ui(), f, "A2", "", "5", "");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A2").in, Currency(8));
    EXPECT_EQ(LedgerMonth(1, "A2", 2024, 3).in, Currency(8));
    EXPECT_EQ(f.lblCurItemLedger.Caption(), "8");
    // 5 in becomes 2 out: the 5 go back, then 2 leave.
    TypeCell(Ui(), f, "Qty_in", "0");
    TypeCell(Ui(), f, "Qty_out", "2");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A2").in, Currency(3));
    EXPECT_EQ(StockRow(1, "A2").out, Currency(2));
    EXPECT_EQ(LedgerMonth(1, "A2", 2024, 3).out, Currency(2));
    EXPECT_EQ(Line(f, "Qty").AsCurrency(), Currency(2));
    // An edit beyond what the store holds is refused and the stored posting stays.
    TypeCell(Ui(), f, "Qty_out", "50");
    Ui().Click(f.btnSave2);
    EXPECT_NE(TakeMessage().find("Balance of item (A2"), std::string::npos);
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(StockRow(1, "A2").out, Currency(2));
    EXPECT_EQ(Conn().Db().Scalar("Select Qty_out From Trans_b Where Trans_type = 3").AsCurrency(), Currency(2));

    // A box of 6 only labels the line: 4 in are 4 pieces.
    AddAdjust(Ui(), f, "A1", "3", "4", "");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Line(f, "Unit_qty").AsCurrency(), Currency(1));
    EXPECT_EQ(StockRow(1, "A1").in, Currency(4));
    // A deleted line takes its posting back.
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A1").in, Currency());
    ExpectAudits();
}

TEST_P(StockAdjustTest, BadLinesAreRefusedWithTheirTextAndWriteNothing) {
    Receive(1, "A2", 3);
    auto& f = NewVoucher();
    struct Case {
        const char *item, *in, *out, *batch, *refusal;
    };
    for (const Case& c :
         {Case{"A2", "0", "0", "", "Please enter IN or OUT quantity."},
          Case{"A2", "3", "2", "", "Please enter IN or OUT quantity."},
          Case{"A2", "-3", "", "", "Invalid quantity value."}, Case{"A2", "", "-1", "", "Invalid quantity value."},
          Case{"A3", "1", "", "", "Assembled items is not adjustable."},
          Case{"A6", "1", "", "-1", "Either batch number or expire date incorrect."},
          Case{"ZZ", "1", "", "", "Incorrect item number."},
          Case{"A2", "", "5", "", "Balance of item (A2 - Apricot ) is (3)"}}) {
        SCOPED_TRACE(std::string(c.item) + " " + c.in + "/" + c.out);
        AddAdjust(Ui(), f, c.item, "", c.in, c.out, c.batch, *c.batch ? "20251231" : "");
        const std::string refusal = TakeMessage();
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
        Ui().Click(f.btnCancel2);
        EXPECT_EQ(Count("Trans_b", "Trans_type = 3"), 0);
        EXPECT_EQ(StockRow(1, "A2").in - StockRow(1, "A2").out, Currency(3));
    }
    ExpectAudits();
}

TEST_P(StockAdjustTest, TheHeaderTakesNoChangeOnceALineIsSaved) {
    auto& f = Open<TStockAdjust>();
    // A date that names no calendar day is refused as it is typed.
    Type(Ui(), f.xTrans_date, "20241399");
    EXPECT_EQ(TakeMessage(), "Invalid date value. Type it as dd-mm-yyyy.");
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    AddAdjust(Ui(), f, "A2", "", "1", "");
    ASSERT_EQ(TakeMessage(), "");
    Type(Ui(), f.xRemarks, "counted again");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Editing is not allowed because relating with another Transactions.");
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Conn().Db().Scalar("Select Remarks From Trans_a Where Trans_type = 3").AsString(), "");
    ExpectAudits();
}

// The adjustment a sheet made: its sheet's number shows, nothing of it changes here, and
// an empty one goes when the screen closes on it, the sheet forgetting it.
TEST_P(StockAdjustTest, AnAdjustmentOfAStocktakingSheetIsFrozen) {
    Receive(1, "A2", 10);
    const int32_t n = AdaptedSheet(4, "A2", 3);
    auto& f = Open<TStockAdjust>();
    Goto(f, n);
    EXPECT_EQ(f.xSerial_id.Text(), "4");
    EXPECT_EQ(StockRow(1, "A2").out, Currency(3));
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    for (const Step& s :
         {Step{"header", [&] { Type(Ui(), f.xRemarks, "x"); }}, Step{"new line", [&] { Ui().Click(f.btnAdd2); }},
          Step{"line edit", [&] { TypeCell(Ui(), f, "Qty_out", "1"); }},
          Step{"line delete", [&] { Ui().Click(f.btnDel2); }}, Step{"date", [&] { Ui().Click(f.btnPickDate); }},
          Step{"delete", [&] { Ui().Click(f.btnDel); }}}) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(TakeMessage(), kFrozen);
        if (f.db1.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel);
    }
    EXPECT_EQ(StockRow(1, "A2").out, Currency(3));
    EXPECT_EQ(Count("Trans_b", "Trans_type = 3 And Deleted = 0"), 1);

    // Differences all 0: an adjustment without lines, which "Fill Grid" leaves alone and
    // closing drops.
    const int32_t empty = AdaptedSheet(5, "A2", 0);
    Goto(f, empty);
    Ui().Click(f.btnfill);
    EXPECT_EQ(TakeMessage(), kFrozen);
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Trans_a", "Trans_type = 3 And Trans_ID = ?", {empty}), 0);
    EXPECT_EQ(Count("Stock_a", "Trans_id = 5 And V_Serial_id Is Null And Posted = 1"), 1);
    EXPECT_EQ(Count("Stock_a", "Trans_id = 4 And V_Serial_id = ?", {n}), 1);
    ExpectAudits();
}

// What the documents say a store holds: a store that received a transfer and issued it
// holds nothing, a store that issued more than it received holds less than nothing.
TEST_P(StockAdjustTest, FillGridBringsNegativeBalancesToZeroWithTheRebuild) {
    db::Connection& db = Conn().Db();
    auto document = [&](int store, int type, int number, const char* item, int in, int out, int target = 0) {
        db.Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id) Values (?, ?, ?, "
            "20240301, ?)",
            {store, type, number, target});
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
            "Qty, Qty_in, Qty_out) Values (?, ?, ?, 1, ?, 20240301, 1, 1, ?, ?, ?)",
            {store, type, number, item, in + out, in, out});
    };
    // Lines written past the engine: the stock table does not know them.
    document(1, 2, 50, "A2", 0, 4);
    document(1, 2, 51, "A4", 0, 1);
    document(2, 1, 52, "A1", 5, 0);
    document(2, 4, 53, "A1", 0, 5, 1);  // 5 of A1 from store 2 to store 1 ...
    document(1, 2, 54, "A1", 0, 5);     // ... issued there
    struct Case {
        const char* typed;
        int a2, a4;  // the lines' quantities
    };
    auto& f = NewVoucher();
    for (const Case& c : {Case{"0", 4, 1}, Case{"3", 3, 3}}) {
        SCOPED_TRACE(c.typed);
        // Each case on the documents above alone; the fill's rebuild mends the stock table.
        db.Execute("Delete From Trans_b Where Trans_type = 3");
        db.Execute("Delete From Trans_a Where Trans_type = 3");
        if (f.HasHeader()) {
            Ui().Click(f.btnAdd);
            Type(Ui(), f.xTrans_date, "20240305");
            Ui().Click(f.btnSave);
        }
        Ui().Click(f.btnfill);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        EXPECT_EQ(Ui().Dialogs().back().Text, "Items with negative stock will be adjusted to be zero.");
        Ui().Answer(mrYes);
        // "Initial qty value for all items.": the quantity typed.
        auto* prompt = tallyra::testing::ShownForm(Module(), "TextPrompt");
        ASSERT_NE(prompt, nullptr);
        Ui().SetText(*dynamic_cast<TUniEdit*>(prompt->FindControl("edtText")), c.typed);
        Ui().Click(*prompt->FindControl("btnOk"));
        EXPECT_EQ(TakeMessage(), "Items stock and Ledger Recalculated");
        EXPECT_EQ(Count("Trans_b", "Trans_type = 3 And Trans_id = ?", {f.CurrentNumber()}), 2);
        EXPECT_EQ(db.Scalar("Select Qty_in From Trans_b Where Trans_type = 3 And Trans_id = ? And Item_id = 'A2'",
                            {f.CurrentNumber()})
                      .AsCurrency(),
                  Currency(c.a2));
        EXPECT_EQ(db.Scalar("Select Qty_in From Trans_b Where Trans_type = 3 And Trans_id = ? And Item_id = 'A4'",
                            {f.CurrentNumber()})
                      .AsCurrency(),
                  Currency(c.a4));
        // The issues written past the screens took on the 1st what the stores never held; the
        // fill's adjustment of the 5th gives it back from its own day on, not before.
        ExpectAuditsBreakingOnly("stock-day-not-negative");
        // A voucher with lines: asked nothing, filled with nothing.
        Ui().Click(f.btnfill);
        EXPECT_TRUE(Ui().Dialogs().empty());
    }
    EXPECT_EQ(Count("Trans_b", "Trans_type = 3 And Item_id = 'A1'"), 0);
    ExpectAuditsBreakingOnly("stock-day-not-negative");
}

// A line another user saved while the fill's questions were open: the fill adds nothing,
// rebuilds nothing and says nothing, and the voucher shows that line.
TEST_P(StockAdjustTest, AFillAnsweredAfterAnotherUsersLineLeavesTheVoucherAlone) {
    auto& f = NewVoucher();
    Ui().Click(f.btnfill);
    Ui().Answer(mrYes);
    auto* prompt = tallyra::testing::ShownForm(Module(), "TextPrompt");
    ASSERT_NE(prompt, nullptr);
    Conn().Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Qty_out) Values (1, 3, ?, 1, 'A1', 20240305, 1, 1, 0, 0, 0)",
        {f.CurrentNumber()});
    Ui().SetText(*dynamic_cast<TUniEdit*>(prompt->FindControl("edtText")), "0");
    Ui().Click(*prompt->FindControl("btnOk"));
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 3"), 1);
    EXPECT_TRUE(f.HasLines());
    ExpectAudits();
}

// A rebuild that fails leaves no line and says so, not that it is done.
TEST_P(StockAdjustTest, AFailedRebuildLeavesNoLines) {
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 2, 50, 20240301)");
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Qty_out) Values (1, 2, 50, 1, 'A2', 20240301, 1, 1, 4, 0, 4)");
    if (db.Engine() == db::EngineType::Postgres) {
        db.Execute(
            "Create Function refuse_ledger() Returns trigger Language plpgsql As $$ Begin Raise Exception 'ledger "
            "refused'; End $$");
        db.Execute(
            "Create Trigger refuse_ledger Before Insert Or Update On Items_ledger For Each Row Execute Function "
            "refuse_ledger()");
    } else {
        db.Execute(
            "Create Trigger refuse_ledger Before Insert On Items_ledger Begin Select Raise(Abort, 'ledger refused'); "
            "End");
    }
    auto& f = NewVoucher();
    Ui().Run([&] { f.FillNegativeStock(0); });
    const std::string refusal = TakeMessage();
    EXPECT_EQ(refusal.rfind("Error will fill grid.", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("Failed to fix"), std::string::npos) << refusal;
    EXPECT_EQ(Count("Trans_b", "Trans_type = 3"), 0);
}

TEST_P(StockAdjustTest, TheTotalsFollowTheCurrentLinesDirection) {
    Receive(1, "A2", 3);
    auto& f = NewVoucher();
    AddAdjust(Ui(), f, "A1", "", "2", "");  // cost 2, price 3
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.lbTotalPurchasePrice.Caption(), "4");
    EXPECT_EQ(f.lbTotalSalesPrice.Caption(), "6");
    AddAdjust(Ui(), f, "A2", "", "", "1");  // cost 1, price 2
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.lbTotalPurchasePrice.Caption(), "1");
    EXPECT_EQ(f.lbTotalSalesPrice.Caption(), "2");
    ExpectAudits();
}

TALLYRA_DB_ENGINES(StockAdjustTest);
