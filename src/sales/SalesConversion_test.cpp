// What an offer or a booking becomes as an invoice: the tax its lines booked, line by line
// (a web order's tax on every item, whatever the item's VAT flag; a carton split into pieces
// across batches keeps its tax and its price to the cent); the invoice's lines, header, the
// customer's debit and the print agree with each other and with the source; and a booking
// whose invoice was deleted converts again from its own screen. Every conversion ends with
// the stock, money, sales and business-rule audits.
#include "sales/SalesConversion.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/WebCart.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "reports/Rep422_SalesInvoice.h"
#include "sales/Book_Edit.h"
#include "sales/QuoteTestSupport.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Post.h"
#include "sales/Sales_Post_2.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class SalesConversionTest : public tallyra::testing::QuoteTest {
protected:
    void SetUp() override {
        QuoteTest::SetUp();
        if (IsSkipped()) return;
        // The web shop taxes every item; the sales screens only those with VAT.
        Db().Execute("Update Items Set Has_VAT = 0 Where Item_id In ('A1', 'A6')");
        // A6 in cartons of 12 too, kept by batches only.
        Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A6', 2, 12, 12, 24)");
    }

    // A web order of customer 1 as the checkout books it: the cart's lines at 5 %, each
    // (item, quantity, unit factor, price and tax of the unit); its number.
    int WebOrder(const std::vector<std::tuple<std::string, int, int, Currency, Currency>>& lines) {
        TCartList cart;
        for (const auto& [item, qty, factor, price, tax] : lines) {
            TCart c;
            c.Store_id = 1;
            c.Item_id = item;
            c.Qty = Currency(qty);
            c.Unit_qty = Currency(factor);
            c.MainUnit_id = 1;
            c.Unit_id = factor > 1 ? 2 : 1;
            c.Price = price;
            c.TaxAmount = tax;
            c.TaxPercent = Currency(5);
            cart.Cart.push_back(c);
        }
        int number = 0;
        Ui().Run([&] {
            Currency items, tax, net;
            number = Module().Stock->InserWebCustBook(cart, 1, items, tax, net);
        });
        return number;
    }
    // A booking of customer 1 through its screen, its line's tax typed in the grid.
    int StaffBooking(const std::string& item, const std::string& qty, const std::string& tax,
                     const std::string& percent) {
        auto& f = Open<TBookEdit>();
        EXPECT_EQ(NewDocument(f, "C1"), "");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Qty", qty);
        TypeCell(Ui(), f, "TaxAmount", tax);
        TypeCell(Ui(), f, "TaxPercent", percent);
        EXPECT_EQ(SaveQuoteLine(f), "");
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }
    // "Convert to Inv" on the booking's own screen, answered Yes; the message met.
    std::string ConvertOnItsScreen(int booking) {
        auto& f = Open<TBookEdit>();
        Ui().Run([&] { f.OpenOn(booking); });
        EXPECT_EQ(f.CurrentNumber(), booking);
        const std::string message = ConvertHere(f);
        Ui().CloseForm(f);
        return message;
    }
    // The invoice's lines as "qty x price + tax (percent%)" in Row_id order.
    std::string TaxedLines(int invoice) {
        const db::RecordSet rs = Db().Query(
            "Select Qty, Price, TaxAmount, TaxPercent From Trans_b Where Trans_type = 7 And Trans_id = ? Order By "
            "Row_id",
            {invoice});
        std::string text;
        for (size_t r = 0; r < rs.RowCount(); ++r)
            text += (text.empty() ? "" : ", ") + rs.Value(r, 0).AsCurrency().ToString() + " x " +
                    rs.Value(r, 1).AsCurrency().ToString() + " + " +
                    Currency::FromDouble(rs.Value(r, 2).AsFloat()).ToString() + " (" +
                    Currency::FromDouble(rs.Value(r, 3).AsFloat()).ToString() + "%)";
        return text;
    }
    // The header's items cost, tax and net cost as "items / tax / net".
    std::string Totals(int invoice, int type = 7) {
        return Header("Items_cost", invoice, type).AsCurrency().ToString() + " / " +
               Currency::FromDouble(Header("TaxAmount", invoice, type).AsFloat()).ToString() + " / " +
               Header("Net_cost", invoice, type).AsCurrency().ToString();
    }
    // What customer 1 was debited over every month.
    Currency Debited() {
        const Variant v = Db().Scalar("Select Sum(Trans_debits) From Cust_ledger Where Cust_id = 1");
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
    // The invoice deleted on its screen (nothing paid or returned).
    void DeleteInvoice(int number) {
        auto& f = Open<TSalesInvoice>();
        Ui().Run([&] { f.OpenOn(number); });
        ASSERT_EQ(f.CurrentNumber(), number);
        Ui().Click(f.btnDel);
        Ui().Answer(mrYes);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(f);
    }
    int LastInvoice() { return Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 7").AsInt(); }
};

}  // namespace

