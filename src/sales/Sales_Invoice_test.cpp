// The credit sales invoice through its screen: opening, numbering, the header's checks and
// its own receipt, the lines' pricing, checks and stock postings, delete and close; every
// posting test ends with the stock, money and sales audits.
#include "sales/Sales_Invoice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Registries.h"
#include "payments/Cust_Adjust.h"
#include "payments/Cust_Pay.h"
#include "payments/PaymentsTestSupport.h"
#include "sales/SalesTestSupport.h"
#include "testing/PrintedFigures.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

class SalesInvoiceTest : public tallyra::testing::SalesTest {
protected:
    // The screen on a new invoice of the customer, saved (numbered).
    TSalesInvoice& NewInvoice(int cust = 3) {
        auto& f = Open<TSalesInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_id, std::to_string(cust));
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // A new line typed (unit, price, bonus when given) and saved; the message it met, "" for none.
    std::string AddLine(TSalesInvoice& f, const std::string& item, const std::string& qty, const std::string& unit = "",
                        const std::string& price = "", const std::string& bonus = "") {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        if (!unit.empty()) TypeCell(Ui(), f, "Unit_id", unit);
        TypeCell(Ui(), f, "Qty", qty);
        if (!price.empty()) TypeCell(Ui(), f, "Price", price);
        if (!bonus.empty()) TypeCell(Ui(), f, "Bonus_Qty", bonus);
        Ui().Click(f.btnSave2);
        return TakeMessage();
    }
    // The amount typed into the header and saved; the message it met.
    std::string Pay(TSalesInvoice& f, const std::string& amount) {
        Type(Ui(), f.xAmount, amount);
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        if (Editing(f)) Ui().Click(f.btnCancel);
        return message;
    }
    static bool Editing(TSalesInvoice& f) {
        return f.db1.State() == TDataSetState::dsEdit || f.db1.State() == TDataSetState::dsInsert;
    }
    static Variant Line(TSalesInvoice& f, const char* field) { return f.db2.FieldByName(field).Value(); }
    Currency Out(const std::string& item, int batch = 0, int store = 1) {
        return Db()
            .Scalar("Select Qty_out From Items_stock Where Store_id = ? And Item_id = ? And Batch_id = ?",
                    {store, item, batch})
            .AsCurrency();
    }
};

}  // namespace

TEST_P(SalesInvoiceTest, OpensOnANewInvoiceOfTheCashCustomerOrOfNone) {
    // Without a current store, or without the Open right, nothing opens.
    Session().LoginStaff({}, 2, "ali", 0);
    Ui().Run([] { CallRegisteredProc("SalesInvoice"); });
    EXPECT_EQ(TakeMessage(), "Please Select Branch");
    Session().LoginStaff({{"Sales_Invoice", false}});
    Ui().Run([] { CallRegisteredProc("SalesInvoice"); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(ShownForm(Module(), "SalesInvoice"), nullptr);

    // The cash customer in use: saved and numbered at once, a first line waiting.
    LoginStaff();
    Module().SetupData.UseCashCustomer = true;
    Ui().Run([] { CallRegisteredProc("SalesInvoice"); });
    auto* f = dynamic_cast<TSalesInvoice*>(ShownForm(Module(), "SalesInvoice"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->db1.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(f->CurrentNumber(), 1);
    EXPECT_EQ(f->xCust_Code.Text(), "C0");
    EXPECT_EQ(f->db2.State(), TDataSetState::dsInsert);
    EXPECT_EQ(Header("book_id", 1).AsInt(), 1);
    Ui().CloseForm(*f);
    EXPECT_EQ(Count("Trans_a"), 0);  // closed without lines: gone

    // Without it, the customer is missing until chosen.
    Module().SetupData.UseCashCustomer = false;
    auto& g = Open<TSalesInvoice>();
    EXPECT_EQ(g.db1.State(), TDataSetState::dsInsert);
    EXPECT_EQ(g.xCust_id.Text(), "");
    Ui().Click(g.btnSave);
    EXPECT_EQ(TakeMessage(), "Incorrect Client Id.");
    EXPECT_EQ(Count("Trans_a"), 0);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, NumbersFollowPostponedInvoicesAndAFailedSaveGivesItsNumberBack) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, book_id) Values "
        "(2, 7, 41, 20240301, 3, 5), (1, 11, 42, 20240301, 3, 0)");
    auto& f = Open<TSalesInvoice>();
    // A book number another invoice holds: refused, and the number taken in the save is given back.
    Type(Ui(), f.xCust_id, "3");
    Type(Ui(), f.xbook_id, "5");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Repeated book  Id.");
    EXPECT_EQ(f.db1.FieldByName("Trans_ID").AsInteger(), 0);
    Type(Ui(), f.xbook_id, "0");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.CurrentNumber(), 43);
    EXPECT_EQ(Header("book_id", 43).AsInt(), 43);
    // The postponed invoice is listed beside the credit ones.
    Ui().Click(f.btnFirst);
    EXPECT_EQ(f.CurrentNumber(), 42);
    ExpectSound();
}

