// The sales return through its screen, against invoices sold through the invoice screen:
// what each line may take back, edits and deletes giving quantities back, the invoice's
// paid amount and the customer's credit following the return, Fill, the close of an empty
// return, the invoice's delete refused once goods came back, and the print. Every posting
// test ends with the stock, money and sales audits.
#include "sales/Sales_Reject.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "lib/IntDates.h"
#include "masterdata/Sales_Select_Item.h"
#include "sales/SalesTestSupport.h"
#include "sales/Sales_Cash_Invoice.h"
#include "sales/Sales_Invoice.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

class SalesRejectTest : public tallyra::testing::SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped()) return;
        Receive("A1", 500);
        Receive("A6", 100);
    }
    struct TSold {
        const char* item;
        const char* qty;
        const char* unit = "";
        const char* price = "";
        const char* bonus = "";
        const char* percent = "";  // the line's discount percent
    };
    // A credit invoice of customer 1 sold through its screen; its number.
    int Sell(std::initializer_list<TSold> lines) {
        auto& f = Open<TSalesInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_id, "1");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        for (const TSold& l : lines) {
            Ui().Click(f.btnAdd2);
            TypeCell(Ui(), f, "Item_id", l.item);
            if (*l.unit) TypeCell(Ui(), f, "Unit_id", l.unit);
            TypeCell(Ui(), f, "Qty", l.qty);
            if (*l.price) TypeCell(Ui(), f, "Price", l.price);
            if (*l.bonus) TypeCell(Ui(), f, "Bonus_Qty", l.bonus);
            if (*l.percent) TypeCell(Ui(), f, "Disc_b", l.percent);
            Ui().Click(f.btnSave2);
            EXPECT_EQ(TakeMessage(), "");
        }
        return f.CurrentNumber();
    }
    // The invoice screen's header typed and saved (a discount, an extra cost, a payment).
    void InvoiceHeader(ui::TUniEdit TSalesInvoice::*box, const std::string& text) {
        auto& f = Open<TSalesInvoice>();
        Type(Ui(), f.*box, text);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
    }
    // A new return naming the invoice by its typed number (not saved).
    TSalesReject& NewReturn(int invoice) {
        auto& f = Open<TSalesReject>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xSerial_id, std::to_string(invoice));
        return f;
    }
    TSalesSelectItem* LinePicker() { return dynamic_cast<TSalesSelectItem*>(ShownForm(Module(), "SalesSelectItem")); }
    // A new line: the invoice line picked, the quantities typed, saved; the message met
    // (a refused line is cancelled).
    std::string ReturnLine(TSalesReject& f, int row, const std::string& qty, const std::string& bonus = "0",
                           const std::string& price = "") {
        Ui().Click(f.btnAdd2);
        TSalesSelectItem* picker = LinePicker();
        if (!picker) return "no line picker: " + TakeMessage();
        if (picker->List.Locate("Row_id", Variant(row)) < 0) {
            Ui().Click(picker->btnCancel);
            Ui().Click(f.btnCancel2);
            return "not offered";
        }
        Ui().Click(picker->btnOk);
        TypeCell(Ui(), f, "Qty", qty);
        TypeCell(Ui(), f, "Bonus_Qty", bonus);
        if (!price.empty()) TypeCell(Ui(), f, "Price", price);
        return SaveLine(f);
    }
    std::string SaveLine(TSalesReject& f) {
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (!message.empty()) Ui().Click(f.btnCancel2);
        return message;
    }
    Currency Returned(int invoice, int row) {
        return Db()
            .Scalar("Select Qty_in From Trans_b Where Trans_type = 7 And Trans_id = ? And Row_id = ?", {invoice, row})
            .AsCurrency();
    }
    Currency Paid(int invoice) { return Header("Amount", invoice).AsCurrency(); }
    // A return of an extra cost alone (no line): it settles that much of the invoice.
    void ReturnExtraCost(int invoice, const std::string& extra) {
        auto& f = NewReturn(invoice);
        Type(Ui(), f.xExtra_cost, extra);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
    }
    Currency CustomerCredits() {
        return Db().Scalar("Select Coalesce(Sum(Trans_credits), 0) From Cust_ledger Where Cust_id = 1").AsCurrency();
    }
};

}  // namespace