TEST_P(SalesConversionTest, TheInvoiceCarriesTheTaxItsSourceBooked) {
    Receive("A1", 50);
    Receive("A4", 50);
    const Currency half = *Currency::Parse("0.5"), fifth = *Currency::Parse("0.2");
    struct Case {
        const char* name;
        std::function<int()> make;  // the source: its number
        std::function<std::string(int)> convert;
        int type;            // the source's table: 9 a booking, 0 an offer
        const char* lines;   // the invoice's
        const char* totals;  // the invoice's items / tax / net
    };
    const Case cases[] = {
        {"a web order on the bookings' list",
         [&] {
             return WebOrder({{"A1", 2, 1, Currency(10), half}, {"A4", 1, 1, Currency(4), fifth}});
         },
         [&](int n) { return Convert(Open<TSalesPost2>(), n, ""); }, 9, "2 x 10 + 0.5 (5%), 1 x 4 + 0.2 (5%)",
         "25.2 / 1.2 / 25.2"},
        // 12 pieces in two batches of 6: the carton's 10 and 0.5 spread to the cent over them.
        {"a web order's carton across two batches, on the booking's screen",
         [&] {
             Receive("A6", 6, 1, 7, 20360101);
             Receive("A6", 6, 1, 8, 20360101);
             return WebOrder({{"A6", 1, 12, Currency(10), half}});
         },
         [&](int n) { return ConvertOnItsScreen(n); }, 9,
         "6 x 0.8333 + 0.0417 (5%), 2 x 0.8333 + 0.0417 (5%), 4 x 0.8334 + 0.0416 (5%)", "10.5 / 0.5 / 10.5"},
        {"a clerk's booking with a tax typed on its line", [&] { return StaffBooking("A4", "3", "0.3", "15"); },
         [&](int n) { return ConvertOnItsScreen(n); }, 9, "3 x 2 + 0.3 (15%)", "6.9 / 0.9 / 6.9"},
        // An offer's lines as a quote that carries tax holds them (the offer screen types none).
        {"an offer with tax, a carton of it across two batches",
         [&] {
             Receive("A6", 6, 1, 3, 20980101);
             Receive("A6", 6, 1, 4, 20980601);
             const int n = MakeOffer({{"A6", "1", "2", "10"}, {"A4", "2"}});
             Db().Execute(
                 "Update Offers_b Set TaxAmount = Case When Item_id = 'A6' Then 0.5 Else 0.3 End, "
                 "TaxPercent = 5 Where Trans_id = ?",
                 {n});
             Db().Execute("Update Offers_a Set TaxAmount = 1.1, Net_cost = Net_cost + 1.1 Where Trans_id = ?", {n});
             return n;
         },
         [&](int n) { return Convert(Open<TSalesPost>(), n, ""); }, 0,
         "6 x 0.8333 + 0.0417 (5%), 2 x 0.8333 + 0.0417 (5%), 4 x 0.8334 + 0.0416 (5%), 2 x 2 + 0.3 (5%)",
         "15.1 / 1.1 / 15.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int source = c.make();
        ASSERT_GT(source, 0);
        const Currency sourceNet =
            c.type == 9 ? Header("Net_cost", source, 9).AsCurrency()
                        : Db().Scalar("Select Net_cost From Offers_a Where Trans_id = ?", {source}).AsCurrency();
        const Currency before = Debited();
        const std::string told = c.convert(source);
        const int invoice = LastInvoice();
        EXPECT_NE(told.find("(" + std::to_string(invoice) + ")"), std::string::npos) << told;
        EXPECT_EQ(TaxedLines(invoice), c.lines);
        EXPECT_EQ(Totals(invoice), c.totals);
        // The customer owes what the source came to, and the invoice says so.
        EXPECT_EQ(Header("Net_cost", invoice).AsCurrency(), sourceNet);
        EXPECT_EQ(Debited() - before, sourceNet);
        ExpectSound();
    }
    // The print shows the tax the lines carry and the net cost they come to.
    const std::string printed = PrintedText([&] { Ui().Run([] { PrintRep422(1, 1); }); });
    EXPECT_NE(printed.find("1.20"), std::string::npos) << printed;
    EXPECT_NE(printed.find("25.20"), std::string::npos) << printed;
}

// A clerk changes a web order's line on the booking screen: the booking still charges the
// tax its lines carry, and its invoice charges what the booking came to.
TEST_P(SalesConversionTest, AWebOrderChangedOnItsScreenKeepsItsTax) {
    Receive("A1", 50);
    const int order = WebOrder({{"A1", 2, 1, Currency(10), *Currency::Parse("0.5")}});
    ASSERT_EQ(Totals(order, 9), "20 / 1 / 21");
    auto& f = Open<TBookEdit>();
    Ui().Run([&] { f.OpenOn(order); });
    ASSERT_EQ(f.CurrentNumber(), order);
    TypeCell(Ui(), f, "Qty", "3");
    EXPECT_EQ(SaveQuoteLine(f), "");
    EXPECT_EQ(Totals(order, 9), "30 / 1.5 / 31.5");
    EXPECT_EQ(ConvertHere(f), "Items booking record posted to invoice no. (1)");
    Ui().CloseForm(f);
    EXPECT_EQ(TaxedLines(1), "3 x 10 + 0.5 (5%)");
    EXPECT_EQ(Totals(1), "31.5 / 1.5 / 31.5");
    EXPECT_EQ(Debited(), *Currency::Parse("31.5"));
    ExpectSound();
}

// The booking screen's conversion gives the invoice no paper book number: a sales invoice
// holding the booking's number as its book number, live or deleted, never stops it, and a
// booking whose invoice was deleted converts again. A header change saved on the invoice
// keeps its book number as it was.
TEST_P(SalesConversionTest, TheBookingScreenConvertsWithoutABookNumber) {
    Receive("A1", 50);
    auto& book = Open<TBookEdit>();
    EXPECT_EQ(NewDocument(book, "C1"), "");
    EXPECT_EQ(AddQuoteLine(book, {"A1", "2"}), "");
    const int booking = book.CurrentNumber();
    Ui().CloseForm(book);
    // A credit invoice typed with the booking's number in its book.
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, book_id, Serial_id, Deleted) Values (2, 7, "
        "50, 20240101, ?, 0, 0)",
        {booking});
    ASSERT_EQ(ConvertOnItsScreen(booking), "Items booking record posted to invoice no. (51)");
    EXPECT_EQ(Header("book_id", 51).AsInt(), 0);
    DeleteInvoice(51);
    ASSERT_TRUE(Header("Deleted", 51).AsBool());
    ASSERT_FALSE(Header("Posted", booking, 9).AsBool());
    EXPECT_EQ(ConvertOnItsScreen(booking), "Items booking record posted to invoice no. (52)");
    EXPECT_EQ(Header("book_id", 52).AsInt(), 0);
    EXPECT_EQ(Header("Serial_id", booking, 9).AsInt(), 52);
    EXPECT_EQ(StockColumn("Qty_book", "A1"), Currency());
    EXPECT_EQ(StockOf("A1"), Currency(48));

    // A header change saved on the invoice leaves its book number alone.
    auto& invoice = Open<TSalesInvoice>();
    Ui().Run([&] { invoice.OpenOn(52); });
    ASSERT_EQ(invoice.CurrentNumber(), 52);
    Ui().Run([&] { invoice.db1.Edit(); });
    Type(Ui(), invoice.xRemarks, "called");
    Ui().Click(invoice.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Header("Remarks", 52).AsString(), "called");
    EXPECT_EQ(Header("book_id", 52).AsInt(), 0);
    ExpectSound();
}