// A book number left empty becomes the invoice's number and is checked as a typed one is.
TEST_P(SalesInvoiceTest, ADefaultedBookNumberIsCheckedToo) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, book_id) Values "
        "(2, 7, 41, 20240301, 3, 42)");
    auto& f = Open<TSalesInvoice>();
    Type(Ui(), f.xCust_id, "3");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Repeated book  Id.");
    EXPECT_EQ(Count("Trans_a"), 1);
    Type(Ui(), f.xbook_id, "50");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.CurrentNumber(), 42);
    EXPECT_EQ(Header("book_id", 42).AsInt(), 50);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, LinesArePricedRoundedAndTakenOutWithTheirBonus) {
    Receive("A1", 200);
    Receive("A6", 50);
    // A1 sold before at 12 and 15 (an invoice deleted since: its prices still count).
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Items_cost, Deleted) "
        "Values (1, 7, 90, 20240301, 1, 27, 1)");
    for (auto [row, price] : {std::pair{1, 12}, std::pair{2, 15}})
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Price, Deleted) Values (1, 7, 90, ?, 'A1', 20240301, 1, 1, 1, ?, 1)",
            {row, price});
    auto& f = NewInvoice(1);
    // A new line starts at one piece with the default tax percent.
    Ui().Click(f.btnAdd2);
    EXPECT_EQ(Line(f, "Qty").AsInt(), 1);
    EXPECT_EQ(Line(f, "Bonus_Qty").AsInt(), 0);
    Ui().Click(f.btnCancel2);
    ASSERT_EQ(AddLine(f, "A1", "1"), "");
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(15));  // the highest earlier sale
    ASSERT_EQ(AddLine(f, "A6", "1"), "");
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(2));  // never sold: the unit's price
    EXPECT_EQ(Line(f, "Cost").AsCurrency(), Currency(1));   // the unit's purchase price
    EXPECT_EQ(Line(f, "Profit").AsCurrency(), Currency(1));
    // Quantities round to whole units, halves to the even one (typed quantities take digits only).
    for (auto [qty, saved] : {std::pair{"2.5", 2}, std::pair{"3.5", 4}}) {
        SCOPED_TRACE(qty);
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A6");
        Ui().Run([&] { f.db2.FieldByName("Qty").SetValue(*Currency::Parse(qty)); });
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        EXPECT_EQ(Line(f, "Qty").AsInt(), saved);
        EXPECT_EQ(Line(f, "Qty_out").AsInt(), saved);
    }
    TypeCell(Ui(), f, "Qty", "2.5");
    // The grid takes no point, and says so.
    EXPECT_EQ(TakeMessage(), "This box takes whole numbers only: a decimal point cannot be typed here.");
    EXPECT_EQ(Line(f, "Qty").AsInt(), 4);
    // Two cartons of 12 with one free carton: 36 pieces leave the store.
    ASSERT_EQ(AddLine(f, "A1", "2", "2", "", "1"), "");
    EXPECT_EQ(Line(f, "Unit_qty").AsInt(), 12);
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(36));
    EXPECT_EQ(Line(f, "Qty_out").AsInt(), 36);
    EXPECT_EQ(Out("A1"), Currency(37));
    EXPECT_EQ(Out("A6"), Currency(7));
    // The header holds the lines' total, and the customer owes it.
    EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), Currency(15 + 2 + 4 + 8 + 72));
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(101));
    ExpectSound();
}

