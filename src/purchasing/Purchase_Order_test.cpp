// The purchase order through its screen: the header's checks and numbering, the lines'
// item entry (a barcode, the stock figures), their checks and total, the guards of a
// converted, deleted or delivered order, the user without the Edit right, delete and close.
// Orders post nothing: these tests end without the audits.
#include "purchasing/Purchase_Order.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Registries.h"
#include "lib/IntDates.h"
#include "purchasing/PurchaseTestSupport.h"
#include "purchasing/Purchase_Order_Price_Request.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::ShownForm;

namespace {

class PurchaseOrderTest : public tallyra::testing::PurchaseTest {
protected:
    // The screen on a new order of the vendor (chosen in the picker), saved.
    TPurchaseOrder& NewOrder(int vendor = 3) {
        auto& f = Open<TPurchaseOrder>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        ChooseVendor(f, vendor);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    void ChooseVendor(TPurchaseOrder& f, int vendor) {
        Ui().Key(f.xVendor_Code, "Space");
        ChooseInPicker(Ui(), "FormSelectVendor", "Vendor_id", vendor);
    }
    // A new line typed and saved; the message it met, "" for none.
    std::string AddLine(TPurchaseOrder& f, const std::string& item, const std::string& qty,
                        const std::string& cost = "") {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Qty", qty);
        if (!cost.empty()) TypeCell(Ui(), f, "Cost", cost);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (Editing(f.db2)) Ui().Click(f.btnCancel2);
        return message;
    }
    static bool Editing(const Tx60ADODataSet& ds) {
        return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
    }
    std::string Orders() {
        std::string s;
        const db::RecordSet rs = Db().Query(
            "Select a.Trans_id, Count(b.Row_id) From Purchase_a a Left Join Purchase_b b On b.Store_id = a.Store_id "
            "And b.Trans_id = a.Trans_id Group By a.Trans_id Order By a.Trans_id");
        for (size_t r = 0; r < rs.RowCount(); ++r)
            s += rs.Value(r, 0).AsString() + ":" + rs.Value(r, 1).AsString() + " ";
        return s;
    }
};

}  // namespace

// Each check alone on an otherwise good new order, nothing written; then the first number
// of an empty table, numbers over every store, the vendor's names shown.
TEST_P(PurchaseOrderTest, HeaderChecksAndNumbersOverTheWholeTable) {
    struct Case {
        const char* name;
        std::function<void(TPurchaseOrder&)> set;
        const char* message;
    };
    auto vendor = [this](TPurchaseOrder& f, const Variant& id) {
        Ui().Run([&] { f.db1.FieldByName("Vendor_id").SetValue(id); });
    };
    const std::vector<Case> cases{
        {"no vendor", [](auto&) {}, "Incorrect vendor number."},
        {"the general vendor", [&](auto& f) { vendor(f, 0); }, "Incorrect vendor number."},
        {"a vendor that does not exist", [&](auto& f) { vendor(f, 77); }, "Incorrect vendor number."},
        {"a suspended vendor", [&](auto& f) { vendor(f, 2); }, "The specified vendor is suspended."},
        {"an unknown store",
         [&](auto& f) {
             vendor(f, 3);
             Ui().Run([&] { f.db1.FieldByName("Store_id").SetValue(9); });
         },
         "Please, Enetr The Store No."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TPurchaseOrder>();
        ASSERT_EQ(f.db1.State(), TDataSetState::dsInsert);
        c.set(f);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Purchase_a"), 0);
        Ui().CloseForm(f);
    }

    auto& f = NewOrder();
    EXPECT_EQ(f.CurrentNumber(), 1);
    EXPECT_EQ(f.xVendorName.Caption(), "Nile");
    EXPECT_EQ(f.db1.FieldByName("User_id").AsInteger(), 2);
    Db().Execute(
        "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id) Values (2, 1, 7, "
        "20240101, 3)");
    EXPECT_EQ(AddLine(f, "A1", "1"), "");
    Ui().Click(f.btnAdd);
    ChooseVendor(f, 1);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.CurrentNumber(), 8);  // past store 2's order 7
}

// A barcode of one item becomes its number with its unit and the store's figures; the
// quantity is not rounded; the checks of a line in their order; the total follows.
TEST_P(PurchaseOrderTest, LinesTakeTheItemsFiguresAndAreChecked) {
    const int today = TodayIntDate();
    Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A6', '6221000123')");
    Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values (1, 'A6', "
        "0, 0, 40, 5), (2, 'A6', 0, 0, 100, 0)");
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
        "Qty, Qty_out) Values (1, 7, 1, 1, 'A6', ?, 1, 1, 6, 6)",
        {today});
    auto& f = NewOrder();
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "6221000123");
    EXPECT_EQ(f.db2.FieldByName("Item_id").AsString(), "A6");
    EXPECT_EQ(f.db2.FieldByName("Unit_id").AsInteger(), 1);
    EXPECT_EQ(f.db2.FieldByName("CurrentItemQty").AsCurrency(), Currency(35));
    EXPECT_EQ(f.db2.FieldByName("LastMonthSoldItemQty").AsCurrency(), Currency(6));
    TypeCell(Ui(), f, "Qty", "0.5");
    TypeCell(Ui(), f, "Cost", "3");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Qty From Purchase_b Where Item_id = 'A6'").AsCurrency(), *Currency::Parse("0.5"));

    struct Case {
        const char *name, *item, *qty, *message;
    };
    for (const Case& c : {Case{"the item again", "A6", "2", "This item already exist in order"},
                          Case{"a kit", "A5", "1", "Can't add an assembled Item."},
                          Case{"no quantity", "A1", "0", "Invalid quantity value."},
                          Case{"a negative quantity", "A1", "-2", "Invalid quantity value."},
                          Case{"an unknown item", "ZZ", "1", "Incorrect item number."}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddLine(f, c.item, c.qty), c.message);
        EXPECT_EQ(Count("Purchase_b"), 1);
    }
    // A unit the item does not have.
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A2");
    Ui().Run([&] { f.db2.FieldByName("Unit_id").SetValue(2); });
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "Incorrect measurement unit.");
    Ui().Click(f.btnCancel2);

    // A1 in cartons of 12 through the unit picker.
    EXPECT_EQ(AddLine(f, "A1", "2", "30"), "");
    ASSERT_EQ(f.db2.FieldByName("Item_id").AsString(), "A1");
    Ui().Run([&] { f.db2.Edit(); });
    Ui().Run([&] { f.db2.FieldByName("Unit_id").SetValue(2); });
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Unit_qty From Purchase_b Where Item_id = 'A1'").AsCurrency(), Currency(12));
    EXPECT_EQ(f.db1.FieldByName("Items_cost").AsCurrency(), *Currency::Parse("61.5"));  // 0.5 x 3 + 2 x 30
}

