// The price request through its screen: the header's checks and numbers over every store,
// the list with and without deleted requests, the lines' stock figures and the one line per
// item, the vendors, the print, and the delete and close cases. Requests post nothing.
#include "purchasing/Purchase_Order_Price_Request.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "purchasing/OfferTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::SeedRequest;

namespace {

class PriceRequestTest : public tallyra::testing::PurchaseTest {
protected:
    // The screen on a new request, saved.
    TPurchaseOrderPriceRequest& NewRequest() {
        auto& f = Open<TPurchaseOrderPriceRequest>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    std::string AddLine(TPurchaseOrderPriceRequest& f, const std::string& item, const std::string& qty,
                        const std::string& unit = "") {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        if (!unit.empty()) Ui().Run([&] { f.db2.FieldByName("Unit_id").SetValue(std::stoi(unit)); });
        TypeCell(Ui(), f, "Qty", qty);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (f.db2.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel2);
        return message;
    }
    // Space in the vendor grid, the vendor chosen, the row saved; the message met.
    std::string AddVendor(TPurchaseOrderPriceRequest& f, int vendor) {
        Ui().Click(f.btnAdd3);
        Ui().Key(f.G3, "Space");
        ChooseInPicker(Ui(), "FormSelectVendor", "Vendor_id", vendor);
        Ui().Click(f.btnSave3);
        const std::string message = TakeMessage();
        if (f.db3.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel3);
        return message;
    }
    std::vector<int> Listed(TPurchaseOrderPriceRequest& f) {
        std::vector<int> numbers;
        Ui().Click(f.btnFirst);
        for (int i = 0; i < f.DocumentCount(); ++i) {
            numbers.push_back(f.CurrentNumber());
            Ui().Click(f.btnNext);
        }
        return numbers;
    }
};

}  // namespace

// A date that is no date and a store that is none are refused with nothing written; the
// number runs over every store; the list holds every store's live requests, or with the
// show-deleted setting the current store's, deleted ones too.
TEST_P(PriceRequestTest, HeaderChecksNumbersAndTheList) {
    struct Case {
        const char* name;
        Variant store, date;
        const char* message;
    };
    for (const Case& c : {Case{"month 13", 1, 20241301, "Invalid transaction date."},
                          Case{"no date", 1, 0, "Invalid transaction date."},
                          Case{"an unknown store", 9, 20240301, "Please, Enetr The Store No."}}) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TPurchaseOrderPriceRequest>();
        ASSERT_EQ(f.db1.State(), TDataSetState::dsInsert);
        Ui().Run([&] {
            f.db1.FieldByName("Store_id").SetValue(c.store);
            f.db1.FieldByName("Trans_date").SetValue(c.date);
        });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Purchase_a_REQ"), 0);
        Ui().CloseForm(f);
    }
    SeedRequest(Db(), 2, 7, {"A2"}, {});
    SeedRequest(Db(), 1, 3, {"A2"}, {});
    SeedRequest(Db(), 1, 4, {"A2"}, {});
    Db().Execute("Update Purchase_a_REQ Set Deleted = 1 Where Trans_id = 4");
    auto& f = NewRequest();
    EXPECT_EQ(f.CurrentNumber(), 8);
    EXPECT_EQ(f.db1.FieldByName("Store_id").AsInteger(), 1);
    EXPECT_EQ(AddLine(f, "A1", "2"), "");
    EXPECT_EQ(Listed(f), (std::vector<int>{3, 7, 8}));
    Ui().CloseForm(f);
    Module().SetupData.Show_Del_Document = true;
    auto& g = Open<TPurchaseOrderPriceRequest>();
    Ui().Click(g.btnCancel);
    EXPECT_EQ(Listed(g), (std::vector<int>{3, 4, 8}));
}

// The stock and last-30-days figures of the request's store when the item is entered (a
// later unit change keeps them); the checks of a line; one line per item whatever its unit.
TEST_P(PriceRequestTest, LinesKeepTheFiguresOfEntryAndOneLinePerItem) {
    const int today = TodayIntDate();
    Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values (1, 'A1', 0, 0, 40, "
        "5), (2, 'A1', 0, 0, 100, 0)");
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out) Values (1, 7, 1, 1, 'A1', ?, 1, 1, 6, 6)",
        {today});
    auto& f = NewRequest();
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A1");
    EXPECT_EQ(f.db2.FieldByName("CurrentItemQty").AsCurrency(), Currency(35));
    EXPECT_EQ(f.db2.FieldByName("LastMonthSoldItemQty").AsCurrency(), Currency(6));
    Ui().Run([&] { f.db2.FieldByName("Unit_id").SetValue(2); });
    EXPECT_EQ(f.db2.FieldByName("Unit_qty").AsCurrency(), Currency(12));
    TypeCell(Ui(), f, "Qty", "3");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select CurrentItemQty From Purchase_b_REQ Where Item_id = 'A1'").AsCurrency(), Currency(35));

    struct Case {
        const char *name, *item, *qty, *unit, *message;
    };
    for (const Case& c : {Case{"the same item in pieces", "A1", "1", "1", "This item already exist in order"},
                          Case{"quantity 0", "A2", "0", "", "Invalid quantity value."},
                          Case{"a kit", "A5", "1", "", "Can't add an assembled Item."},
                          Case{"an unknown item", "Z9", "1", "", "Incorrect item number."}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddLine(f, c.item, c.qty, c.unit), c.message);
    }
    EXPECT_EQ(Count("Purchase_b_REQ"), 1);
    EXPECT_EQ(AddLine(f, "A2", "4"), "");
    EXPECT_EQ(Count("Purchase_b_REQ", "Trans_id = ?", {f.CurrentNumber()}), 2);
}