TEST_P(SalesInvoiceTest, DiscountsPairUpAndTaxFollowsTheItemsVat) {
    Receive("A1", 10);
    Receive("A4", 10);
    Db().Execute("Update Items Set Has_VAT = 0 Where Item_id = 'A4'");
    SaveFirmSetting(250, "SalesTax", Currency(15));
    auto& f = NewInvoice(3);
    // The customer's class gives its 5 % with the item.
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A1");
    EXPECT_EQ(Line(f, "Disc_b").AsCurrency(), Currency(5));
    EXPECT_EQ(Line(f, "Disc_a").AsCurrency(), *Currency::Parse("0.15"));
    TypeCell(Ui(), f, "Price", "200");
    TypeCell(Ui(), f, "Disc_b", "10");
    EXPECT_EQ(Line(f, "Disc_a").AsCurrency(), Currency(20));
    TypeCell(Ui(), f, "Disc_a", "30");
    EXPECT_EQ(Line(f, "Disc_b").AsCurrency(), Currency(15));
    EXPECT_DOUBLE_EQ(Line(f, "TaxAmount").AsFloat(), 30);
    TypeCell(Ui(), f, "Disc_a", "250");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "Invalid discount percentage or amount.");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7"), 0);
    TypeCell(Ui(), f, "Disc_a", "0");
    TypeCell(Ui(), f, "Price", "0.35");
    TypeCell(Ui(), f, "Qty", "3");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    // An item without VAT: a typed tax percent is cleared with its amount.
    // Its class discount and its tax flag come with the item's one read (the session's first
    // code also looked up what it had not used yet).
    Ui().Click(f.btnAdd2);
    const db::Traffic before = Db().Sent();
    TypeCell(Ui(), f, "Item_id", "A4");
    EXPECT_EQ((Db().Sent() - before).statements, 1u);
    EXPECT_EQ(Line(f, "Disc_b").AsCurrency(), Currency(5));
    EXPECT_EQ(Line(f, "TaxPercent").AsFloat(), 0);
    TypeCell(Ui(), f, "TaxPercent", "15");
    EXPECT_EQ(Line(f, "TaxPercent").AsFloat(), 0);
    EXPECT_EQ(Line(f, "TaxAmount").AsFloat(), 0);
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    // 3 x (0.35 + 15 %) and the 2 of A4 less its class discount of 0.10.
    EXPECT_EQ(Header("Items_cost", 1).AsCurrency(), *Currency::Parse("3.1075"));
    EXPECT_EQ(Header("TaxAmount", 1).AsFloat(), 0.1575);
    // A tax percent typed into the header goes to every line of an item with VAT.
    Type(Ui(), f.xTaxPercent, "10");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Item_id = 'A1' And TaxPercent = 10"), 1);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Item_id = 'A4' And TaxPercent = 0 And TaxAmount = 0"), 1);
    EXPECT_EQ(Header("Items_cost", 1).AsCurrency(), *Currency::Parse("3.055"));
    EXPECT_EQ(Header("TaxAmount", 1).AsFloat(), 0.105);
    EXPECT_EQ(Cash().CustBalance(3, false, 0, 0), *Currency::Parse("3.055"));
    ExpectSound();
}

// A line's money is worked out on the whole line from what was typed, rounded once: many
// units at a small price keep the tax's and the percent discount's last cents, and a typed
// header discount stays the amount typed when a line is saved again unchanged.
TEST_P(SalesInvoiceTest, ALinesMoneyIsWorkedOutOnTheWholeLine) {
    Receive("A1", 30000);
    struct Case {
        const char* name;
        int tax;
        const char* discountPercent;
        const char *items, *taxAmount;
    };
    // 10,000 x 0.3333 = 3,333; its 15 % is 499.95, not 10,000 x a unit's 0.05.
    for (const Case& c : {Case{"15 % tax", 15, "", "3832.95", "499.95"},
                          Case{"15 % line discount", 0, "15", "2833.05", "0"}}) {
        SCOPED_TRACE(c.name);
        SaveFirmSetting(250, "SalesTax", Currency(c.tax));
        auto& f = NewInvoice(1);
        const int number = f.db1.FieldByName("Trans_ID").AsInteger();
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A1");
        TypeCell(Ui(), f, "Qty", "10000");
        TypeCell(Ui(), f, "Price", "0.3333");
        if (*c.discountPercent) TypeCell(Ui(), f, "Disc_b", c.discountPercent);
        EXPECT_EQ(Line(f, "Gross").AsCurrency(), *Currency::Parse(c.items));
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        EXPECT_EQ(Header("Items_cost", number).AsCurrency(), *Currency::Parse(c.items));
        EXPECT_EQ(Currency::FromDouble(Header("TaxAmount", number).AsFloat()), *Currency::Parse(c.taxAmount));
        EXPECT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse(c.items));
    }
    // 3 x 1,000 less a typed 1,000 (33.3333 %): saving the line's price again keeps it.
    SaveFirmSetting(250, "SalesTax", Currency());
    auto& f = NewInvoice(1);
    const int number = f.db1.FieldByName("Trans_ID").AsInteger();
    ASSERT_EQ(AddLine(f, "A1", "3", "", "1000"), "");
    Type(Ui(), f.xDisc_a, "1000");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), Currency(2000));
    TypeCell(Ui(), f, "Price", "1000");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Disc_a", number).AsCurrency(), Currency(1000));
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), Currency(2000));
    // A line that takes the items to 4,000 keeps the same share off.
    ASSERT_EQ(AddLine(f, "A1", "1", "", "1000"), "");
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("2666.6667"));
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), *Currency::Parse("3832.95") + *Currency::Parse("2833.05") +
                                                      *Currency::Parse("2666.6667"));
    ExpectSound();
}