// A user without Edit fills a new order, but once it is left cannot change it; a converted
// order refuses every change with 10 and a deleted one with 8; a delivered line is left
// as it is, without a word.
TEST_P(PurchaseOrderTest, GuardsOfRightsConvertedDeletedAndDeliveredOrders) {
    Session().LoginStaff({{"Purchase_Order", true, true, false, true}});
    auto& f = NewOrder();
    EXPECT_EQ(AddLine(f, "A1", "3"), "");
    EXPECT_EQ(AddLine(f, "A2", "4"), "");
    Ui().Click(f.btnRefresh);  // the list read again: the order is no longer new
    ASSERT_EQ(f.CurrentNumber(), 1);
    EXPECT_EQ(AddLine(f, "A6", "1"), "Sorry, you are not permitted to edit.");
    EXPECT_EQ(Count("Purchase_b"), 2);

    LoginStaff();
    auto& g = Open<TPurchaseOrder>();
    Ui().Run([&] { g.OpenOn(1); });
    ASSERT_EQ(g.CurrentNumber(), 1);
    Db().Execute("Update Purchase_b Set Delivered = 1 Where Item_id = 'A2'");
    Ui().Click(g.btnRefresh);
    ASSERT_TRUE(g.db2.Locate("Item_id", Variant("A2")));
    Ui().Click(g.btnDel2);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Purchase_b"), 2);

    struct Case {
        const char* name;
        const char* sql;
        const char* message;
    };
    for (const Case& c : {Case{"converted", "Update Purchase_a Set Posted = 1, Invoice_id = 5",
                               "This Order converted to an invoice and can't be edited or deleted"},
                          Case{"deleted", "Update Purchase_a Set Deleted = 1",
                               "Editing or deleteing is not allowed because this transaction is already deleted."}}) {
        SCOPED_TRACE(c.name);
        Module().SetupData.Show_Del_Document = true;
        Db().Execute(c.sql);
        Ui().Click(g.btnRefresh);
        ASSERT_EQ(g.CurrentNumber(), 1);
        // A deleted order's line toolbar is off; a converted one refuses the new line.
        if (std::string(c.name) == "deleted")
            EXPECT_FALSE(g.Toolbar2.Enabled);
        else
            EXPECT_EQ(AddLine(g, "A6", "1"), c.message);
        Ui().Key(g.xVendor_Code, "Space");
        EXPECT_EQ(TakeMessage(), c.message);
        Ui().Click(g.btnDel);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Purchase_b"), 2);
        Db().Execute("Update Purchase_a Set Posted = 0, Deleted = 0, Invoice_id = 0");
    }
}

