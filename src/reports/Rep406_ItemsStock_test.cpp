// The current stock of one store, on both engines: the layout of each grouping, type and
// unit with its variables, zero stock to four decimals, a scanned barcode, the items to be
// requested by their whole stock, the movements of the detailed rows, the order by name,
// every layout's contract, and the PDF in both languages.
#include "reports/Rep406_ItemsStock.h"

#include <gtest/gtest.h>

#include "masterdata/Pickers.h"
#include "reports/CriteriaReportTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

class Rep406Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedStores(2, {1});
        db::Connection& db = Db();
        db.Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (1, 'أغذية', 'Food', 0), "
            "(2, 'حبوب', 'Grains', 0)");
        db.Execute(
            "Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton'), "
            "(3, 'جرام', 'Gram')");
        // A1 and A3 in Food, A2 in Grains; A2 is at its reorder quantity, A1 is not.
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Qty_order) Values "
            "('A1', 'سكر أبيض', 'White sugar', 1, 1, 10), ('A2', 'أرز', 'Rice', 2, 1, 10), "
            "('A3', 'ملح', 'Salt', 1, 1, 0)");
        db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A1', '628100')");
        db.Execute(
            "Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 1, 1, 2, 3), "
            "('A1', 2, 12, 24, 36), ('A1', 3, 0.5, 1, 1.5), ('A2', 1, 1, 5, 6), ('A3', 1, 1, 1, 1)");
        // A1 in two batches (60 and 5), A2 8, A3 received 0.3 and issued 0.1 + 0.2; store 2
        // holds A1 too.
        db.Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Values "
            "(1, 'A1', 1, 20251231, 100, 40, 3), (1, 'A1', 2, 20261231, 5, 0, 0), (1, 'A2', 0, 0, 8, 0, 0), "
            "(1, 'A3', 0, 0, 0.3, 0.1 + 0.2, 0), (2, 'A1', 1, 20251231, 50, 0, 0)");
        db.Execute(
            "Insert Into Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) Values "
            "('A1', 1, 1, 20251231, 2.5, 0)");
        // Received 100 of A1's first batch, sold 38 on invoices and 2 at the till; store 2
        // sent the 8 of A2.
        const auto line = [&db](int store, int type, int id, const char* item, int batch, int exp, int in, int out) {
            db.Execute(
                "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
                "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) Values (?, ?, ?, 1, ?, ?, ?, 20240301, 1, 1, 1, ?, ?)",
                {store, type, id, item, batch, exp, in, out});
        };
        line(1, 5, 1, "A1", 1, 20251231, 100, 0);
        line(1, 7, 2, "A1", 1, 20251231, 0, 38);
        line(2, 4, 3, "A2", 0, 0, 0, 8);
        db.Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id) Values (2, 4, 3, 20240301, "
            "1)");
        db.Execute(
            "Insert Into Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, Exp_date, "
            "Trans_date, Unit_id, Qty, Qty_out) Values (1, 7, 1, 1, 1, 'A1', 1, 20251231, 20240301, 1, 2, 2)");
    }
    // The unit picker of the item in F2, on the space bar in xUnit.
    void PickUnit(TRep406& f, int unitId) {
        Ui().Key(f.Item.xUnit, "Space");
        ChooseInPicker("FormSelectItemUnit", "Unit_id", unitId);
    }
    void TypeItem(TRep406& f, const char* text) {
        Ui().SetChecked(f.Item.C, true);
        Ui().SetText(f.Item.F, text);
        Ui().Change(f.Item.F);
    }
    static std::string Money(const TPrintVariables& variables, const char* name) {
        for (const auto& [n, value] : variables)
            if (n == name) return value.ToText();
        return "?";
    }
};

}  // namespace

