// The vendor offer through its screen: the vendor checks, the discount pairs and the net
// cost, the line checks and unit cost, the import of a price request through its picker,
// the delete guards and the Go-to by a typed date. Offers post nothing.
#include "purchasing/Offer_Purchase_Edit.h"

#include <gtest/gtest.h>

#include "lib/IntDates.h"
#include "purchasing/OfferTestSupport.h"
#include "purchasing/Search_Purchase_Offer_Req.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::SeedOffer;
using tallyra::testing::SeedRequest;
using tallyra::testing::ShownForm;

namespace {

class VendorOfferTest : public tallyra::testing::PurchaseTest {
protected:
    void SetUp() override {
        PurchaseTest::SetUp();
        if (IsSkipped()) return;
        Module().SetupData.Valid_days = 15;
    }
    TOfferPurchaseEdit& NewOffer(int vendor = 3) {
        auto& f = Open<TOfferPurchaseEdit>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Key(f.xVendor_Code, "Space");
        ChooseInPicker(Ui(), "FormSelectVendor", "Vendor_id", vendor);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    struct TTyped {
        const char *item, *unit, *qty, *bonus, *cost, *disc;
    };
    std::string AddLine(TOfferPurchaseEdit& f, const TTyped& l) {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", l.item);
        if (*l.unit) TypeCell(Ui(), f, "Unit_id", l.unit);
        TypeCell(Ui(), f, "Qty", l.qty);
        if (*l.bonus) TypeCell(Ui(), f, "Bonus_Qty", l.bonus);
        TypeCell(Ui(), f, "Cost", l.cost);
        if (*l.disc) TypeCell(Ui(), f, "Disc_a", l.disc);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (f.db2.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel2);
        return message;
    }
    Currency Head(const char* column, int offer) {
        const Variant v =
            Db().Scalar(std::string("Select ") + column + " From Purchase_Offers_a Where Trans_id = ?", {offer});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
    // Import, the request chosen in the picker (0: OK on whatever it lists); the message met.
    std::string Import(TOfferPurchaseEdit& f, int request) {
        Ui().Click(f.btnImport);
        if (!ShownForm(Module(), "SearchPurchaseOffersRequest")) return TakeMessage();
        if (request != 0) {
            ChooseInPicker(Ui(), "SearchPurchaseOffersRequest", "Trans_id", request);
        } else {
            Ui().Key(*ShownForm(Module(), "SearchPurchaseOffersRequest"), "Enter");
        }
        return TakeMessage();
    }
};

}  // namespace

// A new offer starts with vendor -1 and the validity of the setting's days; it needs a known,
// active vendor; the header's checks refuse with nothing written; 10 % of 250.00 is 25.00
// and the net cost 225.00 plus the extra cost.
TEST_P(VendorOfferTest, VendorDiscountsAndNetCost) {
    auto& f = Open<TOfferPurchaseEdit>();
    EXPECT_EQ(f.db1.FieldByName("Vendor_ID").AsInteger(), -1);
    EXPECT_EQ(f.db1.FieldByName("Valid_end").AsInteger(),
              IncIntDateDays(f.db1.FieldByName("Trans_date").AsInteger(), 15));
    struct Case {
        const char* name;
        int vendor;
        const char *discB, *discA, *extra, *message;
    };
    for (const Case& c :
         {Case{"no vendor", -1, "", "", "", "Invalid Vendor number."},
          Case{"a suspended vendor", 2, "", "", "", "The specified vendor is currently suspended."},
          Case{"a percent without lines", 3, "5", "", "", "Invalid discount percentage or amount."},
          Case{"an amount above 1.00 without lines", 3, "", "1.5", "", "Invalid discount percentage or amount."},
          Case{"extra cost below 0", 3, "", "", "-1", "Invalid extra Cost value."}}) {
        SCOPED_TRACE(c.name);
        Ui().Run([&] {
            f.db1.FieldByName("Vendor_ID").SetValue(c.vendor);
            if (*c.discB) f.db1.FieldByName("Disc_b").SetValue(*Currency::Parse(c.discB));
            if (*c.discA) f.db1.FieldByName("Disc_a").SetValue(*Currency::Parse(c.discA));
            if (*c.extra) f.db1.FieldByName("Extra_cost").SetValue(*Currency::Parse(c.extra));
        });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Purchase_Offers_a"), 0);
        Ui().Run([&] {
            for (const char* zero : {"Disc_a", "Disc_b", "Extra_cost"}) f.db1.FieldByName(zero).SetValue(0);
        });
    }
    auto& g = NewOffer();
    const int offer = g.CurrentNumber();
    EXPECT_EQ(offer, 1);
    EXPECT_EQ(g.xVendorName.Caption(), "Nile");
    EXPECT_EQ(AddLine(g, {"A2", "", "50", "", "5", ""}), "");
    EXPECT_EQ(Head("Items_cost", offer), Currency(250));
    Type(Ui(), g.xDisc_b, "10");
    EXPECT_EQ(g.db1.FieldByName("Disc_a").AsCurrency(), Currency(25));
    Type(Ui(), g.xExtra_cost, "4");
    Ui().Click(g.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Head("Net_cost", offer), Currency(229));
    Type(Ui(), g.xDisc_b, "101");
    Ui().Click(g.btnSave);
    EXPECT_EQ(TakeMessage(), "Invalid discount percentage or amount.");
    EXPECT_EQ(Head("Disc_b", offer), Currency(10));
}

// The unit cost spreads the discounted value over ordered and bonus units: 10 at 5.00 less
// 0.50 with 2 bonus is 3.75, without bonus 4.50; the line's checks in order; the same item
// once per unit; the gross follows the lines.
TEST_P(VendorOfferTest, LinesTheirChecksAndUnitCost) {
    auto& f = NewOffer();
    const int offer = f.CurrentNumber();
    EXPECT_EQ(AddLine(f, {"A1", "1", "10", "2", "5", "0.5"}), "");
    EXPECT_EQ(AddLine(f, {"A2", "", "10", "", "5", "0.5"}), "");
    auto cost = [&](const char* item) {
        return Db().Scalar("Select Item_Cost From Purchase_Offers_b Where Item_id = ?", {item}).AsCurrency();
    };
    EXPECT_EQ(cost("A1"), *Currency::Parse("3.75"));
    EXPECT_EQ(cost("A2"), *Currency::Parse("4.5"));
    EXPECT_EQ(Db().Scalar("Select Disc_b From Purchase_Offers_b Where Item_id = 'A2'").AsCurrency(), Currency(10));
    struct Case {
        const char* name;
        TTyped line;
        const char* message;
    };
    for (const Case& c : {Case{"the same item and unit", {"A1", "1", "1", "", "4", ""}, "Item  already exist."},
                          Case{"quantity 0", {"A6", "", "0", "", "4", ""}, "Invalid quantity."},
                          Case{"a negative bonus", {"A6", "", "2", "-2", "4", ""}, "Invalid quantity."},
                          Case{"price 0", {"A6", "", "2", "", "0", ""}, "Invalid purchase price."},
                          Case{"unit 0", {"A6", "0", "2", "", "4", ""}, "Invalid measurement unit."},
                          Case{"an item that may not be bought",
                               {"A4", "", "2", "", "4", ""},
                               "The specified item is not allowed to buy."}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddLine(f, c.line), c.message);
    }
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    TypeCell(Ui(), f, "Qty", "2");
    TypeCell(Ui(), f, "Cost", "4");
    TypeCell(Ui(), f, "Disc_b", "150");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "Invalid discount percentage or amount.");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Count("Purchase_Offers_b"), 2);
    EXPECT_EQ(AddLine(f, {"A1", "2", "1", "", "40", ""}), "");  // the same item in cartons
    EXPECT_EQ(Head("Items_cost", offer), Currency(45 + 45 + 40));
}