// What a return brought back may have been sold again: invoice A sells all the store holds
// of A2 on the 2nd, a return of it brings 10 back on the 5th, invoice B sells them on the
// 10th, a receipt brings 10 more on the 20th. Taking the return away, or lowering its line,
// would leave the 10th to the 19th short, though the month closes above nothing. Each case
// has a month of its own, last month and next month among them.
TEST_P(SalesRejectTest, AReturnOthersSoldOnIsNeitherDeletedNorLowered) {
    Db().Execute("Update Items Set Can_sell = 1 Where Item_id = 'A2'");
    const auto held = [&] {
        return Db()
            .Scalar("Select Coalesce(Sum(Qty_in - Qty_out), 0) From Items_stock Where Store_id = 1 And Item_id = 'A2'")
            .AsCurrency();
    };
    const auto sellAllHeld = [&](int32_t date) {
        auto& f = Open<TSalesInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_id, "1");
        Type(Ui(), f.xTrans_date, std::to_string(date));
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A2");
        TypeCell(Ui(), f, "Qty", held().ToString());
        TypeCell(Ui(), f, "Price", "1");
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        return f.CurrentNumber();
    };
    struct Case {
        const char* name;
        int monthsAhead;  // from this month
        std::function<std::string(TSalesReject&)> act;
    };
    const std::vector<Case> cases{
        {"the return deleted", -2,
         [&](TSalesReject& f) {
             Ui().Click(f.btnDel);
             if (!Ui().Dialogs().empty() && Ui().Dialogs().back().Buttons.size() == 2) Ui().Answer(mrYes);
             return TakeMessage();
         }},
        {"the return's line lowered", -1,
         [&](TSalesReject& f) {
             TypeCell(Ui(), f, "Qty", "2");
             return SaveLine(f);
         }},
        {"the return deleted, next month", 1,
         [&](TSalesReject& f) {
             Ui().Click(f.btnDel);
             if (!Ui().Dialogs().empty() && Ui().Dialogs().back().Buttons.size() == 2) Ui().Answer(mrYes);
             return TakeMessage();
         }},
    };
    const int32_t thisMonth = TodayIntDate() / 100 * 100 + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t month = IncIntDateMonths(thisMonth, c.monthsAhead) / 100 * 100;
        Receive("A2", 10, 1, 0, 0, month + 1);
        const int invoiceA = sellAllHeld(month + 2);
        auto& r = NewReturn(invoiceA);
        Ui().Run([&] { r.db1.FieldByName("Trans_date").SetValue(month + 5); });
        Ui().Click(r.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        ASSERT_EQ(ReturnLine(r, 1, "10"), "");
        sellAllHeld(month + 10);
        Receive("A2", 10, 1, 0, 0, month + 20);
        auto& f = Open<TSalesReject>();
        const Currency before = held();
        const int returnsLive = Count("Trans_b", "Trans_type = 8 And Deleted = 0 And Qty_in = 10");
        EXPECT_NE(c.act(f).find("would be short in store 1 on"), std::string::npos);
        EXPECT_EQ(held(), before);
        EXPECT_EQ(Count("Trans_b", "Trans_type = 8 And Deleted = 0 And Qty_in = 10"), returnsLive);
        ExpectSound();
    }
}

TEST_P(SalesRejectTest, EachLineTakesBackAtMostWhatItsInvoiceLineSold) {
    // Line 1: 10 pieces with 2 bonus; line 2: 10 cartons of 12.
    const int invoice = Sell({{"A6", "10", "", "10", "2"}, {"A1", "10", "2", "100"}});
    auto& f = NewReturn(invoice);
    EXPECT_EQ(ReturnLine(f, 1, "10", "2"), "");
    EXPECT_EQ(Returned(invoice, 1), Currency(12));
    EXPECT_EQ(StockOf("A6"), Currency(100));
    // Returned at cost 0: the unit's purchase cost is not the selling price.
    EXPECT_EQ(Db().Scalar("Select Cost From Items_units Where Item_id = 'A6' And Unit_id = 1").AsCurrency(),
              Currency(1));
    // The line is no longer offered.
    EXPECT_EQ(ReturnLine(f, 1, "1"), "not offered");

    // Refusals, each leaving the invoice line and the stock as they were.
    struct Case {
        const char *qty, *bonus, *price, *message;
    };
    for (const Case& c : {Case{"0", "0", "", "Invalid quantity value."},
                          Case{"1", "1", "", "The Bonus Quantity greater than Bill bonus quantity"},
                          Case{"11", "0", "", "The Quantity Is greater than Bil bill quantity "},
                          Case{"1", "0", "-5", "Invalid price."}}) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ReturnLine(f, 2, c.qty, c.bonus, c.price), c.message);
        EXPECT_EQ(Returned(invoice, 2), Currency());
    }
    EXPECT_EQ(StockOf("A1"), Currency(380));

    // 5 cartons are 60 pieces; 6 more would pass the 10 cartons sold (the paid units of
    // every return line count), 5 do not.
    EXPECT_EQ(ReturnLine(f, 2, "5"), "");
    EXPECT_EQ(Returned(invoice, 2), Currency(60));
    EXPECT_EQ(ReturnLine(f, 2, "6"), "The Quantity Is greater than Bil bill quantity ");
    EXPECT_EQ(Returned(invoice, 2), Currency(60));
    EXPECT_EQ(ReturnLine(f, 2, "5"), "");
    EXPECT_EQ(Returned(invoice, 2), Currency(120));
    EXPECT_EQ(StockOf("A1"), Currency(500));
    // 10 x 10 + 10 x 100 at the invoice's net prices.
    EXPECT_EQ(Header("Net_cost", f.CurrentNumber(), 8).AsCurrency(), Currency(1100));
    EXPECT_EQ(Paid(invoice), Currency(1100));
    ExpectSound();
}