TEST_P(SalesInvoiceTest, StockIsCheckedInTheSaleUnitAndTheEngineHasTheLastWord) {
    Receive("A6", 10);
    Receive("A1", 20);
    auto& f = NewInvoice(1);
    EXPECT_EQ(AddLine(f, "A6", "11"), "Item's stock not enough to complete this operation10");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7"), 0);
    Ui().Click(f.btnCancel2);
    ASSERT_EQ(AddLine(f, "A6", "4"), "");
    Receive("A6", 2);  // 12 received, 4 sold: 8 left
    TypeCell(Ui(), f, "Qty", "12");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Out("A6"), Currency(12));
    // Two cartons (24 pieces) against 20: the engine refuses what the check let through.
    const std::string refusal = AddLine(f, "A1", "2", "2");
    EXPECT_NE(refusal.find("[OuTfrxomStock]"), std::string::npos) << refusal;
    EXPECT_EQ(Out("A1"), Currency());
    EXPECT_EQ(Header("Items_cost", 1).AsCurrency(), Currency(24));
    Ui().Click(f.btnCancel2);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, TheCreditLimitCountsWhatALineAdds) {
    Receive("A1", 100);
    auto& f = NewInvoice(1);
    // No limit (0): never refused.
    ASSERT_EQ(AddLine(f, "A1", "1", "", "500"), "");
    Db().Execute("Update Customers Set Max_credits = 560 Where Cust_id = 1");  // 60 left
    EXPECT_EQ(AddLine(f, "A1", "1", "", "70"), "The customer exceeded his credits limit.");
    Ui().Click(f.btnCancel2);
    ASSERT_EQ(AddLine(f, "A1", "1", "", "50"), "");  // 10 left
    // An edited line adds only its increase.
    TypeCell(Ui(), f, "Price", "60");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    TypeCell(Ui(), f, "Price", "61");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "The customer exceeded his credits limit.");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(560));
    ExpectSound();
}

// Paid at once in its own Amount box, then the amount lowered: the debt that comes back is
// held to the customer's limit at the commit, as any other that raises it.
TEST_P(SalesInvoiceTest, LoweringAPaidAmountRaisesNoDebtBeyondTheLimit) {
    Receive("A1", 100);
    Db().Execute("Update Customers Set Max_credits = 100 Where Cust_id = 1");
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "1", "", "80"), "");
    ASSERT_EQ(Pay(f, "80"), "");
    Ui().Click(f.btnAdd);
    Type(Ui(), f.xCust_id, "1");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(AddLine(f, "A1", "1", "", "90"), "");
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(90));
    Ui().Click(f.btnPrior);
    ASSERT_EQ(f.db1.FieldByName("Trans_ID").Value().AsInt(), 1);
    EXPECT_EQ(Pay(f, "0"), "Customer 1 would owe 170.00 against a credit limit of 100.00.");
    EXPECT_EQ(Header("Amount", 1).AsCurrency(), Currency(80));
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(90));
    ExpectSound();
}

// The header's extra cost raises the debt as a line does: past the limit it is refused and
// nothing is posted.
TEST_P(SalesInvoiceTest, TheHeadersExtraCostHoldsTheCreditLimit) {
    Receive("A1", 100);
    Db().Execute("Update Customers Set Max_credits = 100 Where Cust_id = 1");
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "1", "", "60"), "");
    Type(Ui(), f.xExtra_cost, "500");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The customer exceeded his credits limit.");
    if (f.db1.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel);
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(60));
    Type(Ui(), f.xExtra_cost, "40");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency(100));
    ExpectSound();
}

