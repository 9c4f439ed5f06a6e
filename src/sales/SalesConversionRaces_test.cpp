// Two users on one database, released together, several rounds, the stock, money and sales
// audits after each: one offer or one booking converted by both (one invoice), a
// conversion against a sale of the same batch (one refused, no stock below zero), new
// offers and bookings numbered at once, and two state changes of one booking (consecutive
// history rows).
#include <gtest/gtest.h>

#include <atomic>

#include "platform/db/Transaction.h"
#include "sales/BookingStates.h"
#include "sales/QuoteTestSupport.h"
#include "sales/SalesConversion.h"
#include "sales/Sales_Invoice.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

constexpr int kRounds = 3;

class SalesConversionRaces : public tallyra::testing::WithOtherSession<tallyra::testing::QuoteTest> {
protected:
    // A document of customer 1 with one line of the item, saved in this session's screen.
    template <class F>
    int Make(const char* item, const char* qty) {
        auto& f = Open<F>();
        EXPECT_EQ(NewDocument(f, "C1"), "");
        EXPECT_EQ(AddQuoteLine(f, {item, qty}), "");
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }
    // A conversion run in a session; true when it made an invoice.
    static bool Converts(ui::TUiTester& ui, TUniMainModule& m, bool offer, int number) {
        bool made = false;
        ui.Run([&] {
            try {
                made = (offer ? PostOfferToInvoice(m, 1, number, 0) : PostBookingToInvoice(m, 1, number, 0, false)) > 0;
            } catch (const TBiTextError&) {
            }
        });
        return made;
    }
};

}  // namespace

TEST_P(SalesConversionRaces, OneSourceConvertedByTwoMakesOneInvoice) {
    Receive("A6", 100);
    for (int round = 0; round < kRounds; ++round) {
        for (bool offer : {true, false}) {
            SCOPED_TRACE(std::to_string(round) + (offer ? " offer" : " booking"));
            const int number = offer ? Make<TOfferEdit>("A6", "2") : Make<TBookEdit>("A6", "2");
            const int before = Count("Trans_a", "Trans_type = 7");
            std::atomic<int> made{0};
            Race([&] { made += Converts(Ui(), Module(), offer, number); },
                 [&] { made += Converts(Other().Ui(), Other().Module(), offer, number); });
            EXPECT_EQ(made.load(), 1);
            EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), before + 1);
            ExpectSound();
        }
    }
}

TEST_P(SalesConversionRaces, AConversionAndASaleOfItsBatchNeverSellItTwice) {
    auto& invoice = Other().Open<TSalesInvoice>();
    Other().Ui().Click(invoice.btnAdd);
    Type(Other().Ui(), invoice.xCust_id, "1");
    Other().Ui().Click(invoice.btnSave);
    ASSERT_EQ(TakeMessage(Other().Ui()), "");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Receive("A6", 5);
        const int offer = Make<TOfferEdit>("A6", "5");
        bool converted = false;
        std::string sale;
        Race([&] { converted = Converts(Ui(), Module(), true, offer); },
             [&] {
                 Other().Ui().Click(invoice.btnAdd2);
                 TypeCell(Other().Ui(), invoice, "Item_id", "A6");
                 TypeCell(Other().Ui(), invoice, "Qty", "5");
                 Other().Ui().Click(invoice.btnSave2);
                 sale = TakeMessage(Other().Ui());
                 if (Editing(invoice.db2)) Other().Ui().Click(invoice.btnCancel2);
             });
        EXPECT_NE(converted, sale.empty()) << sale;
        EXPECT_EQ(StockOf("A6"), Currency());
        EXPECT_EQ(Count("Items_stock", "Qty_out > Qty_in"), 0);
        ExpectSound();
    }
}

