// The receiving voucher: it opens without the Open right, its lines post their base
// quantity (3 cartons of 12 = 36; 36 -> 40 posts 4; a new batch moves the whole receipt),
// a receipt issued since cannot be taken back, only a barcode fills a line's defaults, and
// a saved voucher's new store and date carry every line's stock and ledger with them.
#include "inventory/Stock_In.h"

#include <gtest/gtest.h>

#include "common/UniFormCalendar.h"
#include "inventory/StockVoucherTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class StockInTest : public tallyra::testing::StockVoucherTest {};

}  // namespace

TEST_P(StockInTest, OpensWithoutTheOpenRightOnANewVoucherOfTheCurrentStore) {
    Session().LoginStaff({{"Stock_In", false, true, true, true}});
    auto& f = Open<TStockIn>();
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.db1.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f.db1.FieldByName("Store_id").AsInteger(), 1);
    EXPECT_EQ(f.db1.FieldByName("Trans_type").AsInteger(), 1);
    EXPECT_EQ(f.cbStore.Text(), "Main store");
    // Space in the unit column is at index 4, or 2 without batches and expiry dates.
    EXPECT_EQ(f.G.Columns()[4].FieldName, "Unit_id");
    Ui().CloseForm(f);
    Module().SetupData.UseExpireDate = false;
    auto& plain = Open<TStockIn>();
    EXPECT_EQ(plain.G.Columns()[2].FieldName, "Unit_id");
}

TEST_P(StockInTest, LinesPostTheirBaseQuantityAndEditsTheDifference) {
    auto& f = Open<TStockIn>();
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    // 3 cartons of 12.
    AddLine(Ui(), f, "A1", "2", "3");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Line(f, "Qty_in").AsCurrency(), Currency(36));
    EXPECT_EQ(StockRow(1, "A1").in, Currency(36));
    EXPECT_EQ(LedgerMonth(1, "A1", 2024, 3).in, Currency(36));
    // A new sales price moves no stock (the item's stored price is asked about).
    TypeCell(Ui(), f, "Price", "5");
    Ui().Click(f.btnSave2);
    EXPECT_NE(TakeMessage().find("Fix sales price(A1)"), std::string::npos);
    EXPECT_EQ(StockRow(1, "A1").in, Currency(36));
    // 36 -> 40 base units posts 4.
    TypeCell(Ui(), f, "Unit_id", "1");
    TypeCell(Ui(), f, "Qty", "40");
    Ui().Click(f.btnSave2);
    TakeMessage();
    EXPECT_EQ(StockRow(1, "A1").in, Currency(40));
    EXPECT_EQ(LedgerMonth(1, "A1", 2024, 3).in, Currency(40));
    EXPECT_EQ(f.lbTotalSalesPrice.Caption(), "200");

    // Another batch takes the whole receipt from the old batch to the new one.
    AddLine(Ui(), f, "A6", "1", "5", "7", "20251231");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A6", 7, 20251231).in, Currency(5));
    TypeCell(Ui(), f, "Batch_id", "8");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(StockRow(1, "A6", 7, 20251231).in, Currency());
    EXPECT_EQ(StockRow(1, "A6", 8, 20251231).in, Currency(5));
    EXPECT_EQ(LedgerMonth(1, "A6", 2024, 3).in, Currency(5));

    // Part of it issued since: the line cannot be taken back, and stays.
    Issue(1, "A6", 2, 8, 20251231);
    Ui().Click(f.btnDel2);
    EXPECT_NE(TakeMessage().find("[AddToStock]"), std::string::npos);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 1 And Item_id = 'A6'"), 1);
    EXPECT_EQ(StockRow(1, "A6", 8, 20251231).in, Currency(5));
    // The first line goes: its receipt is taken back from stock and month.
    Ui().SelectCell(f.G, 0, 0);
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A1").in, Currency());
    EXPECT_EQ(LedgerMonth(1, "A1", 2024, 3).in, Currency());
    ExpectAudits();
}

// A line's item changed after its unit was chosen: the save reads the factor of the line's
// own item and unit. A1 in cartons of 12 chosen, then the item changed to A4, whose carton
// holds 6: 2 cartons receive 12 pieces of A4, not 24.
TEST_P(StockInTest, AnItemChangedAfterItsUnitTakesItsOwnUnitsFactor) {
    Conn().Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A4', 2, 6, 6, 12)");
    auto& f = Open<TStockIn>();
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A1");
    TypeCell(Ui(), f, "Unit_id", "2");
    TypeCell(Ui(), f, "Item_id", "A4");
    TypeCell(Ui(), f, "Qty", "2");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Line(f, "Unit_qty").AsCurrency(), Currency(6));
    EXPECT_EQ(Line(f, "Qty_in").AsCurrency(), Currency(12));
    EXPECT_EQ(StockRow(1, "A4").in, Currency(12));
    EXPECT_EQ(LedgerMonth(1, "A4", 2024, 3).in, Currency(12));
    ExpectAudits();
}