TEST_P(SalesInvoiceTest, ALineMovedToAnotherBatchLeavesTheOldOneOnlyWhenTheNewOneGives) {
    Module().SetupData.UseExpireDate = true;
    Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'A6'");
    Receive("A6", 10, 1, 5, 20261231);
    Receive("A6", 3, 1, 7, 20261231);
    auto& f = NewInvoice(1);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    TypeCell(Ui(), f, "Batch_id", "5");
    TypeCell(Ui(), f, "Exp_date", "20261231");
    TypeCell(Ui(), f, "Qty", "4");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    TypeCell(Ui(), f, "Batch_id", "7");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "Item's stock not enough to complete this operation3");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Out("A6", 5), Currency(4));
    TypeCell(Ui(), f, "Batch_id", "7");
    TypeCell(Ui(), f, "Qty", "3");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Out("A6", 5), Currency());
    EXPECT_EQ(Out("A6", 7), Currency(3));
    // A negative batch is refused.
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A6");
    TypeCell(Ui(), f, "Batch_id", "-1");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "Either batch number or expire date incorrect.");
    Ui().Click(f.btnCancel2);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, ThePaidAmountIsTheInvoicesOwnReceipt) {
    Receive("A1", 10);
    auto& f = NewInvoice(3);
    ASSERT_EQ(AddLine(f, "A1", "1", "", "250"), "");
    TypeCell(Ui(), f, "Disc_a", "0");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(250));
    const int month = TodayIntDate() / 100;
    // An amount of 0 without a voucher changes nothing.
    EXPECT_EQ(Pay(f, "0"), "");
    EXPECT_EQ(Count("Vouchers", "Trans_type = 0"), 0);
    struct Case {
        const char* amount;
        const char* refusal;
        int vouchers;
        const char *customer, *cash;  // the month's movements
    };
    for (const Case& c : {Case{"100", "", 1, "250/100", "100/0"}, Case{"60", "", 1, "250/60", "60/0"},
                          Case{"300", "The amount greater than bill net cost.", 1, "250/60", "60/0"},
                          Case{"0", "", 0, "250/0", "0/0"}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(Pay(f, c.amount), c.refusal);
        EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Deleted = 0"), c.vouchers);
        if (c.vouchers) {
            EXPECT_EQ(
                Count("Vouchers",
                      "Trans_type = 0 And Source_type = 7 And Source_id = 1 And Cust_id = 3 And "
                      "Pay_mode = 0 And Credits = ? And Trans_id = ?",
                      {*Currency::Parse(c.amount == std::string("300") ? "60" : c.amount), Header("Voucher_Id", 1)}),
                1);
        } else {
            EXPECT_EQ(Header("Voucher_Id", 1).AsInt(), 0);
        }
        EXPECT_EQ(Moves("Cust_ledger", 3, month), c.customer);
        EXPECT_EQ(Moves("Cash_ledger", 0, month), c.cash);
        ExpectSound();
    }
    // A receipt lowered past the cash the box holds is refused before anything moves.
    ASSERT_EQ(Pay(f, "100"), "");
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) "
        "Values (4, 1, ?, 0, 1100, 0, 0, 0)",
        {TodayIntDate()});
    ASSERT_TRUE(Cash().UpdateCashLedger(TodayIntDate(), 0, Currency(), Currency(1100), false, false));
    EXPECT_EQ(Pay(f, "60"), "Cash becomes negative amount. Can'' T Continue this process.'");
    EXPECT_EQ(Header("Amount", 1).AsCurrency(), Currency(100));
    EXPECT_EQ(Moves("Cust_ledger", 3, month), "250/100");
    // Its own receipt shows beside the amount; another voucher of the invoice hides it and
    // keeps the invoice from changing.
    EXPECT_TRUE(f.btnPayVoucher.Visible());
    Ui().Click(f.btnPayVoucher);
    auto* receipt = dynamic_cast<TCustPay*>(ShownForm(Module(), "CustPay"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->CurrentNumber(), Header("Voucher_Id", 1).AsInt());
    Ui().CloseForm(*receipt);
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Source_type, Source_id, Credits, "
        "Debits, Pay_mode, Deleted, Posted) Values (2, 1, ?, 3, 7, 1, 0, 0, 0, 0, 0)",
        {TodayIntDate()});
    Ui().Click(f.btnRefresh);
    EXPECT_FALSE(f.btnPayVoucher.Visible());
    EXPECT_EQ(Pay(f, "50"), "Some payments or some items has been rejected. Can't delete or edit .");
    ExpectSound();
}

// The box's later months count too: a receipt lowered in February may not leave March's
// withdrawal without the cash it took.
TEST_P(SalesInvoiceTest, ALoweredReceiptMustNotOverdrawALaterMonth) {
    Receive("A1", 10, 1, 0, 0, 20240105);  // in the store before the February sale
    auto& f = Open<TSalesInvoice>();
    Type(Ui(), f.xCust_id, "3");
    Type(Ui(), f.xTrans_date, "20240210");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(AddLine(f, "A1", "1", "", "250"), "");
    ASSERT_EQ(Pay(f, "100"), "");
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, Posted) "
        "Values (4, 1, 20240305, 0, 1100, 0, 0, 0)");
    ASSERT_TRUE(Cash().UpdateCashLedger(20240305, 0, Currency(), Currency(1100), false, false));
    for (const char* lowered : {"60", "0"}) {
        SCOPED_TRACE(lowered);
        EXPECT_EQ(Pay(f, lowered), "Cash becomes negative amount. Can'' T Continue this process.'");
        EXPECT_EQ(Header("Amount", 1).AsCurrency(), Currency(100));
        EXPECT_EQ(Moves("Cash_ledger", 0, 202402), "100/0");
    }
    // Raised, it only adds cash.
    EXPECT_EQ(Pay(f, "150"), "");
    EXPECT_EQ(Moves("Cash_ledger", 0, 202402), "150/0");
    ExpectSound();
}

TEST_P(SalesInvoiceTest, NetCostRoundsByTheSettingsAndTheHeaderDiscountIsChecked) {
    Receive("A1", 10);
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", true);
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "1", "", "10.2"), "");
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), *Currency::Parse("10.5"));
    Type(Ui(), f.xDisc_b, "150");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Invalid discount percentage or amount.");
    Ui().Click(f.btnCancel);
    Type(Ui(), f.xDisc_b, "50");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Disc_a", 1).AsCurrency(), *Currency::Parse("5.1"));
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(5) + *Currency::Parse("0.5"));  // 5.10 raised to 5.50
    // A header without items: no discount makes its net cost negative.
    auto& g = NewInvoice(1);
    for (auto [amount, refusal] : {std::pair{"0.5", "Invalid discount percentage or amount."},
                                   std::pair{"2", "Invalid discount percentage or amount."}}) {
        SCOPED_TRACE(amount);
        Ui().Run([&] {
            g.db1.Edit();
            g.db1.FieldByName("Disc_a").SetValue(*Currency::Parse(amount));
        });
        Ui().Click(g.btnSave);
        EXPECT_EQ(TakeMessage(), refusal);
    }
    Ui().Click(g.btnCancel);
    ExpectSound();
}