// Under the firm's rounding of totals, returns taken one unit at a time credit in all what
// the invoice charged: 3 x 3.30 charged 10, so three returns of a unit each credit 10, not
// 3 + 3 + 3, and under half-unit rounding the third is not refused.
TEST_P(SalesRejectTest, ReturnsOneUnitAtATimeCreditWhatTheInvoiceCharged) {
    struct Case {
        const char* name;
        bool whole, half;
    };
    for (const Case& c : {Case{"whole units", true, false}, Case{"half units", false, true}}) {
        SCOPED_TRACE(c.name);
        SaveFirmSetting(163, "UseTotalsAproxNearstInt", c.whole);
        SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", c.half);
        const int invoice = Sell({{"A6", "3", "", "3.3"}});
        ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(10));
        const Currency before = CustomerCredits();
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(ReturnLine(NewReturn(invoice), 1, "1"), "");
        }
        EXPECT_EQ(Returned(invoice, 1), Currency(3));
        EXPECT_EQ(CustomerCredits() - before, Currency(10));
        EXPECT_EQ(Paid(invoice), Currency(10));
    }
    ExpectSound();
}

// An invoice's returns are rounded as the invoice was: 3 x 3.30 charged 9.90 while the firm
// rounded no totals; once it rounds them, the three units given back one at a time credit
// 3.30 each, 9.90 in all, and the last is not refused as more than the invoice charged.
TEST_P(SalesRejectTest, ReturnsAreRoundedAsTheirInvoiceWasAfterTheFirmsRoundingChanged) {
    struct Case {
        const char* name;
        bool whole, half;
    };
    for (const Case& c : {Case{"whole units", true, false}, Case{"half units", false, true}}) {
        SCOPED_TRACE(c.name);
        SaveFirmSetting(163, "UseTotalsAproxNearstInt", false);
        SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", false);
        const int invoice = Sell({{"A6", "3", "", "3.3"}});
        ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), *Currency::Parse("9.9"));
        SaveFirmSetting(163, "UseTotalsAproxNearstInt", c.whole);
        SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", c.half);
        const Currency before = CustomerCredits();
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            auto& f = NewReturn(invoice);
            EXPECT_EQ(ReturnLine(f, 1, "1"), "");
            EXPECT_EQ(Header("Net_cost", f.CurrentNumber(), 8).AsCurrency(), *Currency::Parse("3.3"));
        }
        EXPECT_EQ(Returned(invoice, 1), Currency(3));
        EXPECT_EQ(CustomerCredits() - before, *Currency::Parse("9.9"));
        EXPECT_EQ(Paid(invoice), *Currency::Parse("9.9"));
    }
    ExpectSound();
}

// A return saved again after a later one of its invoice is rounded with every other return
// of it, not only those before it: 3 x 3.30 charged 10; a unit back credits 3, a second 4;
// the first retyped to two units credits 6, and the three units back credit the 10 charged
// (rounded with the returns before it alone it would credit 7, 11 in all, and be refused as
// more than the invoice charged).
TEST_P(SalesRejectTest, AReturnSavedAgainIsRoundedWithEveryOtherReturnOfItsInvoice) {
    SaveFirmSetting(163, "UseTotalsAproxNearstInt", true);
    const int invoice = Sell({{"A6", "3", "", "3.3"}});
    ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(10));
    const Currency before = CustomerCredits();
    auto& f = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(f, 1, "1"), "");
    const int first = f.CurrentNumber();
    ASSERT_EQ(ReturnLine(NewReturn(invoice), 1, "1"), "");
    EXPECT_EQ(Header("Net_cost", first, 8).AsCurrency(), Currency(3));
    EXPECT_EQ(Header("Net_cost", f.CurrentNumber(), 8).AsCurrency(), Currency(4));
    Ui().Run([&] {
        f.OpenOn(first);
        f.db2.First();
    });
    TypeCell(Ui(), f, "Qty", "2");
    EXPECT_EQ(SaveLine(f), "");
    EXPECT_EQ(Header("Net_cost", first, 8).AsCurrency(), Currency(6));
    EXPECT_EQ(Returned(invoice, 1), Currency(3));
    EXPECT_EQ(CustomerCredits() - before, Currency(10));
    EXPECT_EQ(Paid(invoice), Currency(10));
    ExpectSound();
}