// The request picker lists open requests only, narrowed by date and by a vendor the request
// was sent to; the import copies items and units at 0 and keeps the request's number; a
// second import is refused until every line is gone; an unknown request is refused.
// A request deleted by another user while the picker lists it is not imported: refused,
// nothing written.
TEST_P(VendorOfferTest, ARequestDeletedUnderThePickerIsNotImported) {
    SeedRequest(Db(), 2, 4, {"A2", "A6"}, {3}, 20240301);
    auto& f = NewOffer();
    const int offer = f.CurrentNumber();
    Ui().Click(f.btnImport);
    ASSERT_NE(ShownForm(Module(), "SearchPurchaseOffersRequest"), nullptr);
    Db().Execute("Update Purchase_a_REQ Set Deleted = 1 Where Trans_id = 4");
    ChooseInPicker(Ui(), "SearchPurchaseOffersRequest", "Trans_id", 4);
    EXPECT_EQ(TakeMessage(), "Invalid purchase prices offer request number");
    EXPECT_EQ(Count("Purchase_Offers_b", "Trans_id = ?", {offer}), 0);
    EXPECT_EQ(Head("P_Offer_Req_ID", offer), Currency());
    ExpectSound();
}

TEST_P(VendorOfferTest, ImportOfARequest) {
    SeedRequest(Db(), 2, 4, {"A2", "A6"}, {3}, 20240301);
    SeedRequest(Db(), 1, 5, {"A1"}, {1}, 20240302);
    SeedRequest(Db(), 1, 6, {"A1"}, {}, 20240301);
    SeedRequest(Db(), 1, 7, {"A1"}, {}, 20240301);
    Db().Execute("Update Purchase_a_REQ Set Deleted = 1 Where Trans_id = 6");
    Db().Execute("Update Purchase_a_REQ Set Posted = 1 Where Trans_id = 7");
    auto& f = NewOffer();
    Ui().Click(f.btnImport);
    auto* picker = dynamic_cast<TSearchPurchaseOffersRequest*>(ShownForm(Module(), "SearchPurchaseOffersRequest"));
    ASSERT_NE(picker, nullptr);
    auto listed = [&] {
        std::vector<int> numbers;
        for (int r = 0; r < picker->List.RecordCount(); ++r)
            numbers.push_back(picker->List.ValueOf(r, "Trans_id").AsInt());
        return numbers;
    };
    EXPECT_EQ(listed(), (std::vector<int>{4, 5}));
    Ui().Run([&] { picker->SetDate(20240302); });
    EXPECT_EQ(listed(), (std::vector<int>{5}));
    Ui().Run([&] { picker->SetVendor(3); });
    EXPECT_EQ(listed(), (std::vector<int>{}));
    Ui().Key(*picker, "Enter");  // OK on an empty list: 0, nothing happens
    // The picker is closed and freed by then: only what it left behind is read.
    EXPECT_EQ(ShownForm(Module(), "SearchPurchaseOffersRequest"), nullptr);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Purchase_Offers_b"), 0);
    Ui().Click(f.btnImport);
    picker = dynamic_cast<TSearchPurchaseOffersRequest*>(ShownForm(Module(), "SearchPurchaseOffersRequest"));
    ASSERT_NE(picker, nullptr);
    Ui().Run([&] {
        picker->SetDate(0);
        picker->SetVendor(3);
    });
    EXPECT_EQ(listed(), (std::vector<int>{4}));
    ChooseInPicker(Ui(), "SearchPurchaseOffersRequest", "Trans_id", 4);
    EXPECT_EQ(TakeMessage(), "Import operation completed successfully.4");
    const int offer = f.CurrentNumber();
    EXPECT_EQ(
        Count("Purchase_Offers_b", "Trans_id = ? And Qty = 0 And Cost = 0 And Item_Cost = 0 And Unit_qty = 1", {offer}),
        2);
    EXPECT_EQ(Head("P_Offer_Req_ID", offer), Currency(4));
    EXPECT_EQ(Head("P_Of_Req_Store_ID", offer), Currency(2));
    EXPECT_EQ(Import(f, 5), "This offer follow another offer requset.");

    for (int i = 0; i < 2; ++i) {
        Ui().Click(f.btnDel2);
        EXPECT_EQ(TakeMessage(), "");
    }
    EXPECT_EQ(Count("Purchase_Offers_b", "Trans_id = ?", {offer}), 0);
    EXPECT_EQ(Db().Scalar("Select P_Offer_Req_ID From Purchase_Offers_a Where Trans_id = ?", {offer}).IsNothing(),
              true);
    Ui().Run([&] { f.ImportRequest(99); });
    EXPECT_EQ(TakeMessage(), "Invalid purchase prices offer request number");
    EXPECT_EQ(Import(f, 5), "Import operation completed successfully.5");
    EXPECT_EQ(Count("Purchase_Offers_b", "Trans_id = ? And Item_id = 'A1'", {offer}), 1);
}

