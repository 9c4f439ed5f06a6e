// The stocktaking sheet: counted lines and their differences (an item counted in two units
// shares one difference), the refusals of bad lines and headers, the fill, the store
// change, the go-to, filter and sort of the lines, and the adaptation into an adjustment
// with the sheet frozen afterwards.
#include "inventory/Stock_Taking.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "inventory/StockTakingTestSupport.h"
#include "inventory/Stock_Adjust.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

const char* const kFrozen = "This StockTaking converted to an adjustment and can't be edited or deleted";

class StockTakingTest : public tallyra::testing::StockTakingTest {
protected:
    // "Adapt" answered Yes; the adjustment's number from the closing message.
    std::string Adapt(TStockTaking& f) {
        Ui().Click(f.btnadapt);
        if (Ui().Dialogs().empty()) return "";
        if (Ui().Dialogs().back().Text.rfind("Will post StockTaking no.", 0) != 0) return TakeMessage();
        Ui().Answer(mrYes);
        return TakeMessage();
    }
    // The answers to "Fill Grid"'s two questions.
    void Fill(TStockTaking& f, bool onlyStockRows) {
        Ui().Click(f.btnFill);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        EXPECT_EQ(Ui().Dialogs().back().Text, "Stocktaking will be done to items");
        Ui().Answer(mrYes);
        EXPECT_EQ(Ui().Dialogs().back().Text, "Fill grid with only items that has transaction in or out.");
        Ui().Answer(onlyStockRows ? mrYes : mrNo);
        EXPECT_EQ(TakeMessage(), "");
    }
};

}  // namespace

// 10 on the books: 7 pieces leave 3 short; a box of 6 more makes the item 3 over, on both
// of its lines; deleting the box gives the pieces their 3 back.
TEST_P(StockTakingTest, LinesOfOneItemShareTheBalanceLessEverythingCounted) {
    Receive(1, "A1", 10);
    Receive(1, "A6", 4, 7, 20251231);
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    AddLine(Ui(), f, "A1", "1", "7");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(10, 3, 7));
    AddLine(Ui(), f, "A1", "3", "1");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Line(f, "Unit_qty").AsCurrency(), Currency(6));
    EXPECT_EQ(Figures(sheet, "A1", 3), Fig(10, -3, 1));
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(10, -3, 7));
    // The same item and unit once more.
    AddLine(Ui(), f, "A1", "1", "2");
    EXPECT_EQ(TakeMessage(), "Duplicated record.");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Count("Stock_b"), 2);
    // A batch counts on its own.
    AddLine(Ui(), f, "A6", "1", "4", "7", "20251231");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A6", 1), Fig(4, 0, 4));
    // The box goes: the pieces are 3 short again.
    Ui().Run([&] { f.db2.Locate("Unit_id", 3); });
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(10, 3, 7));
    // An edited count moves its item's difference.
    Ui().Run([&] { f.db2.Locate("Item_id", "A1"); });
    TypeCell(Ui(), f, "Qty", "12");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(10, -2, 12));
    EXPECT_EQ(f.lbTotalSalesPrice.Caption(), "44");  // 12 x 3, and 4 x 2 of A6
    ExpectAudits();
}

TEST_P(StockTakingTest, BadLinesAreRefusedWithTheirText) {
    auto& f = NewSheet();
    struct Case {
        const char *item, *unit, *qty, *batch, *refusal;
    };
    for (const Case& c :
         {Case{"A1", "1", "-1", "", "Invalid quantity value."}, Case{"A2", "3", "1", "", "Please select item unit ."},
          Case{"ZZ", "", "1", "", "Incorrect item number."},
          Case{"A6", "1", "1", "-1", "Either batch number or expire date incorrect."}}) {
        SCOPED_TRACE(std::string(c.item) + "/" + c.unit + "/" + c.qty);
        AddLine(Ui(), f, c.item, c.unit, c.qty, c.batch, *c.batch ? "20251231" : "");
        const std::string refusal = TakeMessage();
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        Ui().Click(f.btnCancel2);
    }
    EXPECT_EQ(Count("Stock_b"), 0);
}