// A saved return keeps what it credits while nothing it is figured from changes: saved
// again after the firm stopped rounding totals (its remarks alone typed), the unit of
// 3 x 3.30 (10 charged) it gives back still credits the 3.50 the half-unit rounding gave it
// (not 3.3333), and its customer and its invoice's paid amount stay as they were. A line
// retyped is figured afresh, under the rounding its invoice keeps (the 10 it charged): two
// units credit 7, not 6.6666.
TEST_P(SalesRejectTest, AReturnSavedAgainWithItsFiguresUnchangedKeepsWhatItCredits) {
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", true);
    const int invoice = Sell({{"A6", "3", "", "3.3"}});
    ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(10));
    const Currency before = CustomerCredits();
    auto& f = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(f, 1, "1"), "");
    const int number = f.CurrentNumber();
    ASSERT_EQ(Header("Net_cost", number, 8).AsCurrency(), *Currency::Parse("3.5"));
    SaveFirmSetting(164, "UseTotalsAproxHieghtHalf", false);
    Type(Ui(), f.xRemarks, "checked");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Remarks", number, 8).AsString(), "checked");
    EXPECT_EQ(Header("Net_cost", number, 8).AsCurrency(), *Currency::Parse("3.5"));
    EXPECT_EQ(CustomerCredits() - before, *Currency::Parse("3.5"));
    EXPECT_EQ(Paid(invoice), *Currency::Parse("3.5"));
    Ui().Run([&] { f.db2.First(); });
    TypeCell(Ui(), f, "Qty", "2");
    EXPECT_EQ(SaveLine(f), "");
    EXPECT_EQ(Header("Net_cost", number, 8).AsCurrency(), Currency(7));
    EXPECT_EQ(CustomerCredits() - before, Currency(7));
    EXPECT_EQ(Paid(invoice), Currency(7));
    ExpectSound();
}

// A return never credits more than its invoice charged, whatever the rounding: an invoice of
// 7.50 saved while the firm rounded nothing, its one unit given back once totals are rounded
// to whole units, credits the 7.50 it took, not 8.
TEST_P(SalesRejectTest, RoundingNeverLiftsAReturnAboveWhatItsInvoiceCharged) {
    const int invoice = Sell({{"A6", "1", "", "7.5"}});
    ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), *Currency::Parse("7.5"));
    SaveFirmSetting(163, "UseTotalsAproxNearstInt", true);
    auto& f = NewReturn(invoice);
    EXPECT_EQ(ReturnLine(f, 1, "1"), "");
    EXPECT_EQ(Header("Net_cost", f.CurrentNumber(), 8).AsCurrency(), *Currency::Parse("7.5"));
    ExpectSound();
}

// A line sold in whole units comes back in whole units: "1.5" (or half a free unit) of a
// line of 3 is refused, nothing put back nor credited; a whole one is taken.
TEST_P(SalesRejectTest, AWholeUnitLineComesBackInWholeUnits) {
    const int invoice = Sell({{"A1", "3", "", "10", "1"}});
    const Currency stock = StockOf("A1");
    auto& f = NewReturn(invoice);
    for (auto [qty, bonus] : {std::pair{"1.5", "0"}, {"1", "0.5"}}) {
        SCOPED_TRACE(std::string(qty) + " + " + bonus);
        EXPECT_EQ(ReturnLine(f, 1, qty, bonus), "This line was sold in whole units and comes back in whole units.");
        EXPECT_EQ(Returned(invoice, 1), Currency());
        EXPECT_EQ(StockOf("A1"), stock);
        EXPECT_EQ(CustomerCredits(), Currency());
    }
    EXPECT_EQ(ReturnLine(f, 1, "1"), "");
    EXPECT_EQ(Returned(invoice, 1), Currency(1));
    EXPECT_EQ(StockOf("A1"), stock + Currency(1));
    ExpectSound();
}

TEST_P(SalesRejectTest, EditedAndDeletedLinesGiveTheirQuantityBack) {
    const int invoice = Sell({{"A1", "10", "2", "100"}});
    auto& f = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(f, 1, "4"), "");
    EXPECT_EQ(Returned(invoice, 1), Currency(48));
    // 4 -> 6: the 48 pieces go back out and 72 come in.
    TypeCell(Ui(), f, "Qty", "6");
    ASSERT_EQ(SaveLine(f), "");
    EXPECT_EQ(Returned(invoice, 1), Currency(72));
    EXPECT_EQ(StockOf("A1"), Currency(500 - 120 + 72));
    // Lowered to 2, the difference is free again; the whole line may still not pass 10.
    TypeCell(Ui(), f, "Qty", "2");
    ASSERT_EQ(SaveLine(f), "");
    EXPECT_EQ(Returned(invoice, 1), Currency(24));
    TypeCell(Ui(), f, "Qty", "11");
    EXPECT_EQ(SaveLine(f), "The Quantity Is greater than Bil bill quantity ");
    // A new date (the invoice's is today) moves the line and its ledger month with it.
    const int later = IncIntDateDays(TodayIntDate(), 45);
    Ui().Run([&] {
        f.db1.Edit();
        f.db1.FieldByName("Trans_date").SetValue(later);
    });
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 8 And Trans_date = ?", {later}), 1);
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Returned(invoice, 1), Currency());
    EXPECT_EQ(StockOf("A1"), Currency(380));
    EXPECT_EQ(Paid(invoice), Currency());
    ExpectSound();
}

