// Every document print that states money, read back from its PDF in both languages: what
// it prints adds up. The items less the discounts (the lines' and the document's) plus
// tax and extra cost are the net; what was paid plus what remains is the net; and the
// words name the whole amount printed beside them, its halalas too (the money vouchers'
// receipts and payments as the custody slips). The figures are read from the
// page as a reader sees them (testing/PrintedFigures.h), never from the print's data.
// The till's receipt prints from its screen; its test is the till's.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "custody/cash/CustodyVoucherPrints.h"
#include "payments/Rep414_OutlayReceipt.h"
#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"
#include "reports/Rep413_CollectingReceipt.h"
#include "reports/Rep422_SalesInvoice.h"
#include "reports/Rep437_PInvoice.h"
#include "reports/Rep451_ReturnPOSInvoice.h"
#include "sales/Rep442_1_Booking.h"
#include "sales/Rep450_ReturnInvoice.h"
#include "testing/PrintedFigures.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// A caption in each language; "" where the print has no such line.
struct TCaption {
    const char *arabic = "", *english = "";
    const char* In(bool ar) const { return ar ? arabic : english; }
    bool Given() const { return *english != 0; }
};

// The summary lines of a print.
struct TSummary {
    TCaption items{}, discounts{}, tax{}, extra{}, net{}, paid{}, due{};
};

const TSummary kInvoice{.items = {"إجمالي الأصناف", "Items total"},
                        .discounts = {"الخصومات", "Discounts"},
                        .tax = {"الضريبة", "Tax"},
                        .extra = {"مصاريف إضافية", "Extra cost"},
                        .net = {"صافي الفاتورة", "Net"},
                        .paid = {"المدفوع", "Paid"},
                        .due = {"المتبقي", "Remaining"}};
// A booking, a customer's or one the web shop booked: its tax stands apart from its items.
const TSummary kBooking{.items = kInvoice.items,
                        .discounts = kInvoice.discounts,
                        .tax = kInvoice.tax,
                        .extra = kInvoice.extra,
                        .net = {"الصافي", "Net"}};
const TSummary kReturn{.items = {"إجمالي الأصناف", "Items total"},
                       .extra = {"مصاريف إضافية", "Extra cost"},
                       .net = {"صافي المرتجع", "Net"}};