// A saved invoice keeps the net it was saved with while the total it is rounded from stays:
// 10.20 sold under half-unit rounding (10.50), then the firm stops rounding; the invoice
// moved to another day, then paid 5, still charges 10.50, its customer owing 5.50. A line
// added is figured afresh, under the rounding the firm keeps now.
TEST_P(SalesInvoiceTest, AnInvoiceSavedAgainWithItsFiguresUnchangedKeepsItsNetCost) {
    Receive("A1", 10, 1, 0, 0, 20240105);
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", true);
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "1", "", "10.2"), "");
    const int number = f.CurrentNumber();
    ASSERT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("10.5"));
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", false);
    const auto owed = [&] {
        return Db().Scalar("Select Debits - Credits From Customers Where Cust_id = 1").AsCurrency();
    };
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Trans_date").SetValue(20240210);
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Trans_date", number).AsInt(), 20240210);
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("10.5"));
    EXPECT_EQ(owed(), *Currency::Parse("10.5"));
    EXPECT_EQ(Pay(f, "5"), "");
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("10.5"));
    EXPECT_EQ(owed(), *Currency::Parse("5.5"));
    ASSERT_EQ(AddLine(f, "A1", "1", "", "1"), "");
    EXPECT_EQ(Header("Net_cost", number).AsCurrency(), *Currency::Parse("11.2"));
    EXPECT_EQ(owed(), *Currency::Parse("6.2"));
    ExpectSound();
}

// The header's money boxes take amounts with cents, as every money box does: an invoice
// whose net cost has cents is paid in full in its own box. What is below 0 is refused by the
// save with a message, nothing written.
TEST_P(SalesInvoiceTest, TheHeadersMoneyBoxesTakeCents) {
    Receive("A1", 10);
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "5", "", "2.95"), "");
    ASSERT_EQ(Header("Items_cost", 1).AsCurrency(), *Currency::Parse("14.75"));
    const int month = TodayIntDate() / 100;
    for (auto [box, text] : {std::pair{&f.xExtra_cost, "0.25"}, std::pair{&f.xDisc_a, "2.5"}}) {
        SCOPED_TRACE(text);
        Type(Ui(), *box, text);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
    }
    EXPECT_EQ(Header("Extra_cost", 1).AsCurrency(), *Currency::Parse("0.25"));
    EXPECT_EQ(Header("Disc_a", 1).AsCurrency(), *Currency::Parse("2.5"));
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), *Currency::Parse("12.5"));
    EXPECT_EQ(Pay(f, "12.5"), "");
    EXPECT_EQ(Header("Amount", 1).AsCurrency(), *Currency::Parse("12.5"));
    EXPECT_EQ(f.xRemainder.Caption(), "0.00");
    EXPECT_EQ(Moves("Cust_ledger", 1, month), "12.5/12.5");
    EXPECT_EQ(Moves("Cash_ledger", 0, month), "12.5/0");
    // The percent box takes a fraction too; the amount follows it.
    Type(Ui(), f.xDisc_b, "10.5");
    EXPECT_EQ(Pay(f, "10"), "");
    EXPECT_EQ(Header("Disc_a", 1).AsCurrency(), *Currency::Parse("1.5488"));
    const std::string before =
        Db().Scalar("Select Amount || '/' || Extra_cost || '/' || Disc_a From Trans_a Where Trans_ID = 1").AsString();
    for (auto [box, text, message] : {std::tuple{&f.xAmount, "-1", "Invalid amount value."},
                                      std::tuple{&f.xExtra_cost, "-0.5", "Invalid extra cost value."},
                                      std::tuple{&f.xDisc_a, "-2", "Invalid discount percentage or amount."}}) {
        SCOPED_TRACE(text);
        Type(Ui(), *box, text);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), message);
        if (Editing(f)) Ui().Click(f.btnCancel);
    }
    EXPECT_EQ(
        Db().Scalar("Select Amount || '/' || Extra_cost || '/' || Disc_a From Trans_a Where Trans_ID = 1").AsString(),
        before);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, DeletingGivesStockAndCreditBackUnlessPaid) {
    Receive("A1", 10);
    Module().SetupData.Show_Del_Document = true;
    auto& f = NewInvoice(3);
    ASSERT_EQ(AddLine(f, "A1", "4"), "");
    ASSERT_EQ(Pay(f, "5"), "");
    // Paid (its own receipt): kept.
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Some payments or some items has been rejected. Can't delete or edit .");
    ASSERT_EQ(Pay(f, "0"), "");
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "Attempt to delete transaction number (1).");
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_TRUE(Header("Deleted", 1).AsBool());
    EXPECT_EQ(Out("A1"), Currency());
    EXPECT_EQ(Cash().CustBalance(3, false, 0, 0), Currency());
    EXPECT_TRUE(f.Status.Visible());  // still listed, as deleted documents are shown
    // A postponed invoice (type 11) posted no stock: it is flagged only.
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Items_cost) Values "
        "(1, 11, 7, 20240301, 3, 3)");
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
        "Qty, Price) Values (1, 11, 7, 1, 'A1', 20240301, 1, 1, 1, 3)");
    Ui().Run([&] { f.OpenOn(7); });
    ASSERT_EQ(f.CurrentNumber(), 7);
    EXPECT_TRUE(f.G.ReadOnly());
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_TRUE(Header("Deleted", 7, 11).AsBool());
    EXPECT_EQ(Count("Trans_b", "Trans_type = 11 And Deleted = 0"), 1);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, ALineDeleteKeepsThePaidAmountWithinTheNetCost) {
    Receive("A1", 10);
    Receive("A6", 10);
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "1", "", "80"), "");
    ASSERT_EQ(AddLine(f, "A6", "1", "", "20"), "");
    ASSERT_EQ(Pay(f, "90"), "");
    Ui().SelectCell(f.G, 1, 0);
    ASSERT_EQ(Line(f, "Item_id").AsString(), "A6");
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "The amount will be greater than the net cost.");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7"), 2);
    ASSERT_EQ(Pay(f, "80"), "");
    Ui().SelectCell(f.G, 1, 0);
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(80));
    EXPECT_EQ(Out("A6"), Currency());
    ExpectSound();
}