TEST_P(SalesRejectTest, TheInvoicePaidAmountAndTheCustomerFollowTheReturn) {
    const int invoice = Sell({{"A6", "20", "", "50"}});
    ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(1000));
    const Currency credits = CustomerCredits();
    auto& f = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(f, 1, "6"), "");
    EXPECT_EQ(Paid(invoice), Currency(300));
    EXPECT_EQ(CustomerCredits(), credits + Currency(300));
    // One less: 250 on both.
    TypeCell(Ui(), f, "Qty", "5");
    ASSERT_EQ(SaveLine(f), "");
    EXPECT_EQ(Paid(invoice), Currency(250));
    EXPECT_EQ(CustomerCredits(), credits + Currency(250));
    ExpectSound();
    // The invoice may no longer be deleted: goods came back against it.
    auto& inv = Open<TSalesInvoice>();
    Ui().Run([&] { inv.OpenOn(invoice); });
    Ui().Click(inv.btnDel);
    EXPECT_EQ(TakeMessage(), "Some quantity has been rejected. Can't edit or delete record.");
    EXPECT_FALSE(Header("Deleted", invoice).AsBool());
    // Deleting the return takes all of it back, the invoice line's returned quantity too.
    auto& r = Open<TSalesReject>();
    Ui().Click(r.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Paid(invoice), Currency());
    EXPECT_EQ(CustomerCredits(), credits);
    EXPECT_EQ(Returned(invoice, 1), Currency());
    EXPECT_EQ(StockOf("A6"), Currency(80));
    ExpectSound();
}

// The invoice's paid Amount holds its returns too: a payment typed after a return moves
// the invoice's own receipt by what the user added, not to the whole Amount.
TEST_P(SalesRejectTest, AnInvoicesOwnReceiptMovesByThePaymentAdded) {
    const int invoice = Sell({{"A1", "10", "", "50"}, {"A6", "10", "", "50"}});
    InvoiceHeader(&TSalesInvoice::xAmount, "200");
    ReturnExtraCost(invoice, "300");
    ASSERT_EQ(Paid(invoice), Currency(500));
    auto& inv = Open<TSalesInvoice>();
    Ui().Run([&] { inv.OpenOn(invoice); });
    Type(Ui(), inv.xAmount, "600");
    Ui().Click(inv.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Paid(invoice), Currency(600));
    EXPECT_EQ(
        Db().Scalar("Select Credits From Vouchers Where Trans_type = 0 And Source_id = ?", {invoice}).AsCurrency(),
        Currency(300));
    ExpectSound();
}

TEST_P(SalesRejectTest, ThePaidAmountNeverFallsBelowWhatReturnsSettled) {
    const int invoice = Sell({{"A1", "10", "", "50"}, {"A6", "10", "", "50"}});
    InvoiceHeader(&TSalesInvoice::xAmount, "200");
    ReturnExtraCost(invoice, "300");
    ASSERT_EQ(Paid(invoice), Currency(500));
    // No goods came back, so the header can be edited: the own receipt gives way down to the
    // returns' 300, no further.
    auto& inv = Open<TSalesInvoice>();
    struct Case {
        const char *typed, *message;
        int paid, receipt;
    };
    const char* const below = "The paid amount cannot be less than what the invoice's returns settled.";
    for (const Case& c : {Case{"250", below, 500, 200}, Case{"350", "", 350, 50}, Case{"300", "", 300, 0},
                          Case{"299", below, 300, 0}}) {
        SCOPED_TRACE(c.typed);
        Ui().Run([&] { inv.OpenOn(invoice); });
        Type(Ui(), inv.xAmount, c.typed);
        Ui().Click(inv.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        if (inv.db1.State() == TDataSetState::dsEdit) Ui().Click(inv.btnCancel);
        EXPECT_EQ(Paid(invoice), Currency(c.paid));
        EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Source_id = ? And Deleted = 0", {invoice}), c.receipt ? 1 : 0);
        if (c.receipt) {
            EXPECT_EQ(Db().Scalar("Select Credits From Vouchers Where Trans_type = 0 And Source_id = ?", {invoice})
                          .AsCurrency(),
                      Currency(c.receipt));
        }
    }
    ExpectSound();
}

// A header discount is shared out over the lines, so the whole invoice comes back at what it
// charged; an extra cost the return does not give back is told.
TEST_P(SalesRejectTest, FillReturnsEveryLineAndTellsTheDifference) {
    struct Case {
        const char* name;
        ui::TUniEdit TSalesInvoice::*box;
        const char *typed, *message;
        int net;
    };
    for (const Case& c : {Case{"header discount", &TSalesInvoice::xDisc_b, "10", "", 270},
                          Case{"extra cost", &TSalesInvoice::xExtra_cost, "20",
                               "The rejected bill cost differ from the orignal bill cost with (-20) . You should "
                               "make adjustment to it ",
                               300}}) {
        SCOPED_TRACE(c.name);
        const int invoice = Sell({{"A6", "2", "", "100"}, {"A1", "1", "", "100"}});
        InvoiceHeader(c.box, c.typed);
        auto& f = NewReturn(invoice);
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        Ui().Click(f.btnFill);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Returned(invoice, 1), Currency(2));
        EXPECT_EQ(Returned(invoice, 2), Currency(1));
        EXPECT_EQ(Header("Net_cost", f.CurrentNumber(), 8).AsCurrency(), Currency(c.net));
        ExpectSound();
    }
    // After a partial return of its second line, a Fill stops there (the earlier return's
    // paid unit counts); the first line stays.
    const int invoice = Sell({{"A6", "2", "", "10"}, {"A1", "3", "", "10"}, {"A6", "1", "", "10"}});
    auto& f = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(f, 2, "1"), "");
    Ui().Click(f.btnAdd);
    Type(Ui(), f.xSerial_id, std::to_string(invoice));
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    Ui().Click(f.btnFill);
    EXPECT_EQ(TakeMessage(), "The Quantity Is greater than Bil bill quantity ");
    Ui().Click(f.btnCancel2);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 8 And Trans_id = ?", {f.CurrentNumber()}), 1);
    EXPECT_EQ(Returned(invoice, 1), Currency(2));
    EXPECT_EQ(Returned(invoice, 3), Currency());
    ExpectSound();
}

