// The item booking through its screen: lines reserve stock (an edit moves the reservation,
// a refusal keeps the old one and says why), the delivery states with one history row per
// change, the conversion into an invoice from the booking screen and from the conversion
// screen, a new date taking the lines' ledger months along, and Find. Every posting test
// ends with the stock, money and sales audits.
#include "sales/Book_Edit.h"

#include <gtest/gtest.h>

#include "lib/IntDates.h"
#include "sales/Offer_Edit.h"
#include "sales/QuoteTestSupport.h"
#include "sales/SalesConversion.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Post_2.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class BookEditTest : public tallyra::testing::QuoteTest {
protected:
    void SetUp() override {
        QuoteTest::SetUp();
        if (IsSkipped()) return;
        Receive("A1", 100);
    }
    // A booking of customer 1 (dated when given) with these lines; its number.
    int MakeBooking(TBookEdit& f, std::initializer_list<TLine> lines, const std::string& date = "") {
        EXPECT_EQ(NewDocument(f, "C1", date), "");
        for (const TLine& l : lines) EXPECT_EQ(AddQuoteLine(f, l), "") << l.item;
        return f.CurrentNumber();
    }
    // The header's state chosen in its list (0 clears it) and saved; the message met.
    std::string SaveState(TBookEdit& f, int state) {
        if (state == 0) {
            Ui().Click(f.btnClearState);
        } else {
            Ui().SetItemIndex(f.cbState, state - 1);
            Ui().Change(f.cbState);
        }
        Ui().Click(f.btnSave);
        return TakeMessage();
    }
    // The booking's history as "row:before>next" in order.
    std::string History(int number) {
        const db::RecordSet rs = Db().Query(
            "Select Row_id, BeforeSate_ID, NextSate_ID From Trans_A_Action_Log Where Trans_type = 9 And Trans_id = ? "
            "Order By Row_id",
            {number});
        std::string text;
        for (size_t r = 0; r < rs.RowCount(); ++r)
            text += (text.empty() ? "" : " ") + rs.Value(r, 0).AsString() + ":" + rs.Value(r, 1).AsString() + ">" +
                    rs.Value(r, 2).AsString();
        return text;
    }
    Currency Booked(const std::string& item = "A1") { return StockColumn("Qty_book", item); }
};

}  // namespace

TEST_P(BookEditTest, LinesReserveStockAndAnEditMovesTheReservation) {
    auto& f = Open<TBookEdit>();
    const int number = MakeBooking(f, {{"A1", "2", "2", "36"}});
    const int month = TodayIntDate() / 100;
    EXPECT_EQ(Booked(), Currency(24));
    EXPECT_EQ(StockColumn("Qty_out", "A1"), Currency(24));
    EXPECT_EQ(LedgerOut("A1", month), Currency(24));
    // 2 cartons become 5: the old 24 given back, 60 reserved.
    TypeCell(Ui(), f, "Qty", "5");
    EXPECT_EQ(SaveQuoteLine(f), "");
    EXPECT_EQ(Booked(), Currency(60));
    EXPECT_EQ(LedgerOut("A1", month), Currency(60));
    // Half a unit is no quantity; ten cartons are more than the store holds: the engine's
    // text, and the reservation of five stays.
    TypeCell(Ui(), f, "Qty", "0.5");
    EXPECT_EQ(SaveQuoteLine(f), "Invalid quantity.");
    TypeCell(Ui(), f, "Qty", "10");
    EXPECT_NE(SaveQuoteLine(f).find("[ReserveStock]"), std::string::npos);
    EXPECT_EQ(Booked(), Currency(60));
    EXPECT_EQ(Db().Scalar("Select Qty_out From Trans_b Where Trans_type = 9 And Trans_id = ?", {number}).AsCurrency(),
              Currency(60));
    // The header total follows the lines: 5 cartons at 36.
    EXPECT_EQ(Header("Items_cost", number, 9).AsCurrency(), Currency(180));
    ASSERT_EQ(SaveHeaderWith(f, f.xDisc_b, "10"), "");
    EXPECT_EQ(Header("Disc_a", number, 9).AsCurrency(), Currency(18));
    EXPECT_EQ(Header("Net_cost", number, 9).AsCurrency(), Currency(162));
    ExpectSound();
    // Deleted: the reservation released, the lines and header flagged.
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Booked(), Currency());
    EXPECT_TRUE(Header("Deleted", number, 9).AsBool());
    ExpectSound();
}