// A converted offer refuses its delete and every change; one whose order number is set
// refuses its delete; the Go-to reads a date as the session writes it or as yyyymmdd.
TEST_P(VendorOfferTest, DeleteGuardsAndTheDateSearch) {
    SeedOffer(Db(), 4, 3, {{"A2", Currency(1), Currency(2)}}, 20240305);
    SeedOffer(Db(), 5, 3, {{"A2", Currency(1), Currency(2)}}, 20240306);
    SeedOffer(Db(), 6, 1, {{"A2", Currency(1), Currency(2)}}, 20240307);
    Db().Execute("Update Purchase_Offers_a Set Posted = 1, Invoice_id = 3 Where Trans_id = 4");
    Db().Execute("Update Purchase_Offers_a Set Invoice_id = 8 Where Trans_id = 5");
    auto& f = Open<TOfferPurchaseEdit>();
    auto del = [&](int number) {
        Ui().Run([&] { f.OpenOn(number); });
        Ui().Click(f.btnDel);
        if (!Ui().Dialogs().empty() && Ui().Dialogs().back().Buttons.size() > 1) Ui().Answer(mrYes);
        return TakeMessage();
    };
    EXPECT_EQ(del(4), "This offer converted to an purchase order and can't be edited or deleted");
    EXPECT_EQ(AddLine(f, {"A6", "", "1", "", "1", ""}),
              "This offer converted to an purchase order and can't be edited or deleted");
    EXPECT_EQ(del(5), "You can't delete this record it has related data.");
    EXPECT_EQ(del(6), "");
    EXPECT_EQ(Count("Purchase_Offers_a", "Deleted = 1"), 1);

    const TDocGoto& byDate = f.Member().Goto[3];
    Ui().Run([&] { f.GotoText(byDate, "06-03-2024"); });
    EXPECT_EQ(f.CurrentNumber(), 5);
    Ui().Run([&] { f.GotoText(byDate, "20240305"); });
    EXPECT_EQ(f.CurrentNumber(), 4);
    Ui().Run([&] { f.GotoText(byDate, "6 March"); });
    EXPECT_EQ(TakeMessage(), "Specified voucher not found.");
}