TEST_P(SalesRejectTest, TheSourceMustBeALiveInvoiceOfThisStore) {
    const int invoice = Sell({{"A6", "5", "", "10"}});
    // Another store's invoice, a deleted one, a postponed one and none: the save refuses.
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Deleted, "
        "Postponed) Values (2, 7, 901, 20240301, 2, 0, 0, 0, 0), (1, 7, 902, 20240301, 2, 0, 0, 1, 0), "
        "(1, 11, 903, 20240301, 2, 0, 0, 0, 1)");
    for (int number : {901, 902, 903, 904}) {
        SCOPED_TRACE(number);
        auto& f = NewReturn(number);
        EXPECT_EQ(f.db1.FieldByName("Cust_id").AsInteger(), -1);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "Incorrect sales invoice number.");
    }
    EXPECT_EQ(Count("Trans_a", "Trans_type = 8"), 0);
    // A live one names its customer; Delete in the box clears it again.
    auto& f = NewReturn(invoice);
    EXPECT_EQ(f.xCust_Code.Text(), "C1");
    Ui().Key(f.xSerial_id, "Delete");
    EXPECT_EQ(f.db1.FieldByName("Serial_id").AsInteger(), 0);
    EXPECT_EQ(f.db1.FieldByName("Cust_id").AsInteger(), -1);
    // A negative extra cost is refused; a return of an extra cost only is taken back when
    // the screen closes on it without lines.
    Type(Ui(), f.xSerial_id, std::to_string(invoice));
    Ui().Run([&] { f.db1.FieldByName("Extra_cost").SetValue(-5); });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Invalid extra cost value.");
    const Currency credits = CustomerCredits();
    Type(Ui(), f.xExtra_cost, "7");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Paid(invoice), Currency(7));
    EXPECT_EQ(CustomerCredits(), credits + Currency(7));
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Trans_a", "Trans_type = 8"), 0);
    EXPECT_EQ(Paid(invoice), Currency());
    EXPECT_EQ(CustomerCredits(), credits);
    ExpectSound();
}

// The extra cost takes cents, as every money box does.
TEST_P(SalesRejectTest, TheExtraCostTakesCents) {
    const int invoice = Sell({{"A1", "2", "", "10"}});
    auto& f = NewReturn(invoice);
    Type(Ui(), f.xExtra_cost, "0.25");
    EXPECT_EQ(TakeMessage(), "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Extra_cost", f.CurrentNumber(), 8).AsCurrency(), *Currency::Parse("0.25"));
    EXPECT_EQ(Header("Net_cost", f.CurrentNumber(), 8).AsCurrency(), *Currency::Parse("0.25"));
    EXPECT_EQ(Paid(invoice), *Currency::Parse("0.25"));
    ExpectSound();
}