// Under "round totals to whole numbers" the invoice an offer or a booking becomes is rounded
// once, as it is written, by the rule of every sales header: 3 x 3.30 charges 10, and the
// invoice's header saved again later finds nothing to change.
TEST_P(SalesConversionTest, AConvertedInvoiceIsRoundedOnceAsItIsWritten) {
    Receive("A4", 50);
    SaveFirmSetting(163, "UseTotalsAproxNearstInt", true);
    struct Case {
        const char* name;
        std::function<int()> make;
        std::function<std::string(int)> convert;
    };
    const Case cases[] = {
        {"a booking",
         [&] {
             auto& book = Open<TBookEdit>();
             EXPECT_EQ(NewDocument(book, "C1"), "");
             EXPECT_EQ(AddQuoteLine(book, {"A4", "3", "", "3.3"}), "");
             const int number = book.CurrentNumber();
             Ui().CloseForm(book);
             return number;
         },
         [&](int n) { return ConvertOnItsScreen(n); }},
        {"an offer", [&] { return MakeOffer({{"A4", "3", "", "3.3"}}); },
         [&](int n) { return Convert(Open<TSalesPost>(), n, ""); }},
    };
    Currency debited;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int source = c.make();
        ASSERT_GT(source, 0);
        const std::string told = c.convert(source);
        const int invoice = LastInvoice();
        EXPECT_NE(told.find("(" + std::to_string(invoice) + ")"), std::string::npos) << told;
        debited += Currency(10);
        EXPECT_EQ(Totals(invoice), "9.9 / 0 / 10");
        EXPECT_EQ(Debited(), debited);
        auto& f = Open<TSalesInvoice>();
        Ui().Run([&] { f.OpenOn(invoice); });
        ASSERT_EQ(f.CurrentNumber(), invoice);
        Type(Ui(), f.xExtra_cost, "0");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        Ui().CloseForm(f);
        EXPECT_EQ(Totals(invoice), "9.9 / 0 / 10");
        EXPECT_EQ(Debited(), debited);
        ExpectSound();
    }
}

