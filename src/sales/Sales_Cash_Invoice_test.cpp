// The cash sales invoice through its screen: it opens only for cash customer 0, its lines
// keep their quantity and take the unit's price, Pay turns the net cost into one receipt
// and freezes the invoice, and a new date carries the lines' stock postings along.
#include "sales/Sales_Cash_Invoice.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/Registries.h"
#include "sales/SalesTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

// Runs the screen through clicks and typed cells, as a user would. Each helper works on the form
// it is given, and TakeMessage collects what the screen said, an empty text standing for success.
class SalesCashInvoiceTest : public tallyra::testing::SalesTest {
protected:
    // The screen on a saved new invoice.
    TSalesCashInvoice& NewInvoice() {
        // The screen may already open on a new invoice, and Add is clicked only when it does not.
        // The save gives the header its stored row before a line is added.
        auto& f = Open<TSalesCashInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // Enters one line and returns the message of its save, empty when it was accepted. An empty
    // price or discount leaves that cell untouched, so the screen's own value is tested, not a
    // typed blank. A refused line stays open for the caller to correct.
    std::string AddLine(TSalesCashInvoice& f, const std::string& item, const std::string& qty,
                        const std::string& price = "", const std::string& discount = "") {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Qty", qty);
        if (!price.empty()) TypeCell(Ui(), f, "Price", price);
        if (!discount.empty()) TypeCell(Ui(), f, "Disc_a", discount);
        Ui().Click(f.btnSave2);
        return TakeMessage();
    }
    // Reads the current row of the lines, so the result depends on which line was added or
    // selected last.
    static Variant Line(TSalesCashInvoice& f, const char* field) { return f.db2.FieldByName(field).Value(); }
};

// The one text expected from each attempt to change a paid invoice, whichever control it comes
// from.
const char* const kPaid = "Some payments or some items has been rejected. Can't delete.";

}  // namespace

TEST_P(SalesCashInvoiceTest, OpensOnlyWhileTheCashCustomerIsCustomerZero) {
    // A customer other than 0 must stop the routine before a screen is shown, hence the check for
    // a null form as well as for the message.
    Module().SetupData.CashCustomer = 5;
    Ui().Run([] { CallRegisteredProc("SalesCashInvoice"); });
    EXPECT_EQ(TakeMessage(), "Unspecified Cash Sales Customer. Please refer to [Program Options].");
    EXPECT_EQ(ShownForm(Module(), "SalesCashInvoice"), nullptr);
    Module().SetupData.CashCustomer = 0;
    Ui().Run([] { CallRegisteredProc("SalesCashInvoice"); });
    EXPECT_EQ(TakeMessage(), "");
    auto* f = dynamic_cast<TSalesCashInvoice*>(ShownForm(Module(), "SalesCashInvoice"));
    ASSERT_NE(f, nullptr);
    // The header opens in insert with customer 0, store 1 and today's date, while no line is
    // started yet.
    EXPECT_EQ(f->db1.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f->db1.FieldByName("Cust_id").AsInteger(), 0);
    EXPECT_EQ(f->db1.FieldByName("Store_id").AsInteger(), 1);
    EXPECT_EQ(f->db1.FieldByName("Trans_date").AsInteger(), TodayIntDate());
    EXPECT_FALSE(f->db2.State() == TDataSetState::dsInsert);
}