TEST_P(SalesRejectTest, OpensFromItsCommandAndPrints) {
    Session().LoginStaff({{"Sales_Reject", false}});
    Ui().Run([] { CallRegisteredProc("SalesReject"); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(ShownForm(Module(), "SalesReject"), nullptr);
    LoginStaff();
    const int invoice = Sell({{"A6", "4", "", "12.5"}});
    Ui().Run([] { CallRegisteredProc("SalesReject"); });
    auto* f = dynamic_cast<TSalesReject*>(ShownForm(Module(), "SalesReject"));
    ASSERT_NE(f, nullptr);
    Type(Ui(), f->xSerial_id, std::to_string(invoice));
    ASSERT_EQ(ReturnLine(*f, 1, "2"), "");
    const std::string text = PrintedText([&] { Ui().Click(f->btnPrint); });
    EXPECT_NE(text.find("Sales Return"), std::string::npos) << text;
    EXPECT_NE(text.find("25.00"), std::string::npos) << text;
    ExpectSound();
}

TALLYRA_DB_ENGINES(SalesRejectTest);

// The returns of an invoice credit at most what it charged: no line priced above the
// invoice's net price, a header discount shared out over the units, and no extra cost that
// takes the returns' total past the invoice's net cost.
TEST_P(SalesRejectTest, CreditsNeverExceedWhatTheInvoiceCharged) {
    const int plain = Sell({{"A6", "1", "", "10"}});
    auto& f = NewReturn(plain);
    EXPECT_EQ(ReturnLine(f, 1, "1", "0", "50"), "The return price is greater than the invoice's net price.");
    EXPECT_EQ(CustomerCredits(), Currency());
    ASSERT_EQ(ReturnLine(f, 1, "1"), "");
    EXPECT_EQ(CustomerCredits(), Currency(10));
    Type(Ui(), f.xExtra_cost, "20");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The returns' total is greater than the invoice's net cost.");
    Ui().Click(f.btnCancel);
    EXPECT_EQ(CustomerCredits(), Currency(10));
    EXPECT_EQ(Paid(plain), Currency(10));
    ExpectSound();

    // 2 x 10 with a 50 % header discount charged 10: each unit comes back at 5.
    const int discounted = Sell({{"A6", "2", "", "10"}});
    InvoiceHeader(&TSalesInvoice::xDisc_b, "50");
    auto& g = NewReturn(discounted);
    ASSERT_EQ(ReturnLine(g, 1, "2"), "");
    EXPECT_EQ(Header("Net_cost", g.CurrentNumber(), 8).AsCurrency(), Currency(10));
    EXPECT_EQ(CustomerCredits(), Currency(20));
    ExpectSound();
}

// A return credits what the sale charged for the units it takes back: the line's price and
// tax less its discount and its share of the header's discount, cut at the fourth decimal.
// Returned whole, at once or a unit at a time, the invoice is settled exactly, also where
// the line's tax or percent discount, rounded once on the whole line, is not three times
// the unit's rounded (3 x 0.33333 tax is 1.0000, not 3 x 0.3333).
TEST_P(SalesRejectTest, AWholeReturnSettlesWhatTheInvoiceCharged) {
    struct Case {
        const char* name;
        int taxPercent;
        ui::TUniEdit TSalesInvoice::*discountBox;
        const char *discount, *qty, *price, *net;
        std::vector<const char*> returns;  // the units of each return, in turn
        const char* linePercent = "";
    };
    for (const Case& c :
         {Case{"15 % tax", 15, nullptr, "", "2", "100", "230", {"2"}},
          Case{"15 % tax, 10 % header discount", 15, &TSalesInvoice::xDisc_b, "10", "2", "100", "207", {"1", "1"}},
          Case{"a third each", 0, &TSalesInvoice::xDisc_a, "10", "3", "10", "20", {"1", "1", "1"}},
          Case{"15 % tax rounded on the line", 15, nullptr, "", "3", "2.2222", "7.6666", {"1", "2"}},
          Case{"a 5 % line discount rounded on the line, 15 % tax",
               15, nullptr, "", "3", "3.3333", "10.9999", {"1", "2"}, "5"}}) {
        SCOPED_TRACE(c.name);
        SaveFirmSetting(250, "SalesTax", Currency(c.taxPercent));
        const int invoice = Sell({{"A6", c.qty, "", c.price, "", c.linePercent}});
        if (c.discountBox) InvoiceHeader(c.discountBox, c.discount);
        const Currency net = *Currency::Parse(c.net);
        ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), net);
        const Currency owed = CustomerCredits();
        for (const char* units : c.returns) {
            auto& f = NewReturn(invoice);
            ASSERT_EQ(ReturnLine(f, 1, units), "");
        }
        EXPECT_EQ(Paid(invoice), net);
        EXPECT_EQ(CustomerCredits(), owed + net);
        ExpectSound();
    }
}

// A line discounted by a percent charges its goods less the percent of them, rounded once:
// 2 x 3.3333 less 5 % is 6.3333, a ten-thousandth more than 2 x (3.3333 - 0.1667). Its
// units given back, at once or one by one, credit that whole charge and are taken.
TEST_P(SalesRejectTest, ALineDiscountedByAPercentComesBackForWhatItCharged) {
    for (const std::vector<const char*>& returns : {std::vector<const char*>{"2"}, {"1", "1"}}) {
        SCOPED_TRACE(returns.size());
        const int invoice = Sell({{"A6", "2", "", "3.3333", "", "5"}});
        const Currency net = *Currency::Parse("6.3333");
        ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), net);
        const Currency owed = CustomerCredits();
        for (const char* units : returns) {
            auto& f = NewReturn(invoice);
            ASSERT_EQ(ReturnLine(f, 1, units), "");
        }
        EXPECT_EQ(Returned(invoice, 1), Currency(2));
        EXPECT_EQ(CustomerCredits(), owed + net);
        ExpectSound();
    }
}

