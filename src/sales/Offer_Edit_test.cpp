// The sales offer through its screen: validity, pricing from the unit's list price with the
// customer class's discount, the header discount kept by a line save and following its
// percent after a line delete, the refusals of bad input in both languages, the delete
// (marked, frozen once converted) and the close of an empty offer.
#include "sales/Offer_Edit.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "lib/IntDates.h"
#include "sales/QuoteTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class OfferEditTest : public tallyra::testing::QuoteTest {
protected:
    Variant Offer(const std::string& column, int number) {
        return Db().Scalar("Select " + column + " From Offers_a Where Trans_id = ?", {number});
    }
};

}  // namespace

TEST_P(OfferEditTest, ValidFromTodayAndPricedFromTheUnitWithTheClassDiscount) {
    Module().SetupData.Valid_days = 15;
    Db().Execute("Update Cust_class Set Disc = 10 Where Class_id = 1");
    Db().Execute("Update Items_units Set Price = 12.5 Where Item_id = 'A6' And Unit_id = 1");
    auto& f = Open<TOfferEdit>();
    const int32_t today = TodayIntDate();
    EXPECT_EQ(f.db1.FieldByName("Valid_end").AsInteger(), IncIntDateDays(today, 15));
    ASSERT_EQ(NewDocument(f, "C3", "20190301"), "");
    // The date changed; the validity stays as it was made.
    EXPECT_EQ(Offer("Valid_end", f.CurrentNumber()).AsInt(), IncIntDateDays(today, 15));
    EXPECT_EQ(Offer("Trans_date", f.CurrentNumber()).AsInt(), 20190301);

    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    auto line = [&](const char* field) { return f.db2.FieldByName(field).AsCurrency(); };
    EXPECT_EQ(line("Qty"), Currency(1));
    EXPECT_EQ(line("Unit_qty"), Currency(1));
    EXPECT_EQ(line("Price"), *Currency::Parse("12.5"));
    EXPECT_EQ(line("Disc_b"), Currency(10));
    EXPECT_EQ(line("Disc_a"), *Currency::Parse("1.25"));
    EXPECT_EQ(line("Gross"), *Currency::Parse("11.25"));
    TypeCell(Ui(), f, "Price", "20");
    EXPECT_EQ(line("Disc_a"), *Currency::Parse("1.25"));
    EXPECT_EQ(line("Disc_b"), *Currency::Parse("6.25"));
    EXPECT_EQ(SaveQuoteLine(f), "");
    // Nothing moves: no stock, no ledger.
    EXPECT_EQ(Count("Items_ledger"), 0);
    EXPECT_EQ(Count("Cust_ledger"), 0);
    EXPECT_EQ(Offer("Items_cost", f.CurrentNumber()).AsCurrency(), *Currency::Parse("18.75"));
}

TEST_P(OfferEditTest, ALineSaveKeepsTheHeaderDiscountAndADeleteLetsItFollow) {
    auto& f = Open<TOfferEdit>();
    ASSERT_EQ(NewDocument(f, "C1"), "");
    ASSERT_EQ(AddQuoteLine(f, {"A6", "10", "", "10"}), "");
    ASSERT_EQ(SaveHeaderWith(f, f.xDisc_b, "10"), "");
    const int number = f.CurrentNumber();
    EXPECT_EQ(Offer("Disc_a", number).AsCurrency(), Currency(10));
    ASSERT_EQ(AddQuoteLine(f, {"A1", "5", "", "10"}), "");
    EXPECT_EQ(Offer("Items_cost", number).AsCurrency(), Currency(150));
    EXPECT_EQ(Offer("Disc_a", number).AsCurrency(), Currency(10));
    EXPECT_EQ(Offer("Net_cost", number).AsCurrency(), Currency(140));
    f.db2.First();
    Ui().Click(f.btnDel2);
    while (!Ui().Dialogs().empty()) Ui().Answer(mrYes);
    EXPECT_EQ(Offer("Items_cost", number).AsCurrency(), Currency(50));
    EXPECT_EQ(Offer("Disc_a", number).AsCurrency(), Currency(5));
    EXPECT_EQ(Offer("Net_cost", number).AsCurrency(), Currency(45));
}

