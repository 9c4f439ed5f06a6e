// Prints state the figures the books hold, whole, in both languages and on both engines:
// a figure too wide for its box still prints on one line (the cash book, a customer's
// statement, the receiving and transfer vouchers); an item's long name prints in a row that
// holds all of its lines; "Paid" on an invoice and in the sales rep's sales is what the
// invoice's vouchers paid, never what a return settled; the tax is the tax the invoice
// booked. Figures are read back from the PDF.
#include <gtest/gtest.h>

#include "inventory/Rep409_ReceivingVoucher.h"
#include "inventory/Rep449_TransferVoucher.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/Rep422_SalesInvoice.h"
#include "reports/Rep430_CustomerTrans.h"
#include "reports/Rep435_CashBook.h"
#include "reports/Rep437_PInvoice.h"
#include "reports/Rep457_Comm_Sales.h"
#include "testing/PrintedFigures.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class PrintsAsBooked : public CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (2, 1), (2, 2) On Conflict Do Nothing");
    }

    // A stock voucher (1 receiving, 4 transfer to store 2) of store 1 with one line.
    void StockVoucher(int type, int id, const char* qty, const char* cost, const char* price) {
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id, User_id) Values (1, ?, ?, "
            "20240305, ?, 2)",
            {type, id, type == 4 ? Variant(2) : Variant::Null()});
        const Currency units = Money(qty);
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Qty_in, Qty_out, Cost, Price, Batch_id, Exp_date) Values (1, ?, ?, 1, 'A1', 20240305, 1, 1, ?, ?, ?, ?, "
            "?, 0, 0)",
            {type, id, units, type == 1 ? units : Currency(), type == 1 ? Currency() : units, Money(cost),
             Money(price)});
    }

    // A sales (7) or purchase (5) invoice of one line, its net and what the books hold as
    // settled (Amount: what vouchers paid plus what returns took back).
    void Invoice(int type, int id, const char* qty, const char* price, const char* settled) {
        const Currency net = Money(qty) * Money(price);
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Comm_id, Serial_id, "
            "Items_cost, Disc_a, Extra_cost, TaxAmount, Net_cost, Amount, Postponed, User_id, Deleted) Values (1, ?, "
            "?, 20240305, ?, ?, 1, 0, ?, 0, 0, 0, ?, ?, 0, 2, 0)",
            {type, id, type == 7 ? 5 : -1, type == 5 ? 5 : -1, net, net, Money(settled)});
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Price, Cost, Disc_a, Disc_a_2, TaxAmount, Exp_date) Values (1, ?, ?, 1, 'A1', 20240305, 1, 1, ?, ?, ?, "
            "0, 0, 0, 0)",
            {type, id, Money(qty), type == 5 ? Currency() : Money(price), type == 5 ? Money(price) : Currency()});
    }

    static bool Has(const TPrintRun& run, const std::string& text) { return run.text.find(text) != std::string::npos; }
};

TEST_P(PrintsAsBooked, AFigureWiderThanItsBoxStillPrintsWhole) {
    // The cash book's In and balance columns, a customer's statement, the receiving and the
    // transfer voucher's price and total columns.
    InsertVoucher(Db(),
                  {.type = 0, .id = 1, .date = 20240301, .custId = 5, .credits = Money("12444444.30"), .payMode = 0});
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Postponed, Deleted, "
        "Pay_Method_no, User_id) Values (1, 7, 1, 20240305, 5, 123901111.2, 0, 0, 0, 2)");
    StockVoucher(1, 2, "10", "120000", "123901.12");
    StockVoucher(4, 3, "10", "120000", "123901.12");
    const std::vector<std::string> vouchers{"120,000.00", "123,901.12", "1,200,000.00", "1,239,011.20"};
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        {
            SCOPED_TRACE("cash book");
            auto& f = Open<TRep435>();
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_TRUE(Has(run, "12,444,444.30")) << run.text;
            Ui().CloseForm(f);
        }
        {
            SCOPED_TRACE("customer's statement");
            auto& f = Open<TRep430>();
            Ui().SetText(f.Party.Code, "C5");
            Ui().Change(f.Party.Code);
            Ui().SetText(f.Dates.DateRange_a, "01-03-2024");
            Ui().SetText(f.Dates.DateRange_b, "31-03-2024");
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_TRUE(Has(run, "123,901,111.20")) << run.text;
            Ui().CloseForm(f);
        }
        for (const auto& [what, print] : std::vector<std::pair<const char*, std::function<bool()>>>{
                 {"receiving voucher", [] { return PrintRep409(1, 2); }},
                 {"transfer voucher", [] { return PrintRep449(1, 2, 3, true); }}}) {
            SCOPED_TRACE(what);
            const TPrintRun run = RunPrint(print);
            ASSERT_TRUE(run.printed) << run.message;
            for (const std::string& figure : vouchers) EXPECT_TRUE(Has(run, figure)) << figure << "\n" << run.text;
        }
    }
}