// An invoice left without lines that a voucher settles (here an adjustment charging the
// customer against it) stays when its screen closes: dropped, it would leave the voucher
// naming no invoice and take what the voucher did to the invoice's amount with it.
TEST_P(SalesInvoiceTest, ClosingKeepsAnEmptyInvoiceThatAVoucherSettles) {
    auto& f = NewInvoice(3);
    const int32_t number = f.CurrentNumber();
    tallyra::testing::TVoucherDriver adjust(Ui(), Open<TCustAdjust>());
    ASSERT_GT(adjust.Save(TodayIntDate(), 3, number, "250/0", 0, "corrected"), 0) << adjust.TakeMessage();
    Ui().CloseForm(adjust.Form());
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 1);
    EXPECT_EQ(Header("Amount", number).AsCurrency(), Currency(-250));
    ExpectSound();
    tallyra::testing::ExpectVouchersSound(Db());
}

TEST_P(SalesInvoiceTest, ClosingDropsAnEmptyInvoiceWithItsPostingsAndPaysACashSaleWhenAsked) {
    // An empty invoice with an extra cost: its debit is taken back before it goes.
    auto& f = NewInvoice(3);
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Extra_cost").SetValue(7);
    });
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Cash().CustBalance(3, false, 0, 0), Currency(7));
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 0);
    EXPECT_EQ(Cash().CustBalance(3, false, 0, 0), Currency());
    ExpectSound();

    // The cash customer's unpaid invoice is paid in full as the user leaves it.
    Receive("A1", 10);
    Module().SetupData.UseCashCustomer = true;
    Module().SetupData.AutomaticInvoicePayment = true;
    auto& g = Open<TSalesInvoice>();
    ASSERT_EQ(g.db2.State(), TDataSetState::dsInsert);
    TypeCell(Ui(), g, "Item_id", "A1");
    TypeCell(Ui(), g, "Qty", "2");
    Ui().Click(g.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    const int32_t number = g.CurrentNumber();
    Ui().Click(g.btnAdd);
    EXPECT_EQ(Header("Amount", number).AsCurrency(), Currency(6));
    EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Source_id = ? And Credits = 6", {number}), 1);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, BadInputIsRefusedInTheUsersLanguageAndWritesNothing) {
    Receive("A1", 10);
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "1"), "");
    const std::string before = Db().Scalar("Select Count(*) || '/' || Sum(Qty_out) From Trans_b").AsString();
    struct Case {
        const char *field, *value, *message;
    };
    for (const Case& c :
         {Case{"Item_id", "ZZ", "Incorrect item number."},
          Case{"Item_id", "A2", "The specified item is not allowed to sell."},
          Case{"Unit_id", "3", "The chosen unit is not defined for this item."}, Case{"Qty", "0", "Invalid quantity."},
          Case{"Price", "-1", "Invalid price."}, Case{"Disc_b", "101", "Invalid discount percentage or amount."}}) {
        SCOPED_TRACE(c.message);
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A1");
        TakeMessage();
        TypeCell(Ui(), f, c.field, c.value);
        TakeMessage();
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), c.message);
        Ui().Click(f.btnCancel2);
    }
    EXPECT_EQ(Db().Scalar("Select Count(*) || '/' || Sum(Qty_out) From Trans_b").AsString(), before);
    // A store change once there are lines, and a customer changed on a paid invoice.
    EXPECT_TRUE(f.xStore_id.ReadOnly());
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Store_id").SetValue(3);  // one of the user's stores
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Changing stock no. is not allowed, the invoice has items related to it.");
    Ui().Click(f.btnCancel);
    ASSERT_EQ(Pay(f, "1"), "");
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Cust_id").SetValue(3);
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Can't change client as  bill has amount value.  ");
    Ui().Click(f.btnCancel);

    // In Arabic the same refusals speak Arabic.
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff({}, 3, "sara");
    auto& g = arabic.Open<TSalesInvoice>();
    arabic.Ui().Click(g.btnSave);
    EXPECT_EQ(TakeMessage(arabic.Ui()), "رقم العميل غير صحيح.");
    Type(arabic.Ui(), g.xCust_Code, "C9");
    EXPECT_EQ(TakeMessage(arabic.Ui()), "كود العميل غير صحيح.");
    ExpectSound();
}