class DocumentPrintsAddUp : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        Db().Execute(
            "Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (7, 'E7', 'سالم العتيبي', "
            "'Salem Al Otaibi')");
    }

    // A sales (7), sales return (8) or purchase (5) document and its lines, its totals as
    // its screen keeps them: the items at their prices less the lines' discounts plus
    // their tax, the header's discount and extra cost, and what its voucher paid.
    struct TLine {
        const char *item = "", *qty = "0", *price = "0", *disc = "0", *tax = "0";
    };
    struct TDocument {
        int type = 7, store = 1;
        int32_t id = 1;
        std::vector<TLine> lines{};
        const char *headerDisc = "0", *extra = "0", *paid = "0";
    };
    Currency Insert(const TDocument& d) {
        Currency items, tax;
        int row = 0;
        for (const TLine& l : d.lines) {
            const Currency qty = Money(l.qty), price = Money(l.price), disc = Money(l.disc), unitTax = Money(l.tax);
            items += (price + unitTax - disc) * qty;
            tax += unitTax * qty;
            Db().Execute(
                "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
                "Qty, Price, Cost, Disc_a, Disc_a_2, TaxAmount, Exp_date) Values (?, ?, ?, ?, ?, 20240305, 1, 1, ?, ?, "
                "?, ?, 0, ?, 0)",
                {d.store, d.type, d.id, ++row, l.item, qty, d.type == 5 ? Currency() : price,
                 d.type == 5 ? price : Currency(), disc, unitTax.ToDouble()});
        }
        const Currency net = items + Money(d.extra) - Money(d.headerDisc);
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Serial_id, "
            "Items_cost, "
            "Disc_a, Extra_cost, TaxAmount, Net_cost, Amount, User_id, Deleted) Values (?, ?, ?, 20240305, ?, ?, 0, ?, "
            "?, ?, ?, ?, ?, 2, 0)",
            {d.store, d.type, d.id, d.type == 5 ? -1 : 5, d.type == 5 ? 5 : -1, items, Money(d.headerDisc),
             Money(d.extra), tax.ToDouble(), net, Money(d.paid)});
        // What was paid, paid by the invoice's voucher: a customer's receipt, a payment to
        // the vendor.
        if (Money(d.paid) != Currency() && (d.type == 7 || d.type == 5)) {
            const bool sale = d.type == 7;
            InsertVoucher(Db(), {.type = sale ? 0 : 6,
                                 .id = 100 + d.id,
                                 .custId = sale ? Variant(5) : Variant::Null(),
                                 .vendorId = sale ? Variant::Null() : Variant(5),
                                 .debits = sale ? Currency() : Money(d.paid),
                                 .credits = sale ? Money(d.paid) : Currency(),
                                 .payMode = 0,
                                 .sourceId = d.id,
                                 .sourceType = d.type});
        }
        return net;
    }

    // The summary read back: every line there, and adding up.
    void ExpectAddsUp(const TPrintRun& run, const TSummary& s, bool arabic, Currency net) {
        ASSERT_TRUE(run.printed) << run.message;
        const TPrintedPage page = ReadPrintedPage(run.pdf);
        auto figure = [&](const TCaption& c) -> Currency {
            if (!c.Given()) return {};
            const std::optional<Currency> f = page.Figure(c.In(arabic));
            EXPECT_TRUE(f) << "no line \"" << c.In(arabic) << "\"\n" << run.text;
            return f.value_or(Currency());
        };
        const Currency printedNet = figure(s.net);
        EXPECT_EQ(printedNet, net) << run.text;
        EXPECT_EQ(figure(s.items) - figure(s.discounts) + figure(s.tax) + figure(s.extra), printedNet) << run.text;
        if (s.paid.Given()) {
            EXPECT_EQ(figure(s.paid) + figure(s.due), printedNet) << run.text;
        }
    }

    // The words of a voucher name the amount printed beside the caption.
    void ExpectWordsNameTheAmount(const TPrintRun& run, const TCaption& amount, bool arabic, Currency stored) {
        ASSERT_TRUE(run.printed) << run.message;
        const std::optional<Currency> printed = ReadPrintedPage(run.pdf).Figure(amount.In(arabic));
        ASSERT_TRUE(printed) << run.text;
        EXPECT_EQ(*printed, stored) << run.text;
        const std::optional<Currency> named = AmountNamedInWords(run.text);
        ASSERT_TRUE(named) << run.text;
        EXPECT_EQ(*named, *printed) << run.text;
    }
};

TEST_P(DocumentPrintsAddUp, InvoicesAndReturns) {
    // 3 x 45.30 with 10 % off the invoice: the header's discount alone.
    const Currency discounted = Insert({.id = 1, .lines = {{"A1", "3", "45.30"}}, .headerDisc = "13.59"});
    // Line discounts, tax, the invoice's discount, extra cost and a part paid.
    const Currency full = Insert({.id = 2,
                                  .lines = {{"A1", "2", "20", "1.25", "3"}, {"A2", "4", "10.10", "0", "1.5"}},
                                  .headerDisc = "5",
                                  .extra = "7.50",
                                  .paid = "40"});
    const Currency purchase = Insert({.type = 5,
                                      .id = 3,
                                      .lines = {{"A1", "10", "12.40", "0.40", "1.86"}, {"A2", "1", "99.99"}},
                                      .headerDisc = "2.50",
                                      .extra = "15",
                                      .paid = "100"});
    const Currency salesReturn = Insert({.type = 8, .id = 4, .lines = {{"A1", "1", "20", "1.25"}}, .extra = "3"});
    // A customer's booking with a discount on its line and on the whole, and an extra cost.
    const Currency booking =
        Insert({.type = 9, .id = 6, .lines = {{"A1", "3", "45.30", "1.30"}}, .headerDisc = "10", .extra = "5"});
    // A web order as the checkout books it: its items at their prices less their discounts,
    // their tax beside them, and the net the customer pays.
    const Currency webOrder =
        Insert({.type = 9, .id = 7, .lines = {{"A1", "2", "50", "2.50", "7.50"}, {"A2", "1", "10", "0", "1.50"}}});
    Db().Execute(
        "Update Trans_a Set Items_cost = Items_cost - TaxAmount, ISWebSite = 1 Where Trans_type = 9 And Trans_ID = 7");
    // A till's return of 2 x 12.75 with an extra charge.
    Db().Execute(
        "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Items_cost, Disc_a, "
        "Extra_cost, Net_cost, Deleted, User_id) Values (1, 1, 8, 5, 20240305, 25.5, 0, 2, 27.5, 0, 2)");
    Db().Execute(
        "Insert Into Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Trans_date, Unit_id, "
        "Qty, Price, Deleted) Values (1, 8, 5, 1, 1, 'A1', 20240305, 1, 2, 12.75, 0)");
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        {
            SCOPED_TRACE("sales invoice, the invoice's discount");
            ExpectAddsUp(RunPrint([] { return PrintRep422(1, 1); }), kInvoice, arabic, discounted);
        }
        {
            SCOPED_TRACE("sales invoice, every figure");
            ExpectAddsUp(RunPrint([] { return PrintRep422(1, 2); }), kInvoice, arabic, full);
        }
        {
            SCOPED_TRACE("purchase invoice");
            ExpectAddsUp(RunPrint([] { return PrintRep437(1, 3); }), kInvoice, arabic, purchase);
        }
        {
            SCOPED_TRACE("sales return");
            ExpectAddsUp(RunPrint([] { return PrintRep450(1, 4); }), kReturn, arabic, salesReturn);
        }
        {
            SCOPED_TRACE("a customer's booking");
            ExpectAddsUp(RunPrint([] { return PrintRep442_1(1, 6); }), kBooking, arabic, booking);
        }
        {
            SCOPED_TRACE("a web order");
            ExpectAddsUp(RunPrint([] { return PrintRep442_1(1, 7); }), kBooking, arabic, webOrder);
        }
        {
            SCOPED_TRACE("till return");
            ExpectAddsUp(RunPrint([] { return PrintRep451(1, 1, 5); }), kReturn, arabic, Money("27.5"));
        }
    }
}