TEST_P(OfferEditTest, BadInputIsRefusedInTheUsersLanguageAndWritesNothing) {
    auto& f = Open<TOfferEdit>();
    // No customer, an unknown one, and the suspended one.
    EXPECT_EQ(NewDocument(f, ""), "Invalid customer number.");
    EXPECT_EQ(NewDocument(f, "C9"), "Invalid customer number.");
    EXPECT_EQ(NewDocument(f, "C2"), "The specified customer is currently suspended.");
    EXPECT_EQ(Count("Offers_a"), 0);
    ASSERT_EQ(NewDocument(f, "C1"), "");
    const int number = f.CurrentNumber();
    // Without lines a discount of more than 1 is refused; percents outside 0 to 100 always.
    EXPECT_EQ(SaveHeaderWith(f, f.xDisc_a, "2"), "Invalid discount percentage or amount.");
    ASSERT_EQ(AddQuoteLine(f, {"A6", "1", "", "10"}), "");
    EXPECT_EQ(SaveHeaderWith(f, f.xDisc_b, "101"), "Invalid discount percentage or amount.");
    struct Case {
        TLine line;
        const char* refusal;
    };
    for (const Case& c : {Case{{"A6", "0"}, "Invalid quantity."}, Case{{"A6", "1", "", "0"}, "Invalid price."},
                          Case{{"A2", "1"}, "The specified item is not allowed to sell."},
                          Case{{"ZZ", "1"}, "Incorrect item number."}}) {
        EXPECT_EQ(AddQuoteLine(f, c.line), c.refusal) << c.line.item;
    }
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    TypeCell(Ui(), f, "Disc_b", "120");
    EXPECT_EQ(SaveQuoteLine(f), "Invalid discount percentage or amount.");
    EXPECT_EQ(Count("Offers_b"), 1);
    EXPECT_EQ(Offer("Items_cost", number).AsCurrency(), Currency(10));
    EXPECT_EQ(Offer("Disc_b", number).AsCurrency(), Currency());

    // The Arabic twin, in a second session.
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff({}, 3, "sara");
    auto& g = arabic.Open<TOfferEdit>();
    arabic.Ui().Click(g.btnSave);
    EXPECT_EQ(TakeMessage(arabic.Ui()), "رقم العميل غير صحيح.");
}

// The header's money boxes take cents, as every money box does; below 0 is refused.
TEST_P(OfferEditTest, TheHeadersMoneyBoxesTakeCents) {
    auto& f = Open<TOfferEdit>();
    ASSERT_EQ(NewDocument(f, "C1"), "");
    const int number = f.CurrentNumber();
    ASSERT_EQ(AddQuoteLine(f, {"A6", "5", "", "2.95"}), "");
    EXPECT_EQ(SaveHeaderWith(f, f.xExtra_cost, "0.25"), "");
    EXPECT_EQ(SaveHeaderWith(f, f.xDisc_a, "2.5"), "");
    EXPECT_EQ(Offer("Net_cost", number).AsCurrency(), *Currency::Parse("12.5"));
    EXPECT_EQ(SaveHeaderWith(f, f.xDisc_b, "12.5"), "");
    EXPECT_EQ(Offer("Disc_a", number).AsCurrency(), *Currency::Parse("1.8438"));
    EXPECT_EQ(SaveHeaderWith(f, f.xDisc_a, "-1"), "Invalid discount percentage or amount.");
    EXPECT_EQ(Offer("Disc_a", number).AsCurrency(), *Currency::Parse("1.8438"));
}

TEST_P(OfferEditTest, DeletingMarksTheOfferAndAConvertedOneIsFrozen) {
    Module().SetupData.Show_Del_Document = true;
    auto& f = Open<TOfferEdit>();
    ASSERT_EQ(NewDocument(f, "C1"), "");
    ASSERT_EQ(AddQuoteLine(f, {"A6", "2"}), "");
    const int first = f.CurrentNumber();
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete transaction number (" + std::to_string(first) + ").");
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_TRUE(Offer("Deleted", first).AsBool());
    EXPECT_EQ(Count("Offers_b", "Trans_id = ?", {first}), 1);
    f.OpenOn(first);
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't edit or deleted a deleted record.");

    // A second offer, converted meanwhile: every change is refused.
    ASSERT_EQ(NewDocument(f, "C1"), "");
    ASSERT_EQ(AddQuoteLine(f, {"A6", "2"}), "");
    const int second = f.CurrentNumber();
    Db().Execute("Update Offers_a Set Posted = 1, Invoice_id = 9 Where Trans_id = ?", {second});
    f.OpenOn(second);
    const std::string frozen = "This offer converted to an invoice and can't be edited or deleted";
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), frozen);
    EXPECT_EQ(SaveHeaderWith(f, f.xRemarks, "later"), frozen);
    EXPECT_FALSE(Offer("Deleted", second).AsBool());

    // A suspended customer keeps an offer from being marked until it is put right.
    ASSERT_EQ(NewDocument(f, "C3"), "");
    ASSERT_EQ(AddQuoteLine(f, {"A6", "1"}), "");
    const int third = f.CurrentNumber();
    Db().Execute("Update Customers Set Is_active = 0 Where Cust_id = 3");
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "The specified customer is currently suspended.");
    EXPECT_FALSE(Offer("Deleted", third).AsBool());
}