// Delete asks with the order's number and marks an order with lines (gone from the list
// without the show-deleted option); Add does nothing on an order without lines; closing
// drops a header left without lines.
TEST_P(PurchaseOrderTest, DeleteAddAndCloseOnEmptyOrders) {
    auto& f = NewOrder();
    Ui().Click(f.btnAdd);
    EXPECT_EQ(f.CurrentNumber(), 1);  // no lines: Add stays
    EXPECT_EQ(AddLine(f, "A1", "3"), "");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Attempt to delete purchase order no.(1).");
    EXPECT_EQ(Db().Scalar("Select Deleted From Purchase_a Where Trans_id = 1").AsInt(), 1);
    EXPECT_EQ(f.DocumentCount(), 0);

    auto& g = NewOrder(1);
    EXPECT_EQ(g.CurrentNumber(), 2);
    Ui().CloseForm(g);
    EXPECT_EQ(Orders(), "1:1 ");
}

// The command needs a branch and the Open right; the print button prints the order.
TEST_P(PurchaseOrderTest, OpensFromItsCommandAndPrints) {
    Session().LoginStaff({}, 2, "ali", 0);
    Ui().Run([] { CallRegisteredProc("PurchaseOrder"); });
    EXPECT_EQ(TakeMessage(), "Please Select Branch");
    Session().LoginStaff({{"Purchase_Order", false}});
    Ui().Run([] { CallRegisteredProc("PurchaseOrder"); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(ShownForm(Module(), "PurchaseOrder"), nullptr);
    LoginStaff();
    Ui().Run([] { CallRegisteredProc("PurchaseOrder"); });
    auto* f = dynamic_cast<TPurchaseOrder*>(ShownForm(Module(), "PurchaseOrder"));
    ASSERT_NE(f, nullptr);
    ChooseVendor(*f, 3);
    Ui().Click(f->btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(AddLine(*f, "A2", "4", "5"), "");
    const std::string text = PrintedText([&] { Ui().Click(f->btnPrint); });
    EXPECT_NE(text.find("Apricot"), std::string::npos) << text;
    EXPECT_NE(text.find("20.00"), std::string::npos) << text;
}

// A code typed into a line, by barcode or by item number, fills it from one read of the
// server: the item, its unit and names, the store's stock and what it sold over the last 30
// days at the invoices and the till, as the tables hold them then (read apart here), so a
// sale between two codes shows at the next. An unknown code is refused as ever (the names
// of the unit its line keeps are read apart); a barcode two items share opens the picker
// on them. The price request shares it.
TEST_P(PurchaseOrderTest, ATypedCodeFillsTheLineFromOneRead) {
    const int today = TodayIntDate();
    Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A6', '6221000123')");
    Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values (1, 'A6', 0, 0, 40, "
        "5), (2, 'A6', 0, 0, 100, 0), (1, 'A2', 0, 0, 9, 1)");
    int row = 0;
    auto sell = [&](const char* lines, const char* item, int qty, int date, int store = 1) {
        const bool till = std::string_view(lines) == "Trans_pos_b";
        Db().Execute(std::string("Insert Into ") + lines + " (Store_id, Trans_type, Trans_id, " +
                         (till ? "Cashier_id, " : "") +
                         "Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, Qty_out, Deleted) Values (?, 7, 1, " +
                         (till ? "1, " : "") + "?, ?, ?, 1, 1, ?, ?, 0)",
                     {store, ++row, item, date, qty, qty});
    };
    sell("Trans_b", "A6", 6, today);
    sell("Trans_pos_b", "A6", 2, IncIntDateDays(today, -30));
    sell("Trans_b", "A6", 4, IncIntDateDays(today, -31));  // before the 30 days
    sell("Trans_b", "A6", 3, today, 2);                    // another store's
    sell("Trans_pos_b", "A2", 1, today);
    auto expectFigures = [&](TDocumentForm& f, const std::string& item) {
        const Currency stock =
            Db().Scalar("Select Coalesce(Sum(Qty_in - Qty_out), 0) From Items_stock Where Store_id = 1 And Item_id = ?",
                        {item})
                .AsCurrency();
        Currency sold;
        for (const char* lines : {"Trans_b", "Trans_pos_b"})
            sold += Db().Scalar(std::string("Select Coalesce(Sum(Qty_out - Qty_in), 0) From ") + lines +
                                    " Where Store_id = 1 And Trans_type = 7 And Deleted = 0 And Item_id = ? And "
                                    "Trans_date Between ? And ?",
                                {item, IncIntDateDays(today, -30), today})
                        .AsCurrency();
        ExpectLineOfItem(f, item);
        EXPECT_EQ(f.db2.FieldByName("Unit_qty").AsCurrency(), Currency(1));
        EXPECT_EQ(f.db2.FieldByName("CurrentItemQty").AsCurrency(), stock);
        EXPECT_EQ(f.db2.FieldByName("LastMonthSoldItemQty").AsCurrency(), sold);
    };
    auto typeCodes = [&](TDocumentForm& f) {
        for (auto [code, item] : {std::pair{"6221000123", "A6"}, std::pair{"A2", "A2"}, std::pair{"A6", "A6"}}) {
            SCOPED_TRACE(code);
            Ui().Click(f.btnAdd2);
            TypeCodeInOneRead(f, code);
            EXPECT_EQ(TakeMessage(), "");
            expectFigures(f, item);
            Ui().Click(f.btnCancel2);
        }
        // Another sale, then the next code.
        sell("Trans_pos_b", "A6", 5, today);
        Ui().Click(f.btnAdd2);
        TypeCodeInOneRead(f, "A6");
        expectFigures(f, "A6");
        Ui().Click(f.btnCancel2);
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "ZZ9");
        EXPECT_EQ(TakeMessage(), "Incorrect item number.");
        Ui().Click(f.btnCancel2);
    };
    {
        SCOPED_TRACE("order");
        typeCodes(NewOrder());
    }
    {
        SCOPED_TRACE("price request");
        auto& f = Open<TPurchaseOrderPriceRequest>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        typeCodes(f);
        // A barcode two items share: the picker asks which.
        TypeSharedBarcode(f, "6221000123", "A2");
        expectFigures(f, "A2");
        TypeCell(Ui(), f, "Qty", "3");
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Db().Scalar("Select LastMonthSoldItemQty From Purchase_b_REQ Where Item_id = 'A2'").AsCurrency(),
                  Currency(1));
    }
}

TALLYRA_DB_ENGINES(PurchaseOrderTest);