TEST_P(DocumentPrintsAddUp, VouchersAndCustodySlipsNameTheirAmountsInWords) {
    const TCaption sumOf{"مبلغ وقدره", "The sum of"};
    struct Case {
        const char* what;
        std::function<bool()> print;
        TCaption amount;
        Currency amountStored;
    };
    // Money vouchers: a customer's receipt and a payment.
    InsertVoucher(Db(), {.type = 0, .id = 1, .custId = 5, .credits = Money("1250.75"), .payMode = 0});
    InsertVoucher(Db(), {.type = 1, .id = 2, .custId = 5, .debits = Money("2345.75"), .payMode = 0});
    std::vector<Case> cases{{"receipt", [] { return PrintRep413(1, 0); }, sumOf, Money("1250.75")},
                            {"payment", [] { return PrintRep414(2, 1); }, {"المبلغ", "Amount"}, Money("2345.75")}};
    // Every kind of custody slip, with halalas, and one of halalas alone.
    struct TSlip {
        int report, kind, pay;
        bool debit;
        const char* amount;
    };
    const TSlip slips[] = {{402, 0, 0, false, "2345.75"}, {402, 0, 1, false, "0.50"},      {410, 1, 0, true, "1001.01"},
                           {465, 1, 1, true, "12.10"},    {406, 2, 0, true, "150.25"},     {411, 3, 0, false, "1500.5"},
                           {412, 4, 0, true, "21.99"},    {443, 5, 0, false, "300.30"},    {444, 6, 1, true, "2"},
                           {440, 7, 0, false, "111.11"},  {441, 8, 0, true, "1000000.01"}, {413, 9, 1, true, "90.90"},
                           {417, 10, 2, true, "45.05"}};
    int id = 0;
    for (const TSlip& s : slips) {
        const Currency amount = Money(s.amount);
        Db().Execute(
            "Insert Into cVouchers (Voucher_type, Voucher_id, Asset_name, Voucher_date, Voucher_time, Cust_id, Debits, "
            "Credits, Pay_method, Check_id, Check_date, Card_type, Remarks, User_id, Deleted, ExpenseType) Values (?, "
            "?, 'Laptop', 20240310, 1405, 7, ?, ?, ?, 'CHQ-55', 20240320, 0, 'For the trip', 2, 0, ?)",
            {s.kind, ++id, s.debit ? amount : Currency(), s.debit ? Currency() : amount, s.pay,
             s.report == 465 ? 3 : 0});
        cases.push_back({"custody slip",
                         [report = s.report, id] { return RunDocumentPrint(CustodyVoucherPrint(report, id)); },
                         s.report == 406 ? TCaption{"مدين", "Debits"} : sumOf, amount});
    }
    for (bool arabic : {true, false}) {
        Language(arabic);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + c.amountStored.ToString() + (arabic ? " Arabic" : " English"));
            ExpectWordsNameTheAmount(RunPrint(c.print), c.amount, arabic, c.amountStored);
        }
    }
}

TALLYRA_DB_ENGINES(DocumentPrintsAddUp);

}  // namespace
