// Barcode label printing: a receiving voucher's label button lists its lines at their
// unit's sales price (again at a second press), a purchase invoice's at its own price; the
// print gives one PDF per printable row with the item's number, name and price, leaving
// out a price of 0 and a deleted item but not a price of 0.40; typed rows are checked;
// both screens open without the Open right.
#include "inventory/Bar_Code_Print.h"

#include <gtest/gtest.h>

#include "inventory/Bar_code_options.h"
#include "inventory/BarcodeLabelTestSupport.h"
#include "inventory/Stock_In.h"
#include "payments/Search_Vendor_Invoice.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class BarCodePrintTest : public tallyra::testing::BarcodeLabelTest {
protected:
    struct TRow {
        std::string item;
        Currency qty, price;
        bool operator==(const TRow&) const = default;
    };
    static std::vector<TRow> Rows(TBarCodePrint& f) {
        std::vector<TRow> rows;
        const int item = f.db2.FieldByName("Item_id").Index(), qty = f.db2.FieldByName("Qty").Index(),
                  price = f.db2.FieldByName("Price").Index();
        for (int r = 0; r < f.db2.RecordCount(); ++r)
            rows.push_back({f.db2.RowValue(r, item).AsString(), f.db2.RowValue(r, qty).AsCurrency(),
                            f.db2.RowValue(r, price).AsCurrency()});
        return rows;
    }
    // A row typed by hand: item, label count and price, saved.
    void TypeRow(TBarCodePrint& f, const std::string& item, const std::string& qty, const std::string& price) {
        Ui().Click(f.btnAdd);
        const int row = f.db2.RecordCount();
        Ui().EditCell(f.G, row, 0, item);
        Ui().EditCell(f.G, row, 2, qty);
        Ui().EditCell(f.G, row, 3, price);
        Ui().Click(f.BtnOk);
    }
    TBarCodePrint* Labels() {
        return dynamic_cast<TBarCodePrint*>(tallyra::testing::ShownForm(Module(), "BarCodePrint"));
    }
};

TEST_P(BarCodePrintTest, AReceivingVoucherListsItsLinesAtTheirUnitPrices) {
    Conn().Db().Execute("Update Items_units Set Price = 0.4 Where Item_id = 'A4' And Unit_id = 1");
    auto& voucher = Open<TStockIn>();
    Type(Ui(), voucher.xTrans_date, "20240305");
    Ui().Click(voucher.btnSave);
    AddLine(Ui(), voucher, "A1", "3", "2");
    AddLine(Ui(), voucher, "A2", "1", "5");
    AddLine(Ui(), voucher, "A4", "1", "1");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_TRUE(voucher.btnBarcodePrint.Visible());

    Ui().Click(voucher.btnBarcodePrint);
    TBarCodePrint* f = Labels();
    ASSERT_NE(f, nullptr);
    const std::vector<TRow> lines = {{"A1", 2, 18}, {"A2", 5, 2}, {"A4", 1, Currency::FromRaw(4000)}};
    EXPECT_EQ(Rows(*f), lines);
    EXPECT_EQ(f->db2.FieldByName("ItemName_e").AsString(), "Banana");
    // A second press while the screen is open lists the voucher again.
    Ui().Click(voucher.btnBarcodePrint);
    ASSERT_EQ(Labels(), f);
    std::vector<TRow> twice = lines;
    twice.insert(twice.end(), lines.begin(), lines.end());
    EXPECT_EQ(Rows(*f), twice);
    EXPECT_EQ(f->G.Columns()[3].Footer, "40.80");

    // A purchase invoice's lines carry their own price; a number without lines adds nothing.
    Conn().Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 5, 77, 20240305)");
    Conn().Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Unit_id, Unit_qty, Qty, Price, "
        "Trans_date) Values (1, 5, 77, 1, 'A2', 1, 1, 3, 7.25, 20240305)");
    Ui().Run([&] { f->FillFromDocument(77, 5); });
    Ui().Run([&] { f->FillFromDocument(78, 5); });
    EXPECT_EQ(Rows(*f).size(), 7u);
    EXPECT_EQ(Rows(*f).back(), (TRow{"A2", 3, Currency::FromRaw(72500)}));
    // "Clear" empties the list; on an empty list it does nothing.
    Ui().Click(f->btnClear);
    EXPECT_TRUE(f->db2.IsEmpty());
    Ui().Click(f->btnClear);
    EXPECT_EQ(TakeMessage(), "");
    ExpectAudits();
}