TEST_P(SalesConversionRaces, DocumentsNumberedAtOnceTakeTwoNumbers) {
    Receive("A6", 100);
    auto& mine = Open<TOfferEdit>();
    auto& theirs = Other().Open<TOfferEdit>();
    auto& myBooking = Open<TBookEdit>();
    auto& theirBooking = Other().Open<TBookEdit>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (TQuoteDocument* pair : {static_cast<TQuoteDocument*>(&mine), static_cast<TQuoteDocument*>(&myBooking)}) {
            TQuoteDocument& a = *pair;
            TQuoteDocument& b = pair == &mine ? static_cast<TQuoteDocument&>(theirs) : theirBooking;
            for (auto [ui, f] : {std::pair{&Ui(), &a}, std::pair{&Other().Ui(), &b}}) {
                if (f->db1.State() != TDataSetState::dsInsert) ui->Click(f->btnAdd);
                Type(*ui, f->xCust_Code, "C1");
            }
            Race([&] { Ui().Click(a.btnSave); }, [&] { Other().Ui().Click(b.btnSave); });
            EXPECT_EQ(TakeMessage(), "");
            EXPECT_EQ(TakeMessage(Other().Ui()), "");
            EXPECT_NE(a.CurrentNumber(), b.CurrentNumber());
            EXPECT_GT(a.CurrentNumber(), 0);
            EXPECT_GT(b.CurrentNumber(), 0);
            // Each takes a line, so that Add makes the next one.
            EXPECT_EQ(AddQuoteLine(a, {"A6", "1"}), "");
            ASSERT_EQ(Other().Ui().Dialogs().size(), 0u);
            Other().Ui().Click(b.btnAdd2);
            TypeCell(Other().Ui(), b, "Item_id", "A6");
            Other().Ui().Click(b.btnSave2);
            EXPECT_EQ(TakeMessage(Other().Ui()), "");
        }
    }
    ExpectSound();
}

TEST_P(SalesConversionRaces, TwoStateChangesOfOneBookingTakeConsecutiveRows) {
    Receive("A6", 10);
    const int number = Make<TBookEdit>("A6", "1");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto change = [&](TScreenSession& s, int16_t state) {
            s.Ui().Run([&] {
                db::TransactionGuard unit(s.Conn().Db());
                ASSERT_GE(ChangeBookingState(s.Conn().Db(), 1, number, state, 2), 0);
                unit.Commit();
            });
        };
        Race([&] { change(Session(), kDeliveredToCustomer); }, [&] { change(Other(), kProcessDone); });
    }
    EXPECT_EQ(Count("Trans_A_Action_Log", "Trans_id = ?", {number}), 2 * kRounds);
    EXPECT_EQ(Db().Scalar("Select Max(Row_id) From Trans_A_Action_Log Where Trans_id = ?", {number}).AsInt(),
              2 * kRounds);
    // Each row starts from the state the one before it left.
    EXPECT_EQ(Count("Trans_A_Action_Log l",
                    "l.Trans_id = ? And l.Row_id > 1 And l.BeforeSate_ID <> (Select p.NextSate_ID From "
                    "Trans_A_Action_Log p Where p.Trans_id = l.Trans_id And p.Row_id = l.Row_id - 1)",
                    {number}),
              0);
    ExpectSound();
}

// Two clerks' booking screens stand on one booking; one converts it. The other screen,
// still showing it unconverted, converts it too: it is told the booking was converted,
// and nothing is written.
TEST_P(SalesConversionRaces, AStaleScreenIsToldTheBookingWasConverted) {
    Receive("A6", 10);
    auto& mine = Open<TBookEdit>();
    ASSERT_EQ(NewDocument(mine, "C1"), "");
    ASSERT_EQ(AddQuoteLine(mine, {"A6", "2"}), "");
    const int number = mine.CurrentNumber();
    auto& theirs = Other().Open<TBookEdit>();
    if (theirs.db1.State() == TDataSetState::dsInsert) Other().Ui().Click(theirs.btnCancel);
    Other().Ui().Run([&] { theirs.GotoText(theirs.Member().Goto.front(), std::to_string(number)); });
    ASSERT_EQ(theirs.CurrentNumber(), number);
    Ui().Click(mine.btnConvert);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "Items booking record posted to invoice no. (1)");
    Other().Ui().Click(theirs.btnConvert);
    if (!Other().Ui().Dialogs().empty() && Other().Ui().Dialogs().back().Buttons.size() > 1) Other().Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(Other().Ui()),
              "This document was already converted to an invoice or deleted; it cannot be converted.");
    EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 1);
    ExpectSound();
}

TALLYRA_DB_ENGINES(SalesConversionRaces);