// A store that is none, a date that is none, and a number past the 16-bit column: each
// refused with its text, nothing saved.
TEST_P(StockTakingTest, TheHeaderIsCheckedAndSheetNumbersStopAt32767) {
    Conn().Db().Execute("Insert Into Stock_a (Store_id, Trans_id, Trans_date, Posted) Values (2, 32767, 20240301, 0)");
    auto& f = Open<TStockTaking>();
    for (auto [store, date, refusal] :
         {std::tuple{"9", "20240305", "Please, Enter a valid Store No."},
          std::tuple{"1", "20241399", "Invalid date value. Type it as dd-mm-yyyy."},  // refused as typed
          std::tuple{"1", "20240305", "The numbers of this kind of document have reached their limit (32767)."}}) {
        Type(Ui(), f.xStore_id, store);
        Type(Ui(), f.xTrans_date, date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), refusal);
    }
    EXPECT_EQ(Count("Stock_a"), 1);
}

TEST_P(StockTakingTest, ASheetWithoutLinesStaysAndAddWaitsForALine) {
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    Ui().Click(f.btnAdd);
    EXPECT_EQ(f.CurrentNumber(), sheet);  // nothing new while this one counts nothing
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Stock_a", "Trans_id = ?", {sheet}), 1);
    auto& g = Open<TStockTaking>();
    Ui().Click(g.btnCancel);
    EXPECT_EQ(g.CurrentNumber(), sheet);
    AddLine(Ui(), g, "A1", "1", "1");
    ASSERT_EQ(TakeMessage(), "");
    Ui().Click(g.btnAdd);
    EXPECT_FALSE(g.HasHeader());
}

// Another store's sheet counts another store: the old store's lines go with the change.
TEST_P(StockTakingTest, ChangingTheStoreOfASheetWithLinesRemovesThem) {
    Conn().Db().Execute("Insert Into Stores_user (Store_id, User_id) Values (2, 2)");  // the user works there too
    auto& f = NewSheet();
    AddLine(Ui(), f, "A1", "1", "3");
    ASSERT_EQ(TakeMessage(), "");
    Type(Ui(), f.xStore_id, "2");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Stock_b"), 0);
    EXPECT_EQ(Count("Stock_a", "Store_id = 2 And Trans_id = ?", {f.CurrentNumber()}), 1);
}

// A in 12 and out 2: one line counting its 10; a second fill adds nothing; the box counted
// first shares the pieces' difference; every item, asked for, gets a line.
TEST_P(StockTakingTest, FillGridCountsEveryStockRowAtItsBalanceOnce) {
    Receive(1, "A1", 12);
    Issue(1, "A1", 2);
    Receive(2, "A2", 5);
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    // A1 partly counted, a box of 6 of its 10: the fill's piece line counts the 4 left, so
    // the sheet counts the balance once and shows no difference.
    AddLine(Ui(), f, "A1", "3", "1");
    ASSERT_EQ(TakeMessage(), "");
    Fill(f, true);
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(10, 0, 4));
    EXPECT_EQ(Figures(sheet, "A1", 3), Fig(10, 0, 1));
    EXPECT_EQ(Count("Stock_b"), 2);  // store 2's A2 is not this sheet's
    Fill(f, true);
    EXPECT_EQ(Count("Stock_b"), 2);
    Fill(f, false);
    EXPECT_EQ(Count("Stock_b", "Store_id = 1"), 5);  // A2, A4 and A6 at 0; the kits A3 and A5 by their parts
    EXPECT_EQ(Figures(sheet, "A2", 1), Fig(0, 0, 0));
    EXPECT_EQ(Count("Stock_b", "Store_id <> 1"), 0);
    ExpectAudits();
}

// A sheet counts the shelf of its own day: 10 received on 1 March, 3 issued on 10 March; a
// sheet dated 5 March that counts 10 (typed, or filled in) shows no difference, adapting
// moves nothing, and 7 stay on hand.
TEST_P(StockTakingTest, ASheetCountsTheShelfOfItsOwnDay) {
    PostVoucherLine(1, 1, "A1", Currency(10), 0, 0, 20240301);
    PostVoucherLine(2, 1, "A1", Currency(3), 0, 0, 20240310);
    auto& f = NewSheet("20240305");
    const int32_t sheet = f.CurrentNumber();
    AddLine(Ui(), f, "A1", "1", "10");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(10, 0, 10));
    EXPECT_EQ(Adapt(f), "StockTaking converted to Adjustment no. (1).");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 3"), 0);
    EXPECT_EQ(StockRow(1, "A1").in - StockRow(1, "A1").out, Currency(7));
    ExpectAudits();

    auto& filled = NewSheet("20240305");
    Fill(filled, true);
    EXPECT_EQ(Figures(filled.CurrentNumber(), "A1", 1), Fig(10, 0, 10));
    // Today's sheet counts today's shelf.
    auto& today = NewSheet(IntDateToText(TodayIntDate(), false));
    Fill(today, true);
    EXPECT_EQ(Figures(today.CurrentNumber(), "A1", 1), Fig(7, 0, 7));
    ExpectAudits();
}