TEST_P(PrintsAsBooked, ALongItemNamePrintsInARowThatHoldsAllOfIt) {
    Db().Execute(
        "Update Items Set Name_a = 'سكر أبيض ناعم معبأ في أكياس ورقية من خمسة كيلوغرامات للمطاعم', Name_e = 'White "
        "sugar, fine, packed in paper bags of five kilograms for restaurants' Where Item_id = 'A1'");
    Invoice(7, 1, "2", "10", "0");
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Price, Disc_a, Disc_a_2, TaxAmount, Exp_date) Values (1, 7, 1, 2, 'A2', 20240305, 1, 1, 1, 5, 0, 0, 0, 0)");
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const auto prepared = PreparePrint([] { return Rep422Print(1, 1); });
        ASSERT_TRUE(prepared);
        const std::vector<report::Box>& boxes = prepared->pages.at(0).boxes;
        std::vector<const report::Box*> names;
        for (const report::Box& b : boxes)
            if (b.name == "ItemName") names.push_back(&b);
        ASSERT_EQ(names.size(), 2u);
        // The long name takes two lines or more of its 8-point type (a line is above 10
        // pixels), and the next row starts below it.
        EXPECT_GT(names[0]->bounds.height, 20 + 10);
        EXPECT_GE(names[1]->bounds.top, names[0]->bounds.Bottom() - 0.01);
    }
}

TEST_P(PrintsAsBooked, PaidIsWhatTheVouchersPaidNotWhatAReturnSettled) {
    // A credit invoice of 1,000 whose return took back 200, no money received; a second of
    // 500 paid 300 by a receipt and 50 given back by a payment; a purchase invoice of
    // 1,000 with a return of 200 and 100 paid to the vendor.
    Invoice(7, 1, "10", "100", "200");
    Invoice(7, 2, "5", "100", "250");
    InsertVoucher(Db(), {.type = 0, .id = 1, .custId = 5, .credits = Money("300"), .payMode = 0, .sourceId = 2});
    InsertVoucher(Db(), {.type = 1, .id = 2, .custId = 5, .debits = Money("50"), .payMode = 0, .sourceId = 2});
    // A deleted receipt pays nothing.
    InsertVoucher(Db(),
                  {.type = 0, .id = 3, .custId = 5, .credits = Money("70"), .payMode = 0, .deleted = 1, .sourceId = 1});
    Invoice(5, 3, "10", "100", "300");
    InsertVoucher(
        Db(),
        {.type = 6, .id = 4, .vendorId = 5, .debits = Money("100"), .payMode = 0, .sourceId = 3, .sourceType = 5});
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        for (const auto& [what, print, expected] :
             std::vector<std::tuple<const char*, std::function<bool()>, Currency>>{
                 {"a credit invoice with a return", [] { return PrintRep422(1, 1); }, Currency()},
                 {"an invoice paid and partly paid back", [] { return PrintRep422(1, 2); }, Money("250")},
                 {"a purchase invoice with a return", [] { return PrintRep437(1, 3); }, Money("100")}}) {
            SCOPED_TRACE(what);
            const TPrintRun run = RunPrint(print);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_EQ(ReadPrintedPage(run.pdf).Figure(arabic ? "المدفوع" : "Paid"), expected) << run.text;
        }
        // The sales rep's sales: a paid column and its total.
        auto& f = Open<TRep457>();
        Ui().SetItemIndex(f.CommIdlist.Combo, 0);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, "Trans_id"), (std::vector<std::string>{"1", "2"}));
        EXPECT_TRUE(Has(run, "250.00")) << run.text;
        for (const char* settled : {"200.00", "450.00"}) EXPECT_FALSE(Has(run, settled)) << settled << "\n" << run.text;
        Ui().CloseForm(f);
    }
}

// 1,000 at 12.345 with 15 % tax: the line's tax a unit is 1.85175, the invoice booked tax
// of 1,851.80 and a net of 14,196.80. The print states the tax the invoice booked, so its
// items and tax come to its net.
TEST_P(PrintsAsBooked, TheTaxPrintedIsTheTaxBooked) {
    Invoice(7, 1, "1000", "12.345", "0");
    Db().Execute("Update Trans_b Set TaxAmount = 1.85175 Where Trans_type = 7 And Trans_id = 1");
    Db().Execute(
        "Update Trans_a Set Items_cost = 14196.8, TaxAmount = 1851.8, Net_cost = 14196.8 Where Trans_type = 7 And "
        "Trans_ID = 1");
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep422(1, 1); });
        ASSERT_TRUE(run.printed) << run.message;
        const TPrintedPage page = ReadPrintedPage(run.pdf);
        EXPECT_EQ(page.Figure(arabic ? "الضريبة" : "Tax"), Money("1851.80")) << run.text;
        EXPECT_EQ(page.Figure(arabic ? "صافي الفاتورة" : "Net"), Money("14196.80")) << run.text;
    }
}

TALLYRA_DB_ENGINES(PrintsAsBooked);

}  // namespace