TEST_P(OfferEditTest, ClosingDropsAnOfferWithoutLinesOfItsOwnStoreOnly) {
    // Another store's offer of the same number stays.
    Db().Execute(
        "Insert Into Offers_a (Store_id, Trans_id, Trans_date, Cust_id, User_id) Values (2, 1, 20240101, 1, 2)");
    Db().Execute(
        "Insert Into Offers_a (Store_id, Trans_id, Trans_date, Cust_id, User_id) Values (1, 1, 20240101, 1, 2)");
    auto& f = Open<TOfferEdit>();
    f.OpenOn(1);
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Offers_a", "Store_id = 1"), 0);
    EXPECT_EQ(Count("Offers_a", "Store_id = 2"), 1);
}

// A code typed into a quote's line fills it from one read of the server: the item, its
// default unit at that unit's list price, one of it, the class discount of the document's
// customer, the names and the date flag, as the tables hold them then (read apart here), so
// a price or a class discount changed between two codes is the next one's. An unknown code
// is refused as ever. The offer and the booking share it; the line typed last is saved.
TEST_P(OfferEditTest, ATypedCodeFillsTheLineFromOneRead) {
    Receive("A1", 10);
    Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'A6'");
    auto unitPrice = [&](const std::string& item) { return OwnUnitFigure("Price", item); };
    auto classDiscount = [&](const std::string& customer) {
        return Db()
            .Scalar("Select c.Disc From Customers k Join Cust_class c On c.Class_id = k.Class_id Where k.Cust_Code = ?",
                    {customer})
            .AsCurrency();
    };
    auto expectLine = [&](TQuoteDocument& f, const std::string& item, const std::string& customer) {
        ExpectLineOfItem(f, item);
        auto line = [&](const char* field) { return f.db2.FieldByName(field).AsCurrency(); };
        EXPECT_EQ(line("Price"), unitPrice(item));
        EXPECT_EQ(line("Qty"), Currency(1));
        EXPECT_EQ(line("Unit_qty"), Currency(1));
        EXPECT_EQ(line("Disc_b"), classDiscount(customer));
        EXPECT_EQ(line("Disc_a"), MulDiv(unitPrice(item), classDiscount(customer), Currency(100)));
        if (const TField* dated = f.db2.FindField("ItemUseDate")) {
            EXPECT_EQ(dated->AsInteger(), Db().Scalar("Select Use_date From Items Where Item_id = ?", {item}).AsInt());
        }
    };
    auto typeCodes = [&](TQuoteDocument& f) {
        ASSERT_EQ(NewDocument(f, "C3"), "");
        for (const char* item : {"A6", "A1", "A6"}) {
            SCOPED_TRACE(item);
            Ui().Click(f.btnAdd2);
            TypeCodeInOneRead(f, item);
            EXPECT_EQ(TakeMessage(), "");
            expectLine(f, item, "C3");
            Ui().Click(f.btnCancel2);
        }
        // Another user's new price and class discount, then the next code.
        Db().Execute("Update Items_units Set Price = Price + 1 Where Item_id = 'A1'");
        Db().Execute("Update Cust_class Set Disc = Disc + 1 Where Class_id = 1");
        Ui().Click(f.btnAdd2);
        TypeCodeInOneRead(f, "A1");
        expectLine(f, "A1", "C3");
        TypeCell(Ui(), f, "Qty", "2");
        EXPECT_EQ(SaveQuoteLine(f), "");
        Ui().Click(f.btnAdd2);
        TypeCodeInOneRead(f, "ZZ9");
        EXPECT_EQ(TakeMessage(), "Incorrect item number.");
        EXPECT_TRUE(f.db2.FieldByName("ItemNameE").IsNull());
        Ui().Click(f.btnCancel2);
    };
    {
        SCOPED_TRACE("offer");
        typeCodes(Open<TOfferEdit>());
        EXPECT_EQ(Count("Offers_b", "Item_id = 'A1'"), 1);
    }
    {
        SCOPED_TRACE("booking");
        typeCodes(Open<TBookEdit>());
        EXPECT_EQ(StockColumn("Qty_book", "A1"), Currency(2));
    }
    ExpectSound();
}

TALLYRA_DB_ENGINES(OfferEditTest);