// Vendors come from the active-vendor picker; the same vendor twice is refused, so is a
// row saved again unchanged; the print goes out only for a request with vendors.
TEST_P(PriceRequestTest, VendorsAndThePrint) {
    auto& f = NewRequest();
    EXPECT_EQ(AddLine(f, "A2", "4"), "");
    EXPECT_EQ(PrintedText([&] { Ui().Click(f.btnPrint); }), "");
    EXPECT_EQ(AddVendor(f, 3), "");
    EXPECT_EQ(f.db3.FieldByName("VendorNameE").AsString(), "Nile");
    EXPECT_EQ(AddVendor(f, 3), "Repeated vendor code.");
    EXPECT_EQ(AddVendor(f, 1), "");
    EXPECT_EQ(Count("Purchase_Offers_Vend_Req", "Trans_id = ? And Store_id = 1", {f.CurrentNumber()}), 2);
    Ui().Run([&] { f.db3.Edit(); });
    Ui().Click(f.btnSave3);
    EXPECT_EQ(TakeMessage(), "Repeated vendor code.");
    Ui().Click(f.btnCancel3);
    const std::string pdf = PrintedText([&] { Ui().Click(f.btnPrint); });
    EXPECT_NE(pdf.find("Nile"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("Apricot"), std::string::npos) << pdf;
}

// Deleting: a request an offer names (a deleted offer too) is refused; one with lines is
// marked (its imported data released) and leaves the list; one with neither lines nor
// vendors is removed, as is the empty request current when the screen closes; a posted
// request refuses every change.
TEST_P(PriceRequestTest, DeleteCloseAndPosted) {
    SeedRequest(Db(), 1, 5, {"A2"}, {3});
    SeedRequest(Db(), 1, 6, {"A2"}, {});
    SeedRequest(Db(), 1, 9, {"A2"}, {});
    Db().Execute("Update Purchase_a_REQ Set Posted = 1 Where Trans_id = 9");
    Db().Execute(
        "Insert Into Purchase_Offers_a (Trans_id, Trans_date, Vendor_ID, Deleted, P_Offer_Req_ID) Values (1, "
        "20240301, 3, 1, 5)");
    Db().Execute("Insert Into Imported_Data_a (Trans_id, Trans_date, Invoice_id, Posted) Values (1, 20240301, 6, 1)");
    auto& f = Open<TPurchaseOrderPriceRequest>();
    auto del = [&](int number) {
        Ui().Run([&] { f.OpenOn(number); });
        EXPECT_EQ(f.CurrentNumber(), number);
        Ui().Click(f.btnDel);
        if (!Ui().Dialogs().empty() && Ui().Dialogs().back().Buttons.size() > 1) Ui().Answer(mrYes);
        return TakeMessage();
    };
    EXPECT_EQ(del(5), "You can't delete this record as it has related data.");
    EXPECT_EQ(del(9), "This request is posted and can't be changed.");
    EXPECT_EQ(AddLine(f, "A1", "1"), "This request is posted and can't be changed.");
    EXPECT_EQ(del(6), "");
    EXPECT_EQ(Count("Purchase_a_REQ", "Trans_id = 6 And Deleted = 1"), 1);
    EXPECT_EQ(Count("Purchase_b_REQ", "Trans_id = 6"), 1);
    EXPECT_EQ(Count("Imported_Data_a", "Invoice_id = 0 And Posted = 0"), 1);
    EXPECT_EQ(f.DocumentCount(), 2);

    Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    const int empty = f.CurrentNumber();
    EXPECT_EQ(del(empty), "");
    EXPECT_EQ(Count("Purchase_a_REQ", "Trans_id = ?", {empty}), 0);
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    const int dropped = f.CurrentNumber();
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Purchase_a_REQ", "Trans_id = ?", {dropped}), 0);
    EXPECT_EQ(Count("Purchase_a_REQ"), 3);
}

TALLYRA_DB_ENGINES(PriceRequestTest);