TEST_P(StockInTest, OnlyABarcodeFillsTheLinesDefaults) {
    auto& f = Open<TStockIn>();
    Ui().Click(f.btnSave);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A1");
    EXPECT_TRUE(Line(f, "Unit_id").IsNothing());
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency());
    TypeCell(Ui(), f, "Item_id", "6281000000011");
    EXPECT_EQ(Line(f, "Item_id").AsString(), "A1");
    EXPECT_EQ(Line(f, "Unit_id").AsInt(), 1);
    EXPECT_EQ(Line(f, "Unit_qty").AsCurrency(), Currency(1));
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(3));
    EXPECT_EQ(Line(f, "Qty").AsCurrency(), Currency(1));
    // Typing into batch or expiry is for items kept by date.
    const int batchColumn = 2;
    TypeCell(Ui(), f, "Batch_id", "7");
    EXPECT_EQ(Line(f, "Batch_id").AsInt(), 0);
    bool locked = false;
    Ui().Run([&] { locked = f.G.CellReadOnly(0, batchColumn); });
    EXPECT_TRUE(locked);
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A1").in, Currency(1));
    // Space in the expiry cell of an item kept by date: the calendar gives the date.
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    Ui().SelectCell(f.G, f.db2.RecNo() - 1, 3);
    Ui().Key(f.G, "Space");
    auto* calendar = dynamic_cast<TTUniFormCalendar*>(tallyra::testing::ShownForm(Module(), "TUniFormCalendar"));
    ASSERT_NE(calendar, nullptr);
    for (auto [box, text] : {std::pair{&calendar->edtDay, "31"}, std::pair{&calendar->edtMonth, "12"},
                             std::pair{&calendar->edtYear, "2025"}})
        Type(Ui(), *box, text);
    Ui().Click(calendar->btnOk);
    EXPECT_EQ(Line(f, "Exp_date").AsInt(), 20251231);
    ExpectAudits();
}

// A voucher given another store takes its receipts there and its lines follow; a new date
// moves every line's ledger month. Its number is past 32767, as numbers of type 1 go on
// over the stores.
TEST_P(StockInTest, AStoreOrDateChangeCarriesEveryLine) {
    Conn().Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (2, 1, 39999, 20240101)");
    auto& f = Open<TStockIn>();
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    ASSERT_EQ(f.CurrentNumber(), 40000);
    AddLine(Ui(), f, "A1", "2", "3");
    AddLine(Ui(), f, "A2", "1", "5");
    ASSERT_EQ(TakeMessage(), "");

    Type(Ui(), f.xStore_id, "3");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockRow(1, "A1").in - StockRow(1, "A1").out, Currency());
    EXPECT_EQ(StockRow(3, "A1").in, Currency(36));
    EXPECT_EQ(StockRow(3, "A2").in, Currency(5));
    EXPECT_EQ(Count("Trans_b", "Trans_id = 40000 And Store_id = 3"), 2);
    ExpectAudits();

    Type(Ui(), f.xTrans_date, "20240415");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(LedgerMonth(3, "A1", 2024, 3).in, Currency());
    EXPECT_EQ(LedgerMonth(3, "A1", 2024, 4).in, Currency(36));
    EXPECT_EQ(Count("Trans_b", "Trans_id = 40000 And Trans_date = 20240415"), 2);
    ExpectAudits();

    // Goods issued from the new store since: the voucher cannot leave it, nothing moves.
    PostVoucherLine(2, 3, "A1", Currency(10), 0, 0, 20240420);
    Type(Ui(), f.xStore_id, "1");
    Ui().Click(f.btnSave);
    EXPECT_NE(TakeMessage().find("[AddToStock]"), std::string::npos);
    EXPECT_EQ(f.db1.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Count("Trans_a", "Trans_ID = 40000 And Store_id = 3"), 1);
    EXPECT_EQ(Count("Trans_b", "Trans_id = 40000 And Store_id = 3"), 2);
    EXPECT_EQ(StockRow(3, "A1").in, Currency(36));
    Ui().Click(f.btnCancel);
    ExpectAudits();
}

TALLYRA_DB_ENGINES(StockInTest);