TEST_P(SalesInvoiceTest, CustomersAreChosenByCodeNumberOrPickerAndGotoBindsItsText) {
    Receive("A1", 10);
    auto& f = Open<TSalesInvoice>();
    EXPECT_TRUE(f.xCust_Code.SpaceIsKey());
    Type(Ui(), f.xCust_Code, "C3");
    EXPECT_EQ(f.db1.FieldByName("Cust_id").AsInteger(), 3);
    EXPECT_EQ(f.lblCustName.Caption(), "Sami");
    Ui().Key(f.xCust_id, "Space");
    tallyra::testing::ChooseInPicker(Ui(), "FormSelectCust", "Cust_id", 1);
    EXPECT_EQ(f.xCust_Code.Text(), "C1");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(AddLine(f, "A1", "1"), "");
    ASSERT_EQ(NewInvoice(3).CurrentNumber(), 2);
    Ui().Run([&] { f.GotoText(f.Member().Goto[1], "C1"); });
    EXPECT_EQ(f.CurrentNumber(), 1);
    Ui().Run([&] { f.GotoText(f.Member().Goto[2], "sam"); });
    EXPECT_EQ(f.CurrentNumber(), 2);
    Ui().Run([&] { f.GotoText(f.Member().Goto[1], "C1' Or '1'='1"); });
    EXPECT_EQ(TakeMessage(), "The specified record number not found.");
    EXPECT_EQ(f.CurrentNumber(), 2);
    ExpectSound();
}

TEST_P(SalesInvoiceTest, ThePrintCountsTheInvoicesDiscountAmongItsDiscounts) {
    Receive("A1", 10);
    auto& f = NewInvoice(1);
    ASSERT_EQ(AddLine(f, "A1", "3", "", "45.30"), "");
    Type(Ui(), f.xDisc_b, "10");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(Header("Net_cost", 1).AsCurrency(), *Currency::Parse("122.31"));
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Ui().Run([&] { Module().SetRTL(arabic); });
        const tallyra::testing::TPrintRun run = tallyra::testing::ClickPrintIn(Session(), f.btnPrint);
        ASSERT_TRUE(run.printed) << run.message;
        const tallyra::testing::TPrintedPage page = tallyra::testing::ReadPrintedPage(run.pdf);
        auto figure = [&](const char* ar, const char* en) {
            const auto shown = page.Figure(arabic ? ar : en);
            EXPECT_TRUE(shown) << en << "\n" << run.text;
            return shown.value_or(Currency());
        };
        const Currency items = figure("إجمالي الأصناف", "Items total"), discounts = figure("الخصومات", "Discounts"),
                       tax = figure("الضريبة", "Tax"), extra = figure("مصاريف إضافية", "Extra cost"),
                       net = figure("صافي الفاتورة", "Net");
        EXPECT_EQ(items, *Currency::Parse("135.90"));
        EXPECT_EQ(discounts, *Currency::Parse("13.59")) << run.text;
        EXPECT_EQ(net, *Currency::Parse("122.31"));
        EXPECT_EQ(items - discounts + tax + extra, net) << run.text;
        EXPECT_EQ(figure("المدفوع", "Paid") + figure("المتبقي", "Remaining"), net);
    }
    ExpectSound();
}

// The grid's columns are headed in words, not by the names the columns are stored under.
TEST_P(SalesInvoiceTest, TheGridsColumnsAreHeadedInWords) {
    auto& f = Open<TSalesInvoice>();
    std::vector<std::string> titles;
    for (const auto& column : f.G.Columns()) titles.push_back(column.Title);
    for (const char* title : {"Tax Amount", "Tax Percent"})
        EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    for (const std::string& title : titles)
        for (const char* stored : {"TaxAmount", "TaxPercent", "Disc_a", "Disc_b", "Item_id"})
            EXPECT_NE(title, stored);
}

TALLYRA_DB_ENGINES(SalesInvoiceTest);