// An open booking's goods stay on the shelf until they leave: 10 received, 3 booked, the
// shelf counted at 10 (typed, or filled in) is no difference, and adapting moves nothing.
TEST_P(StockTakingTest, AnOpenBookingIsCountedOnTheShelf) {
    Receive(1, "A1", 10);
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Posted, Deleted) Values (1, 9, 1, "
               "20240305, 0, 0)");
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) Values (1, 9, 1, 1, 'A1', 0, 0, 20240305, 1, 1, 3, 0, 3)");
    TTStock& stock = *Module().Stock;
    ASSERT_TRUE(stock.DoReserveStock("1", "A1", 0, 0, 1, 1, 3)) << stock.ErrorMsg;
    stock.DoUpdateItemLedger("1", "A1", 2024, 3, 0, 3);
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    AddLine(Ui(), f, "A1", "1", "10");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A1", 1), Fig(10, 0, 10));
    EXPECT_EQ(Adapt(f), "StockTaking converted to Adjustment no. (1).");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 3"), 0);
    EXPECT_EQ(StockRow(1, "A1").in, Currency(10));
    ExpectAudits();

    auto& filled = NewSheet();
    Fill(filled, true);
    EXPECT_EQ(Figures(filled.CurrentNumber(), "A1", 1), Fig(10, 0, 10));
    ExpectAudits();
}

// Fractional stock counted exactly: no line shows a difference, on a typed line, a filled
// sheet or after a recount, and adapting the sheet moves nothing.
TEST_P(StockTakingTest, AFractionalBalanceCountedExactlyIsNoDifference) {
    const std::pair<const char*, const char*> received[] = {{"A1", "2.5"}, {"A2", "3.5"}, {"A4", "0.4"}};
    for (const auto& [item, qty] : received) Receive(1, item, *Currency::Parse(qty));
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    for (const auto& [item, qty] : received) AddLine(Ui(), f, item, "1", qty);
    ASSERT_EQ(TakeMessage(), "");
    for (const auto& [item, qty] : received) {
        SCOPED_TRACE(item);
        const TFigures exact{*Currency::Parse(qty), Currency(), *Currency::Parse(qty)};
        EXPECT_EQ(Figures(sheet, item, 1), exact);
    }
    // A box of A1 counted and taken away again: the remaining line is recounted.
    AddLine(Ui(), f, "A1", "3", "1");
    Ui().Run([&] { f.db2.Locate("Unit_id", 3); });
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A1", 1), (TFigures{*Currency::Parse("2.5"), Currency(), *Currency::Parse("2.5")}));
    EXPECT_EQ(Adapt(f), "StockTaking converted to Adjustment no. (1).");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 3"), 0);
    for (const auto& [item, qty] : received) EXPECT_EQ(StockOf(item), *Currency::Parse(qty)) << item;
    ExpectAudits();

    auto& filled = NewSheet();
    const int32_t second = filled.CurrentNumber();
    Fill(filled, true);
    for (const auto& [item, qty] : received) {
        SCOPED_TRACE(item);
        EXPECT_EQ(Figures(second, item, 1), (TFigures{*Currency::Parse(qty), Currency(), *Currency::Parse(qty)}));
    }
    ExpectAudits();
}

TEST_P(StockTakingTest, GotoByATypedDateAndByTheLinesItem) {
    auto& f = NewSheet("20190704");
    AddLine(Ui(), f, "A1", "1", "1");
    auto& g = NewSheet("20190703");
    AddLine(Ui(), g, "A2", "1", "1");
    AddLine(Ui(), g, "A1", "1", "1");
    const int32_t third = g.CurrentNumber();
    Ui().Run([&] { g.GotoText(g.Member().Goto[0], "1"); });
    ASSERT_EQ(g.CurrentNumber(), 1);
    Ui().Run([&] { g.GotoText(g.Member().Goto[1], "20190703"); });
    EXPECT_EQ(g.CurrentNumber(), third);
    Ui().Run([&] { g.GotoText(g.Member().Goto[1], "3 July"); });
    EXPECT_EQ(TakeMessage(), "The specified record not found.");

    Ui().Run([&] { g.GotoItemCode("a2"); });
    EXPECT_EQ(Line(g, "Item_id").AsString(), "A2");
    Ui().Run([&] { g.GotoItemName("Appl"); });  // A1's English name
    EXPECT_EQ(Line(g, "Item_id").AsString(), "A1");
    Ui().Run([&] { g.GotoItemCode("A9"); });
    EXPECT_EQ(TakeMessage(), "Item code not found.");
    Ui().Run([&] { g.GotoItemName("O'Br"); });
    EXPECT_EQ(TakeMessage(), "Item name not found.");
}