TEST_P(BookEditTest, EachSavedStateChangeWritesOneHistoryRow) {
    auto& f = Open<TBookEdit>();
    const int number = MakeBooking(f, {{"A1", "1"}});
    EXPECT_EQ(History(number), "");
    EXPECT_EQ(SaveState(f, 3), "");
    EXPECT_EQ(History(number), "1:0>3");
    EXPECT_EQ(SaveState(f, 0), "");
    EXPECT_EQ(SaveState(f, 4), "");
    EXPECT_EQ(History(number), "1:0>3 2:3>0 3:0>4");
    // The buttons do not look at the state: 4 goes to 7.
    Ui().Click(f.btnDone);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(History(number), "1:0>3 2:3>0 3:0>4 4:4>7");
    EXPECT_EQ(Header("DeliveryStatus_id", number, 9).AsInt(), 7);
    EXPECT_EQ(f.G3.DataSource()->RecordCount(), 4);
    // A booking saved again without a change of state writes nothing.
    EXPECT_EQ(SaveHeaderWith(f, f.xRemarks, "call first"), "");
    EXPECT_EQ(Count("Trans_A_Action_Log", "Trans_id = ?", {number}), 4);
    ExpectSound();
}

// Cancelled by the customer or by an employee, a booking gives its reservation back in the
// same save and can no longer be made an invoice.
TEST_P(BookEditTest, ACancelledBookingFreesItsStockAndIsNeverConverted) {
    for (int state : {1, 2}) {
        SCOPED_TRACE(state);
        auto& f = Open<TBookEdit>();
        const int number = MakeBooking(f, {{"A1", "5"}});
        ASSERT_EQ(Booked(), Currency(5));
        EXPECT_EQ(SaveState(f, state), "");
        EXPECT_EQ(Booked(), Currency());
        EXPECT_EQ(Header("DeliveryStatus_id", number, 9).AsInt(), state);
        EXPECT_NE(Header("Deleted", number, 9).AsInt(), 0);
        std::string refusal;
        Ui().Run([&] {
            try {
                PostBookingToInvoice(Module(), 1, number, 0, true);
            } catch (const TBiTextError& e) {
                refusal = e.Text(false);
            }
        });
        EXPECT_EQ(refusal, "This document was already converted to an invoice or deleted; it cannot be converted.");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 0);
        EXPECT_EQ(Booked(), Currency());
        ExpectSound();
    }
}

// Once cancelled, the booking says so: it stays listed under its state (a Find by that state
// finds it), the banner names the state, and the state list, the state buttons and "Convert
// to Inv" offer nothing that would give it back its stock or make it an invoice.
TEST_P(BookEditTest, ACancelledBookingStaysListedAsCancelledAndOffersNoWayBack) {
    auto& f = Open<TBookEdit>();
    const int live = MakeBooking(f, {{"A1", "2"}});
    ASSERT_EQ(SaveState(f, 3), "");
    EXPECT_FALSE(f.cbState.ReadOnly());
    const int cancelled = MakeBooking(f, {{"A1", "5"}});
    ASSERT_EQ(SaveState(f, 2), "");
    auto showsCancelled = [&] {
        EXPECT_EQ(f.CurrentNumber(), cancelled);
        EXPECT_TRUE(f.Status.Visible());
        EXPECT_EQ(f.Status.Caption(), "Canceled by Employee");
        EXPECT_TRUE(f.cbState.ReadOnly());
        for (TUniButton* b : {&f.btnClearState, &f.btnConvert, &f.btnHandedOver, &f.btnSentBack, &f.btnDone})
            EXPECT_FALSE(b->Enabled()) << b->Name();
    };
    showsCancelled();
    // Read again, the list still holds it.
    Ui().Click(f.btnRefresh);
    showsCancelled();
    EXPECT_EQ(f.DocumentCount(), 2);
    // Picking another state changes nothing: the list takes no choice.
    Ui().SetItemIndex(f.cbState, 2);
    Ui().Change(f.cbState);
    Ui().Click(f.btnSave);
    TakeMessage();
    EXPECT_EQ(Header("DeliveryStatus_id", cancelled, 9).AsInt(), 2);
    EXPECT_EQ(Booked(), Currency(2));
    // Found by its state, and only by it; the live booking's banner stays the plain one.
    Ui().SetItemIndex(f.cbFindState, 1);
    Ui().Click(f.btnFind);
    EXPECT_EQ(f.DocumentCount(), 1);
    showsCancelled();
    Ui().Click(f.btnClear);
    Ui().Run([&] { f.OpenOn(live); });
    EXPECT_FALSE(f.Status.Visible());
    EXPECT_FALSE(f.cbState.ReadOnly());
    EXPECT_EQ(f.Status.Caption(), "Deleted transaction");
    // Deleted with the Delete button, a booking leaves the list as before.
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f.DocumentCount(), 1);
    // Nor does the conversion screen offer it.
    EXPECT_EQ(Convert(Open<TSalesPost2>(), cancelled, ""), "not listed");
    ExpectSound();
}