// The header discount stays within the gross: a line lowered below it brings the amount
// back to its percent (100 at 50 % is 50; the line at 2 makes 20, so 10 off, net 10), and
// an amount typed above the gross is refused.
TEST_P(VendorOfferTest, TheDiscountNeverPassesTheGross) {
    auto& f = NewOffer();
    const int offer = f.CurrentNumber();
    ASSERT_EQ(AddLine(f, {"A2", "", "10", "", "10", ""}), "");
    Type(Ui(), f.xDisc_b, "50");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Head("Disc_a", offer), Currency(50));
    TypeCell(Ui(), f, "Cost", "2");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Head("Items_cost", offer), Currency(20));
    EXPECT_EQ(Head("Disc_a", offer), Currency(10));
    EXPECT_EQ(Head("Net_cost", offer), Currency(10));
    Type(Ui(), f.xDisc_a, "25");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Invalid discount percentage or amount.");
    EXPECT_EQ(Head("Net_cost", offer), Currency(10));
    ExpectSound();
}

// A code typed into an offer's line, by barcode or by item number, fills it from one read
// of the server: the item, its default unit and the names, as the tables hold them then
// (read apart here), so a default unit changed between two codes is the next one's. An
// unknown code is refused as ever (the names of the unit its line keeps are read apart); a
// barcode two items share opens the picker on them.
TEST_P(VendorOfferTest, ATypedCodeFillsTheLineFromOneRead) {
    Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A6', '6221000123')");
    auto& f = NewOffer();
    struct TCase {
        const char *code, *item;
    };
    for (const TCase& c : {TCase{"6221000123", "A6"}, TCase{"A1", "A1"}, TCase{"A6", "A6"}}) {
        SCOPED_TRACE(c.code);
        Ui().Click(f.btnAdd2);
        TypeCodeInOneRead(f, c.code);
        EXPECT_EQ(TakeMessage(), "");
        ExpectLineOfItem(f, c.item);
        EXPECT_EQ(f.db2.FieldByName("Qty").AsCurrency(), Currency(1));
        Ui().Click(f.btnCancel2);
    }
    // Another user makes cartons A1's own unit (the items screen gives the base unit the
    // factor 1), then the next code.
    Db().Execute("Update Items Set Unit_id = 2 Where Item_id = 'A1'");
    Db().Execute("Update Items_units Set Qty = 1 Where Item_id = 'A1' And Unit_id = 2");
    Ui().Click(f.btnAdd2);
    TypeCodeInOneRead(f, "A1");
    ExpectLineOfItem(f, "A1");
    EXPECT_EQ(f.db2.FieldByName("Unit_id").AsInteger(), 2);
    TypeCell(Ui(), f, "Cost", "40");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Db().Scalar("Select Unit_id From Purchase_Offers_b Where Item_id = 'A1'").AsInt(), 2);

    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "ZZ9");
    EXPECT_EQ(TakeMessage(), "Incorrect item number.");
    Ui().Click(f.btnCancel2);

    // A barcode two items share: the picker asks which.
    TypeSharedBarcode(f, "6221000123", "A2");
    ExpectLineOfItem(f, "A2");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Count("Purchase_Offers_b"), 1);
    ExpectSound();
}

TALLYRA_DB_ENGINES(VendorOfferTest);