// One PDF per printable row, its label count as copies: a price of 0 and an item deleted
// since are left out without a word, the rows after them still print, and 0.40 prints.
TEST_P(BarCodePrintTest, PrintsOneLabelSetPerPrintableRow) {
    for (bool arabic : {false, true}) {
        Ui().Run([&] { Module().SetRTL(arabic); });
        Conn().Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('Z9', 'محذوف', 'Gone', 1)");
        auto& f = Open<TBarCodePrint>();
        TypeRow(f, "a1", "2", "12.5");
        TypeRow(f, "A2", "1", "0");
        TypeRow(f, "Z9", "1", "5");
        TypeRow(f, "A4", "1", "0.40");
        TypeRow(f, "A6", "3", "9");
        ASSERT_EQ(TakeMessage(), "");
        ASSERT_EQ(Rows(f).front().item, "A1");
        Conn().Db().Execute("Delete From Items Where Item_id = 'Z9'");

        const auto shown = ShownBy([&] { Ui().Click(f.btnPrint); });
        EXPECT_EQ(shown.message, "");
        ASSERT_EQ(shown.pdfs.size(), 3u);
        struct Label {
            const char *item, *name, *price;
            size_t pages;
        };
        const Label labels[] = {{"A1", arabic ? "أرز مصري" : "Apple juice", "12.50", 2},
                                {"A4", arabic ? "مكرونة" : "Banana", "0.40", 1},
                                {"A6", arabic ? "بيبسي 330" : "Pepsi 330", "9.00", 3}};
        for (size_t i = 0; i < 3; ++i) {
            const std::string& text = shown.pdfs[i];
            for (const char* part : {labels[i].item, labels[i].name, labels[i].price})
                EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
            EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\f')), labels[i].pages) << text;
        }
        Ui().CloseForm(f);
    }
}

// Typed rows: a known item and a label count of 1 to 1000, else refused on the row (which
// stays in edit); print is refused while a row is edited; the buttons follow the state.
TEST_P(BarCodePrintTest, TypedRowsAreCheckedAndPrintWaitsForTheirSave) {
    auto& f = Open<TBarCodePrint>();
    EXPECT_TRUE(f.btnAdd.Enabled());
    EXPECT_FALSE(f.BtnOk.Enabled());
    EXPECT_TRUE(f.btnInv.Enabled());
    struct Case {
        const char *item, *qty, *says;
    };
    for (const Case& c : {Case{"A1", "0", "The label count must be a whole number from 1 to 1000."},
                          Case{"A1", "2.5", "The label count must be a whole number from 1 to 1000."},
                          Case{"A1", "1001", "The label count must be a whole number from 1 to 1000."},
                          Case{"ZZ", "1", "Incorrect item number."}}) {
        TypeRow(f, c.item, c.qty, "3");
        EXPECT_EQ(TakeMessage(), c.says) << c.item << " " << c.qty;
        EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
        EXPECT_FALSE(f.btnAdd.Enabled());
        EXPECT_TRUE(f.BtnOk.Enabled());
        const auto refused = ShownBy([&] { Ui().Click(f.btnPrint); });
        EXPECT_EQ(refused.message, "must save changes before print");
        EXPECT_TRUE(refused.pdfs.empty());
        Ui().Key(f.G, "Escape");
    }
    EXPECT_TRUE(f.db2.IsEmpty());
    EXPECT_TRUE(f.btnAdd.Enabled());
}

// Both screens open without their Open right (their keys are no gate); nobody logged in,
// they close.
TEST_P(BarCodePrintTest, BothScreensOpenWithoutTheOpenRight) {
    Session().LoginStaff(
        {{"Bar_Code_Print", false, false, false, false}, {"Bar_code_options", false, false, false, false}});
    auto& f = Open<TBarCodePrint>();
    Ui().Click(f.btnOption);
    EXPECT_NE(tallyra::testing::ShownForm(Module(), "Barcodeoptions"), nullptr);
    EXPECT_EQ(TakeMessage(), "");
    Ui().CloseForm(f);
    Session().Logout();
    EXPECT_THROW(Open<TBarCodePrint>(), std::runtime_error);
}

// "Add inv.": the invoice search's chosen invoice fills the list at its lines' prices.
TEST_P(BarCodePrintTest, AddInvoiceFillsFromTheChosenInvoice) {
    Conn().Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Net_cost, Amount) "
        "Values (1, 5, 12, 20240305, 1, 40, 0)");
    Conn().Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Unit_id, Unit_qty, Qty, Price, "
        "Trans_date) Values (1, 5, 12, 1, 'A6', 1, 1, 4, 10, 20240305)");
    auto& f = Open<TBarCodePrint>();
    Ui().Click(f.btnInv);
    auto* search = dynamic_cast<TSelectVendorInvoice*>(tallyra::testing::ShownForm(Module(), "SelectVendorInvoice"));
    ASSERT_NE(search, nullptr);
    Ui().Run([&] { search->SetVendor(1); });
    Ui().Click(search->btnOk);
    EXPECT_EQ(Rows(f), (std::vector<TRow>{{"A6", 4, 10}}));
    Ui().Click(f.btnInv);
    search = dynamic_cast<TSelectVendorInvoice*>(tallyra::testing::ShownForm(Module(), "SelectVendorInvoice"));
    ASSERT_NE(search, nullptr);
    Ui().Click(search->btnCancel);
    EXPECT_EQ(Rows(f).size(), 1u);
}

}  // namespace

TALLYRA_DB_ENGINES(BarCodePrintTest);