TEST_P(Rep406Test, EachGroupingTypeAndUnitHasItsLayout) {
    const struct {
        bool grouped, detailed;
        int unit;  // 0: none
        const char* layout;
        const char *qtyUnit, *cost, *price, *unitName;
    } cases[] = {
        {false, false, 0, "406-1_1", "1", "1", "1", ""},
        {true, false, 0, "406-2_1", "1", "1", "1", ""},
        {false, true, 0, "406-3_1", "1", "1", "1", ""},
        {true, true, 2, "406-4", "12", "24", "36", "Carton"},
        {false, false, 2, "406-1", "12", "24", "36", "Carton"},
        // A unit of less than one base unit shows base units.
        {false, false, 3, "406-1_1", "1", "1", "1.5", "Gram"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto& f = Open<TRep406>();
        Ui().SetChecked(f.C5, c.grouped);
        Ui().SetItemIndex(f.G1, c.detailed ? 1 : 0);
        if (c.unit) {
            TypeItem(f, "A1");
            PickUnit(f, c.unit);
            EXPECT_EQ(f.Item.xUnit.Text(), c.unitName);
        }
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(f.LastLayout(), c.layout);
        EXPECT_EQ(Money(f.LastVariables(), "QtyUnit"), c.qtyUnit);
        EXPECT_EQ(Money(f.LastVariables(), "Item_Cost"), c.cost);
        EXPECT_EQ(Money(f.LastVariables(), "Item_Price"), c.price);
        EXPECT_EQ(Money(f.LastVariables(), "UNITNAM"), c.unitName);
        EXPECT_EQ(Money(f.LastVariables(), "StoreName"), "Main");
        // Every layout reads only what the report gives it, in both languages.
        for (bool arabic : {false, true}) EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

TEST_P(Rep406Test, RowsByTheCriteria) {
    const struct {
        const char* name;
        std::function<void(TRep406&)> set;
        const char* column;
        Rows rows;
    } cases[] = {
        // A3's 0.3 received and 0.1 + 0.2 issued is no stock.
        {"zero stock left out", [](auto&) {}, "Item_id", {"A1", "A2"}},
        {"zero stock shown", [&](auto& f) { Ui().SetChecked(f.C6, true); }, "Item_id", {"A1", "A3", "A2"}},
        {"totals sum the batches", [](auto&) {}, "Balance", {"65", "8"}},
        {"by name", [&](auto& f) { Ui().SetChecked(f.C7, true); }, "Item_id", {"A2", "A1"}},
        // A1's second batch (5) is under its reorder quantity, its whole stock (65) is not.
        {"items to be requested", [&](auto& f) { Ui().SetChecked(f.C8, true); }, "Item_id", {"A2"}},
        {"items to be requested apply to totals only",
         [&](auto& f) {
             Ui().SetChecked(f.C8, true);
             Ui().SetItemIndex(f.G1, 1);
         },
         "Item_id",
         {"A1", "A1", "A2"}},
        // The till's 2 are issued beside the invoices' 38: the totals have no till column.
        {"totals issue the invoices and the till", [](auto&) {}, "StockOut", {"40", "0"}},
        {"detailed movements: invoices, the till and transfers in",
         [&](auto& f) { Ui().SetItemIndex(f.G1, 1); },
         "StockOut",
         {"38", "0", "0"}},
        {"detailed till", [&](auto& f) { Ui().SetItemIndex(f.G1, 1); }, "POS", {"2", "0", "0"}},
        {"detailed receipts with transfers",
         [&](auto& f) { Ui().SetItemIndex(f.G1, 1); },
         "StockIn",
         {"100", "0", "8"}},
        {"the batch's price before the unit's cost",
         [&](auto& f) { Ui().SetItemIndex(f.G1, 1); },
         "Purch",
         {"2.5", "2", "5"}},
        {"a group",
         [&](auto& f) {
             Ui().SetChecked(f.Group.C, true);
             Ui().SetText(f.Group.F, "2");
         },
         "Item_id",
         {"A2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep406>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, c.column), c.rows);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep406Test, AScannedBarcodeBecomesItsItem) {
    auto& f = Open<TRep406>();
    TypeItem(f, "628100");
    EXPECT_EQ(f.Item.F.Text(), "A1");
    EXPECT_EQ(f.Item.Name.Text(), "White sugar");
    // Another text is an item number as typed; the unit picker needs a known item.
    TypeItem(f, "A2");
    EXPECT_EQ(f.Item.Name.Text(), "Rice");
    TypeItem(f, "NOPE");
    EXPECT_EQ(f.Item.Name.Text(), "");
    Ui().Key(f.Item.xUnit, "Space");
    EXPECT_EQ(Shown("FormSelectItemUnit"), nullptr);
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_TRUE(Column(f, "Item_id").empty());
}

TEST_P(Rep406Test, PrintsInCartonsInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep406>();
        TypeItem(f, "A1");
        PickUnit(f, 2);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(f.LastLayout(), "406-1");
        // Names in logical order, numbers left to right: 65 pieces are 5.42 cartons worth
        // 130.00 at 24 a carton.
        for (const char* text : {arabic ? "سكر أبيض" : "White sugar", arabic ? "كرتون" : "Carton", "5.42", "130.00"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        Ui().CloseForm(f);
    }
}

TALLYRA_DB_ENGINES(Rep406Test);