// An offer's goods leave as a web order's do: a batch that expired before the day of the
// conversion is passed over (the next to expire gives the goods), and an offer only expired
// goods could give is refused, nothing written.
TEST_P(SalesConversionTest, AnOfferTakesNoBatchThatHasExpired) {
    const int yesterday = DateToInt(Today() - 1), later = 20991231;
    Receive("A4", 5, 1, 1, yesterday);
    Receive("A4", 5, 1, 2, later);
    struct Case {
        const char* name;
        const char* qty;
        const char* told;     // what the conversion says; its invoice's number when empty
        Currency expiredOut;  // what left the expired batch
        Currency liveOut;     // and the live one
    };
    for (const Case& c : {Case{"within the live batch", "3", "", Currency(), Currency(3)},
                          Case{"more than the live batch holds", "4", "Current stock is not enough for some items",
                               Currency(), Currency(3)}}) {
        SCOPED_TRACE(c.name);
        const int offer = MakeOffer({{"A4", c.qty, "", "3.3"}});
        ASSERT_GT(offer, 0);
        const int before = LastInvoice();
        const std::string told = Convert(Open<TSalesPost>(), offer, "");
        if (*c.told) {
            EXPECT_EQ(told, c.told);
            EXPECT_EQ(LastInvoice(), before) << "nothing written";
        } else {
            EXPECT_NE(told.find("(" + std::to_string(LastInvoice()) + ")"), std::string::npos) << told;
        }
        EXPECT_EQ(StockColumn("Qty_out", "A4", 1, yesterday), c.expiredOut);
        EXPECT_EQ(StockColumn("Qty_out", "A4", 2, later), c.liveOut);
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(SalesConversionTest);