// The filter's boxes are values, never SQL: a quote is searched as typed, a name in either
// language finds the item, and the sort is one of the menu's orders.
TEST_P(StockTakingTest, TheLinesShownFollowTheFilterAndTheSort) {
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e) Values (4, 'فواكه', 'Fruit')");
    db.Execute("Update Items Set Group_id = 4, Location = 'R1' Where Item_id In ('A1', 'A2')");
    db.Execute("Update Items Set Vendor_id = 1 Where Item_id = 'A4'");
    auto& f = NewSheet();
    for (const char* item : {"A1", "A2", "A4"}) AddLine(Ui(), f, item, "1", "1");
    ASSERT_EQ(TakeMessage(), "");
    auto shown = [&] {
        std::string items;
        for (int r = 0; r < f.db2.RecordCount(); ++r)
            items += f.db2.RowValue(r, f.db2.FieldByName("Item_id").Index()).AsString() + " ";
        return items;
    };
    struct Case {
        const char *code, *name, *location, *group;
        const char* items;
    };
    for (const Case& c :
         {Case{"", "", "", "4", "A1 A2 "}, Case{"a", "", "", "", "A1 A2 A4 "}, Case{"", "apr", "", "", "A2 "},
          Case{"", "", "R1", "", "A1 A2 "}, Case{"", "x' Or '1'='1", "", "", ""}, Case{"", "", "", "", "A1 A2 A4 "}}) {
        SCOPED_TRACE(std::string(c.code) + c.name + c.location + c.group);
        Ui().SetText(f.xItem_code, c.code);
        Ui().SetText(f.xItem_Name, c.name);
        Ui().SetText(f.xItemloc, c.location);
        Ui().SetText(f.xGroup_id, c.group);
        Ui().Click(f.btnSearch);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(shown(), c.items);
    }
    f.F4.Text = "1";
    Ui().Click(f.btnSearch);
    EXPECT_EQ(shown(), "A4 ");
    f.F4.Text = "";
    Ui().Click(f.btnSearch);
    Ui().Click(f.mSortCodeDesc);
    EXPECT_EQ(shown(), "A4 A2 A1 ");
    Ui().Click(f.mSortNameAsc);  // Apple, Apricot, Avocado...
    EXPECT_EQ(shown().substr(0, 6), "A1 A2 ");
}

// 3 short, 2 over, and an item counted in pieces and a box once: one adjustment of three
// lines, the sheet frozen and showing it, the adjustment showing the sheet.
TEST_P(StockTakingTest, AdaptingTurnsTheDifferencesIntoOneAdjustment) {
    Receive(1, "A1", 10);
    Receive(1, "A2", 10);
    Receive(1, "A4", 10);
    auto& f = NewSheet();
    const int32_t sheet = f.CurrentNumber();
    AddLine(Ui(), f, "A1", "1", "7");
    AddLine(Ui(), f, "A1", "3", "1");   // 7 + 6 = 13: 3 over
    AddLine(Ui(), f, "A2", "1", "7");   // 3 short
    AddLine(Ui(), f, "A4", "1", "12");  // 2 over
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Adapt(f), "StockTaking converted to Adjustment no. (1).");
    EXPECT_EQ(f.xV_Serial_id.Text(), "1");
    const db::RecordSet lines = Conn().Db().Query(
        "Select Item_id, Qty_in, Qty_out, Unit_qty From Trans_b Where Trans_type = 3 Order By Row_id");
    ASSERT_EQ(lines.RowCount(), 3u);
    EXPECT_EQ(lines.Value(0, 0).AsString() + lines.Value(0, 1).AsCurrency().ToString(), "A13");
    EXPECT_EQ(lines.Value(1, 0).AsString() + lines.Value(1, 2).AsCurrency().ToString(), "A23");
    EXPECT_EQ(lines.Value(2, 0).AsString() + lines.Value(2, 1).AsCurrency().ToString(), "A42");
    EXPECT_EQ(StockRow(1, "A1").in - StockRow(1, "A1").out, Currency(13));
    EXPECT_EQ(StockRow(1, "A2").in - StockRow(1, "A2").out, Currency(7));
    EXPECT_EQ(LedgerMonth(1, "A2", 2024, 3).out, Currency(3));
    ExpectAudits();

    struct Step {
        const char* name;
        std::function<void()> act;
    };
    for (const Step& s : {Step{"header", [&] { Type(Ui(), f.xRemarks, "x"); }},
                          // The line toolbar and grid are locked; their actions refuse as well.
                          Step{"new line", [&] { Ui().Run([&] { f.AddLine(); }); }},
                          Step{"line edit", [&] { Ui().Run([&] { f.db2.Edit(); }); }},
                          Step{"line delete", [&] { Ui().Run([&] { f.DeleteLineAsked(); }); }},
                          Step{"fill", [&] { Ui().Click(f.btnFill); }}, Step{"adapt", [&] { Ui().Click(f.btnadapt); }},
                          Step{"delete", [&] { Ui().Click(f.btnDel); }}}) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(TakeMessage(), kFrozen);
        if (f.db1.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel);
    }
    EXPECT_FALSE(f.Toolbar2.Enabled());
    EXPECT_EQ(Count("Trans_a", "Trans_type = 3"), 1);
    EXPECT_EQ(Count("Stock_b", "Trans_id = ?", {sheet}), 4);

    auto& adjust = Open<TStockAdjust>();
    Ui().Click(adjust.btnCancel);  // the new voucher given up: the last one shows
    ASSERT_EQ(adjust.CurrentNumber(), 1);
    EXPECT_EQ(adjust.xSerial_id.Text(), std::to_string(sheet));
    ExpectAudits();
}

