// The offer's and the booking's prints: their own store's lines with the net of each, the
// validity (offer) and the state and invoice (booking), the deleted mark, both languages
// against the layout's contract; the offer's silent right; the booking printed for the
// web shop only to the customer who owns it.
#include "sales/Rep441_Offer.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"
#include "sales/Rep442_1_Booking.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Both stores get an offer 4 and a booking 40123, alike but for the item and the deleted flag, so
// a query that forgot the store would show the wrong item or the wrong mark.
class QuotePrints : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested here
        // before the database is touched.
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        // Offer 4 of store 1 (2 x 12.50 less 1.25 each) and of store 2; booking 40123 of
        // store 1, a web order sent to the customer, and a deleted one of store 2.
        for (int store : {1, 2}) {
            // The totals agree with each other: 22.5 of items less 2 discount plus 3.25 extra is
            // 23.75 net. The last value, store == 2, makes only store 2's offer deleted.
            Db().Execute(
                "Insert Into Offers_a (Store_id, Trans_id, Trans_date, Valid_end, Cust_id, Comm_id, Items_cost, "
                "Disc_a, Extra_cost, Net_cost, User_id, Deleted) Values (?, 4, 20240306, 20240321, 5, 1, 22.5, 2, "
                "3.25, 23.75, 2, ?)",
                {store, store == 2});
            // Two at 12.5 less 1.25 make the header's 22.5. Store 1 sells A1 and store 2 sells A2,
            // which is how the test tells their prints apart.
            Db().Execute(
                "Insert Into Offers_b (Store_id, Trans_id, Row_id, Item_id, Qty, Unit_id, Unit_qty, Price, Disc_a, "
                "Disc_b) Values (?, 4, 1, ?, 2, 1, 1, 12.5, 1.25, 10)",
                {store, store == 1 ? "A1" : "A2"});
            // Type 9 is what the booking print selects on. State 4 is the one whose text the test
            // looks for, and Cust_id 5 is the owner the web shop test logs in as.
            Db().Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Comm_id, Items_cost, "
                "Net_cost, User_id, Deleted, ISWebSite, DeliveryStatus_id, Serial_id) Values (?, 9, 40123, 20240306, "
                "5, 1, 22.5, 22.5, 2, ?, 1, 4, 0)",
                {store, store == 2});
            Db().Execute(
                "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
                "Qty, Qty_out, Price, Disc_a, Disc_b) Values (?, 9, 40123, 1, ?, 20240306, 1, 1, 2, 2, 12.5, 1.25, 10)",
                {store, store == 1 ? "A1" : "A2"});
        }
    }
};

}  // namespace

// Runs the offer and the booking through the same checks in each language, then the texts that
// belong to one of them, and last the two ways a print can fail: a missing document, which is
// told, and a refused right, which is not.
TEST_P(QuotePrints, OfferAndBookingOfEachStoreInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Language(arabic);
        // The lambdas are wrapped in std::function so that both tuples have one type; a braced
        // list of differing types could not be looped over. The first callable prints a given
        // store's document, the second gives the description for the layout check.
        for (const auto& [name, print, check] :
             {std::tuple{"offer", std::function<bool(int)>([](int s) { return PrintRep441(s, 4); }),
                         std::function<TDocumentPrint()>([] { return Rep441Print(1, 4); })},
              std::tuple{"booking", std::function<bool(int)>([](int s) { return PrintRep442_1(s, 40123); }),
                         std::function<TDocumentPrint()>([] { return Rep442_1Print(1, 40123); })}}) {
            SCOPED_TRACE(name);
            const TPrintRun first = RunPrint([&] { return print(1); });
            ASSERT_TRUE(first.printed) << first.message;
            EXPECT_NE(first.text.find(arabic ? "سكر أبيض" : "White sugar"), std::string::npos) << first.text;
            // Store 1's print must lack the item of store 2's document of the same number, which
            // proves the store condition on the lines.
            EXPECT_EQ(first.text.find(arabic ? "أرز بسمتي" : "Basmati rice"), std::string::npos) << first.text;
            EXPECT_NE(first.text.find(arabic ? "عمر الحربي" : "Omar O'Hara"), std::string::npos) << first.text;
            EXPECT_NE(first.text.find(arabic ? "المخزن الرئيسي" : "Main store"), std::string::npos) << first.text;
            // Expected in Arabic script in both runs: the header queries pick no language variant
            // for the representative's or the user's name.
            EXPECT_NE(first.text.find("خالد"), std::string::npos) << first.text;
            // 12.50 less 1.25 (10 %) twice: 22.50.
            for (const char* shown : {"12.50", "1.25", "22.50", "C5"})
                EXPECT_NE(first.text.find(shown), std::string::npos) << shown << "\n" << first.text;
            EXPECT_EQ(first.text.find(arabic ? "مستند محذوف" : "Deleted Document"), std::string::npos);
            // A deleted document is still found and printed, since the queries do not filter on
            // Deleted; only the mark sets it apart.
            const TPrintRun second = RunPrint([&] { return print(2); });
            ASSERT_TRUE(second.printed) << second.message;
            EXPECT_NE(second.text.find(arabic ? "مستند محذوف" : "Deleted Document"), std::string::npos);
            // The contract is checked inside the language loop because the header SQL depends on
            // the session's language when it is built. An empty string means no faults.
            EXPECT_EQ(LayoutContractFaults(check, arabic), "");
        }
        const TPrintRun offer = RunPrint([] { return PrintRep441(1, 4); });
        // Valid_end 20240321 is printed day first in English and year first in Arabic. It differs
        // from the document's own date, 20240306, so the one cannot pass for the other.
        EXPECT_NE(offer.text.find(arabic ? "2024/03/21" : "21/03/2024"), std::string::npos) << offer.text;
        const TPrintRun booking = RunPrint([] { return PrintRep442_1(1, 40123); });
        EXPECT_NE(booking.text.find("40123"), std::string::npos);
        EXPECT_NE(booking.text.find(arabic ? "ارسل" : "Send to Customer"), std::string::npos) << booking.text;
    }
    // The offer's right is silent; no such booking says so.
    Language(false);
    EXPECT_EQ(RunPrint([] { return PrintRep442_1(1, 5); }).message, "No records.");
    Session().LoginStaff({{"Rep441_Offer", false}});
    // Offer 4 printed in the loop above, so the refusal can only come from the right just
    // withdrawn; the empty message tells it from a missing document.
    const TPrintRun refused = RunPrint([] { return PrintRep441(1, 4); });
    EXPECT_FALSE(refused.printed);
    EXPECT_EQ(refused.message, "");
}

// Walks one booking through three sessions: a visitor, a customer who does not own it and its
// owner. The owner comes last to show that the booking was printable all along and that the
// session decided the refusals.
TEST_P(QuotePrints, TheWebShopPrintsABookingOnlyForItsCustomer) {
    Session().Logout();
    EXPECT_FALSE(RunPrint([] { return PrintRep442_1(1, 40123); }).printed);
    Session().LoginCustomer(15);
    // Customer 15 is logged in, so the print does run, but the header is asked for with Cust_id 15
    // while the booking holds 5, and no row matches.
    const TPrintRun other = RunPrint([] { return PrintRep442_1(1, 40123); });
    EXPECT_FALSE(other.printed);
    Session().LoginCustomer(5, "omar");
    const TPrintRun own = RunPrint([] { return PrintRep442_1(1, 40123); });
    EXPECT_TRUE(own.printed) << own.message;
}

TALLYRA_DB_ENGINES(QuotePrints);