// Made an invoice, an offer or a booking raises the customer's debt: past his limit the
// conversion is refused and nothing changes.
TEST_P(BookEditTest, ConversionsHoldTheCustomersCreditLimit) {
    for (bool offer : {true, false}) {
        SCOPED_TRACE(offer ? "offer" : "booking");
        Db().Execute("Update Customers Set Max_credits = 0 Where Cust_id = 1");
        int number = 0;
        if (offer) {
            auto& o = Open<TOfferEdit>();
            EXPECT_EQ(NewDocument(o, "C1"), "");
            EXPECT_EQ(AddQuoteLine(o, {"A1", "3", "", "100"}), "");
            number = o.CurrentNumber();
        } else {
            number = MakeBooking(Open<TBookEdit>(), {{"A1", "3", "", "100"}});
        }
        Db().Execute("Update Customers Set Max_credits = 100 Where Cust_id = 1");
        const Currency booked = Booked();
        std::string refusal;
        Ui().Run([&] {
            try {
                offer ? PostOfferToInvoice(Module(), 1, number, 0)
                      : PostBookingToInvoice(Module(), 1, number, 0, false);
            } catch (const TBiTextError& e) {
                refusal = e.Text(false);
            }
        });
        EXPECT_EQ(refusal, "The customer exceeded his credits limit.");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 0);
        EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), Currency());
        EXPECT_EQ(Booked(), booked);
        ExpectSound();
    }
}

TEST_P(BookEditTest, ConvertedOnItsScreenTheReservationBecomesTheSale) {
    auto& f = Open<TBookEdit>();
    // A web order of March: 3 cartons of 12.
    const int number = MakeBooking(f, {{"A1", "3", "2"}}, "20240305");
    Ui().SetChecked(f.chkWeb, true);
    Ui().Change(f.chkWeb);
    ASSERT_EQ(SaveState(f, 3), "");
    ASSERT_EQ(Booked(), Currency(36));
    ASSERT_EQ(LedgerOut("A1", 202403), Currency(36));
    const Currency out = StockColumn("Qty_out", "A1");
    EXPECT_EQ(ConvertHere(f), "Items booking record posted to invoice no. (1)");
    EXPECT_EQ(Booked(), Currency());
    EXPECT_EQ(StockColumn("Qty_out", "A1"), out);
    // The outflow now counts in the invoice's month.
    EXPECT_EQ(LedgerOut("A1", 202403), Currency());
    EXPECT_EQ(LedgerOut("A1", TodayIntDate() / 100), Currency(36));
    EXPECT_EQ(Header("Serial_id", number, 9).AsInt(), 1);
    EXPECT_TRUE(Header("Posted", number, 9).AsBool());
    EXPECT_EQ(Header("Serial_id", 1).AsInt(), number);
    EXPECT_EQ(Header("book_id", 1).AsInt(), 0);
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_id = 1 And Qty = 3 And Qty_out = 36 And Unit_qty = 12"), 1);
    // The web order was sent to the customer, with its history row.
    EXPECT_EQ(History(number), "1:0>3 2:3>4");
    EXPECT_EQ(Header("DeliveryStatus_id", number, 9).AsInt(), 4);
    // Frozen: no second conversion, no state button, no change.
    EXPECT_EQ(ConvertHere(f), "nothing asked");
    Ui().Click(f.btnHandedOver);
    EXPECT_EQ(History(number), "1:0>3 2:3>4");
    EXPECT_EQ(SaveHeaderWith(f, f.xRemarks, "x"),
              "Editing or deleteing is not allowed because this transaction is converted to sales invoice.");
    ExpectSound();
}