// A shortage the store can no longer cover: the engine's text, and nothing changes.
TEST_P(StockTakingTest, AShortageBeyondTheBalanceChangesNothing) {
    Receive(1, "A2", 10);
    auto& f = NewSheet();
    AddLine(Ui(), f, "A2", "1", "7");
    ASSERT_EQ(TakeMessage(), "");
    Issue(1, "A2", 9);
    const std::string refusal = Adapt(f);
    EXPECT_NE(refusal.find("A2"), std::string::npos) << refusal;
    EXPECT_EQ(Count("Trans_a", "Trans_type = 3"), 0);
    EXPECT_EQ(Count("Stock_a", "Posted = 0"), 1);
    EXPECT_EQ(StockRow(1, "A2").in - StockRow(1, "A2").out, Currency(1));
    EXPECT_TRUE(f.Toolbar2.Enabled());
    ExpectAudits();
}

// A sheet counted in February files its difference in February, against what the shelf
// held then. 10 came in on 1 February and 8 left in April: counting 5 on 15 February would
// leave April's 8 resting on 5, so the shortage is refused and nothing changes. Goods that
// came in April were not there in February: counting 2 of them then is 2 found.
TEST_P(StockTakingTest, ACountedMonthIsHeldForTheMonthsAfterIt) {
    PostVoucherLine(1, 1, "A2", Currency(10), 0, 0, 20240201);
    PostVoucherLine(2, 1, "A2", Currency(8), 0, 0, 20240410);
    PostVoucherLine(1, 1, "A4", Currency(10), 0, 0, 20240410);
    auto& f = NewSheet("20240215");
    const int32_t sheet = f.CurrentNumber();
    AddLine(Ui(), f, "A2", "1", "5");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(sheet, "A2", 1), Fig(10, 5, 5));
    const std::string refusal = Adapt(f);
    EXPECT_NE(refusal.find("A2"), std::string::npos) << refusal;
    EXPECT_EQ(Count("Trans_a", "Trans_type = 3"), 0);
    EXPECT_EQ(Count("Stock_a", "Posted = 0"), 1);
    EXPECT_EQ(StockRow(1, "A2").in - StockRow(1, "A2").out, Currency(2));
    EXPECT_EQ(LedgerMonth(1, "A2", 2024, 2).out, Currency());
    ExpectAudits();

    auto& g = NewSheet("20240215");
    AddLine(Ui(), g, "A4", "1", "2");  // 2 found
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Figures(g.CurrentNumber(), "A4", 1), Fig(0, -2, 2));
    EXPECT_EQ(Adapt(g), "StockTaking converted to Adjustment no. (1).");
    EXPECT_EQ(LedgerMonth(1, "A4", 2024, 2).in, Currency(2));
    EXPECT_EQ(StockRow(1, "A4").in - StockRow(1, "A4").out, Currency(12));
    ExpectAudits();
}

TALLYRA_DB_ENGINES(StockTakingTest);