// Paid and free units of an invoice line come back at most once over all its returns: a
// second return finds only what the first left, a free unit never goes back as a paid one.
TEST_P(SalesRejectTest, PaidAndFreeUnitsComeBackOnceOverEveryReturn) {
    const int invoice = Sell({{"A6", "5", "", "100", "1"}});
    InvoiceHeader(&TSalesInvoice::xExtra_cost, "100");
    ASSERT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(600));
    auto& f = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(f, 1, "5"), "");
    const int first = f.CurrentNumber();
    NewReturn(invoice);
    EXPECT_EQ(ReturnLine(f, 1, "1"), "The Quantity Is greater than Bil bill quantity ");
    EXPECT_EQ(ReturnLine(f, 1, "0", "1"), "");
    EXPECT_EQ(Paid(invoice), Currency(500));
    // The first return's line lowered frees a paid unit; the free one is gone.
    Ui().Run([&] { f.OpenOn(first); });
    TypeCell(Ui(), f, "Qty", "4");
    ASSERT_EQ(SaveLine(f), "");
    NewReturn(invoice);
    EXPECT_EQ(ReturnLine(f, 1, "0", "1"), "The Bonus Quantity greater than Bill bonus quantity");
    EXPECT_EQ(ReturnLine(f, 1, "1"), "");
    EXPECT_EQ(Returned(invoice, 1), Currency(6));
    EXPECT_EQ(Paid(invoice), Currency(500));
    ExpectSound();
}

// Goods returned against an invoice freeze it, whichever of its lines is current: a header
// discount, an extra cost or a new line would reprice what the returns were valued from.
TEST_P(SalesRejectTest, AnInvoiceWithReturnedGoodsKeepsItsFigures) {
    const int invoice = Sell({{"A1", "1", "", "100"}, {"A6", "1", "", "100"}});
    auto& r = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(r, 1, "1"), "");
    const Currency owed = Cash().CustBalance(1, false, 0, 0);
    ASSERT_EQ(owed, Currency(100));
    auto& inv = Open<TSalesInvoice>();
    const char* const frozen = "Some quantity has been rejected. Can't edit or delete record.";
    using TBox = ui::TUniEdit TSalesInvoice::*;
    for (TBox box : std::initializer_list<TBox>{&TSalesInvoice::xDisc_b, &TSalesInvoice::xExtra_cost}) {
        Ui().Run([&] {
            inv.OpenOn(invoice);
            inv.db2.Last();
        });
        ASSERT_EQ(inv.db2.FieldByName("Item_id").AsString(), "A6");
        Type(Ui(), inv.*box, "50");
        Ui().Click(inv.btnSave);
        EXPECT_EQ(TakeMessage(), frozen);
        if (inv.db1.State() == TDataSetState::dsEdit) Ui().Click(inv.btnCancel);
    }
    Ui().Click(inv.btnAdd2);
    EXPECT_EQ(TakeMessage(), frozen);
    EXPECT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(200));
    EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), owed);
    ExpectSound();
}

// A cash invoice with goods returned is still paid for what was kept: Pay takes what the
// returns left owing, once.
TEST_P(SalesRejectTest, ACashInvoiceWithAReturnIsPaidForWhatWasKept) {
    auto& cash = Open<TSalesCashInvoice>();
    if (cash.db1.State() != TDataSetState::dsInsert) Ui().Click(cash.btnAdd);
    Ui().Click(cash.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    for (const char* item : {"A1", "A6"}) {
        Ui().Click(cash.btnAdd2);
        TypeCell(Ui(), cash, "Item_id", item);
        TypeCell(Ui(), cash, "Qty", "1");
        TypeCell(Ui(), cash, "Price", "100");
        Ui().Click(cash.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
    }
    const int invoice = cash.CurrentNumber();
    auto& r = NewReturn(invoice);
    ASSERT_EQ(ReturnLine(r, 1, "1"), "");
    ASSERT_EQ(Paid(invoice), Currency(100));
    auto& again = Open<TSalesCashInvoice>();
    Ui().Run([&] { again.OpenOn(invoice); });
    Ui().Click(again.btnPay);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Paid(invoice), Currency(200));
    EXPECT_EQ(
        Db().Scalar("Select Credits From Vouchers Where Trans_type = 0 And Source_id = ?", {invoice}).AsCurrency(),
        Currency(100));
    EXPECT_EQ(Cash().CustBalance(0, false, 0, 0), Currency());
    Ui().Click(again.btnPay);
    EXPECT_EQ(TakeMessage(), "Some payments or some items has been rejected. Can't delete.");
    EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Source_id = ?", {invoice}), 1);
    ExpectSound();
}