TEST_P(BookEditTest, TheConversionScreenKeepsAWebOrdersStateAndRefusesADeletedBooking) {
    auto& f = Open<TBookEdit>();
    const int web = MakeBooking(f, {{"A1", "4"}});
    Ui().SetChecked(f.chkWeb, true);
    Ui().Change(f.chkWeb);
    ASSERT_EQ(SaveState(f, 3), "");
    const int gone = MakeBooking(f, {{"A1", "1"}});
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    ASSERT_EQ(TakeMessage(), "");
    auto& post = Open<TSalesPost2>();
    EXPECT_EQ(Convert(post, gone, ""), "not listed");
    // An empty book number is 0.
    EXPECT_EQ(Convert(post, web, ""), "Items booking record posted to invoice no. (1)");
    EXPECT_EQ(Header("book_id", 1).AsInt(), 0);
    EXPECT_EQ(History(web), "1:0>3");
    EXPECT_EQ(Convert(post, web, ""), "not listed");
    // The deleted one, asked directly: its reservations are not released twice.
    Ui().Run([&] { EXPECT_THROW(PostBookingToInvoice(Module(), 1, gone, 0, false), TBiTextError); });
    EXPECT_EQ(Booked(), Currency());
    EXPECT_EQ(StockOf("A1"), Currency(96));
    ExpectSound();
}

// The invoice a booking became, deleted, gives the booking back as it was before: posted no
// more, its reservation held again (in its own month's ledger), listed for conversion and
// converted anew; all in the deletion's unit.
TEST_P(BookEditTest, DeletingItsInvoiceReservesTheBookingAgain) {
    auto& f = Open<TBookEdit>();
    const int number = MakeBooking(f, {{"A1", "2", "2"}}, "20240305");
    Ui().CloseForm(f);
    const Currency out = StockColumn("Qty_out", "A1");
    auto& post = Open<TSalesPost2>();
    ASSERT_EQ(Convert(post, number, ""), "Items booking record posted to invoice no. (1)");
    ASSERT_EQ(Booked(), Currency());
    auto& invoice = Open<TSalesInvoice>();
    Ui().Run([&] { invoice.OpenOn(1); });
    ASSERT_EQ(invoice.CurrentNumber(), 1);
    Ui().Click(invoice.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    Ui().CloseForm(invoice);
    EXPECT_TRUE(Header("Deleted", 1).AsBool());
    EXPECT_FALSE(Header("Posted", number, 9).AsBool());
    EXPECT_EQ(Header("Serial_id", number, 9).AsInt(), 0);
    EXPECT_EQ(Booked(), Currency(24));
    EXPECT_EQ(StockColumn("Qty_out", "A1"), out);
    EXPECT_EQ(LedgerOut("A1", 202403), Currency(24));
    EXPECT_EQ(LedgerOut("A1", TodayIntDate() / 100), Currency());
    ExpectSound();
    EXPECT_EQ(Convert(post, number, "5"), "Items booking record posted to invoice no. (2)");
    EXPECT_EQ(Header("Serial_id", number, 9).AsInt(), 2);
    EXPECT_EQ(Booked(), Currency());
    EXPECT_EQ(StockColumn("Qty_out", "A1"), out);
    ExpectSound();
}

TEST_P(BookEditTest, ANewDateTakesTheLinesAndTheirLedgerMonths) {
    auto& f = Open<TBookEdit>();
    const int number = MakeBooking(f, {{"A1", "6"}}, "20240305");
    ASSERT_EQ(SaveHeaderWith(f, f.xTrans_date, "20240420"), "");
    EXPECT_EQ(LedgerOut("A1", 202403), Currency());
    EXPECT_EQ(LedgerOut("A1", 202404), Currency(6));
    EXPECT_EQ(Count("Trans_b", "Trans_type = 9 And Trans_id = ? And Trans_date = 20240420", {number}), 1);
    ExpectSound();
}

TEST_P(BookEditTest, FindIsBuiltAfreshFromTheBar) {
    auto& f = Open<TBookEdit>();
    const int plain = MakeBooking(f, {{"A1", "1"}});
    ASSERT_EQ(SaveState(f, 5), "");
    const int web = MakeBooking(f, {{"A1", "1"}});
    Ui().SetChecked(f.chkWeb, true);
    Ui().Change(f.chkWeb);
    ASSERT_EQ(SaveState(f, 3), "");
    auto find = [&](bool webOnly, int state) {
        Ui().SetChecked(f.chkFindWeb, webOnly);
        Ui().SetItemIndex(f.cbFindState, state - 1);
        Ui().Click(f.btnFind);
        return f.DocumentCount();
    };
    EXPECT_EQ(find(true, 3), 1);
    EXPECT_EQ(f.CurrentNumber(), web);
    // Unticked, the state alone: the earlier web filter is gone.
    EXPECT_EQ(find(false, 5), 1);
    EXPECT_EQ(f.CurrentNumber(), plain);
    Ui().Click(f.btnClear);
    EXPECT_EQ(f.DocumentCount(), 2);
    ExpectSound();
}

TALLYRA_DB_ENGINES(BookEditTest);