TEST_P(SalesCashInvoiceTest, TwoLinesDiscountedArePaidInOneReceiptAndTheInvoiceFreezes) {
    Receive("A1", 10);
    Receive("A6", 10);
    auto& f = NewInvoice();
    // Pay on an invoice without lines would write an empty receipt.
    Ui().Click(f.btnPay);
    EXPECT_EQ(TakeMessage(), "There is nothing to pay: the invoice has no lines or its net cost is 0.");
    // The discount is per unit: 3 x (10 - 1) = 27, and with the second line's 20 the items cost
    // 47.
    ASSERT_EQ(AddLine(f, "A1", "3", "10", "1"), "");
    ASSERT_EQ(AddLine(f, "A6", "1", "20"), "");
    // A third line and its delete: the totals follow at once.
    ASSERT_EQ(AddLine(f, "A1", "2.5"), "");
    EXPECT_EQ(Line(f, "Price").AsCurrency(), Currency(3));  // the unit's price, not the sale's 10
    EXPECT_EQ(Line(f, "Qty_out").AsCurrency(), *Currency::Parse("2.5"));
    EXPECT_EQ(Header("Items_cost", 1).AsCurrency(), *Currency::Parse("54.5"));
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Items_cost", 1).AsCurrency(), Currency(47));
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(47));
    // Ten percent of 47 is 4.7, shown as an amount before the save, and the net cost becomes 47 -
    // 4.7 = 42.3.
    Type(Ui(), f.xDisc_b, "10");
    EXPECT_EQ(f.db1.FieldByName("Disc_a").AsCurrency(), *Currency::Parse("4.7"));
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), *Currency::Parse("42.3"));

    const std::string receipt = PrintedText([&] { Ui().Click(f.btnPay); });
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_NE(receipt.find("42.30"), std::string::npos) << receipt;
    EXPECT_EQ(Header("Amount", 1).AsCurrency(), *Currency::Parse("42.3"));
    // The receipt must be a credit of the whole net cost that points back to invoice 1 of type 7.
    EXPECT_EQ(Count("Vouchers",
                    "Trans_type = 0 And Source_type = 7 And Source_id = 1 And Cust_id = 0 And "
                    "Pay_mode = 0 And Debits = 0 And Credits = ?",
                    {*Currency::Parse("42.3")}),
              1);
    // The invoice's debit of 42.3 and the receipt's credit of 42.3 cancel out, leaving the cash
    // customer at zero.
    EXPECT_EQ(Cash().CustBalance(0, false, 0, 0), Currency());
    // Paid: nothing changes any more.
    Ui().Click(f.btnPay);
    EXPECT_EQ(TakeMessage(), kPaid);
    Type(Ui(), f.xRemarks, "late");
    EXPECT_EQ(TakeMessage(), kPaid);
    TypeCell(Ui(), f, "Qty", "1");
    EXPECT_EQ(TakeMessage(), kPaid);
    Ui().Click(f.btnDel2);
    EXPECT_EQ(TakeMessage(), kPaid);
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), kPaid);
    EXPECT_EQ(Count("Vouchers", "Trans_type = 0"), 1);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7"), 2);
    ExpectSound();
}

TEST_P(SalesCashInvoiceTest, DatedItemsNeedTheirBatchAndANewDateTakesTheLinesAlong) {
    // The setting and the item's own flag are both switched on before stock arrives with batch 5
    // and its expiry date.
    Module().SetupData.UseExpireDate = true;
    Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'A6'");
    Receive("A6", 10, 1, 5, 20261231);
    auto& f = NewInvoice();
    EXPECT_EQ(AddLine(f, "A6", "1"), "Either batch number or expire date incorrect.");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7"), 0);
    // The refused line is still being entered, so filling in batch and expiry and saving again is
    // enough.
    TypeCell(Ui(), f, "Batch_id", "5");
    TypeCell(Ui(), f, "Exp_date", "20261231");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    // The date of an invoice with lines may change: its lines' postings move to the month.
    Type(Ui(), f.xTrans_date, "20240415");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_date = 20240415"), 1);
    // Looking at the ledger row of April 2024 shows that the stock posting moved with the date,
    // not just the line's own Trans_date.
    EXPECT_EQ(Db().Scalar("Select Qty_out From Items_ledger Where Item_id = 'A6' And Year_id = 2024 And "
                          "Month_id = 4")
                  .AsCurrency(),
              Currency(1));
    ExpectSound();
}

TALLYRA_DB_ENGINES(SalesCashInvoiceTest);
