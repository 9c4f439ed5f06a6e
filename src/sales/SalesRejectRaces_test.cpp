// Two users of the sales returns on one database, their actions released together, several
// rounds, the stock, money and sales audits after each: the last units of an invoice line
// returned twice, a return beside a receipt of its invoice, a return beside the invoice's
// delete, and two new returns at once.
#include <gtest/gtest.h>

#include <set>

#include "masterdata/Sales_Select_Item.h"
#include "payments/Cust_Pay.h"
#include "sales/SalesTestSupport.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;
using tallyra::testing::TScreenSession;

namespace {

// The delete race runs one round more, and the last test's final count is taken from this
// constant.
constexpr int kRounds = 3;

// Fixture with two sessions: Session() is the first user, Other() the second. The return helpers
// are static and take the session, so either side of a race can run the same steps. Typing and
// saving are separate helpers, so a test can bring both users to the brink of saving and race the
// save alone.
class SalesRejectRaces : public tallyra::testing::WithOtherSession<tallyra::testing::SalesTest> {
protected:
    void SetUp() override {
        WithOtherSession::SetUp();
        // A skip in the base SetUp only returns from that call, so it has to be checked here
        // before stock is posted.
        if (IsSkipped()) return;
        // Enough for every round: each sells 10, so the longest test of four rounds takes 40.
        Receive("A6", 1000);
    }

    // An invoice of customer 1: 10 of A6 at 10; its number.
    int Sell() {
        auto& f = Open<TSalesInvoice>();
        // Add is pressed only when the form isn't already on a new invoice.
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_id, "1");
        Ui().Click(f.btnSave);
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A6");
        TypeCell(Ui(), f, "Qty", "10");
        TypeCell(Ui(), f, "Price", "10");
        Ui().Click(f.btnSave2);
        // EXPECT, not ASSERT: ASSERT returns without a value and can't be used in a function
        // returning int.
        EXPECT_EQ(TakeMessage(), "");
        return f.CurrentNumber();
    }
    // A session's return of the invoice's first line, typed, not saved.
    static void TypeReturn(TScreenSession& s, int invoice, const char* qty) {
        StartReturn(s, invoice);
        TypeLine(s, qty);
    }
    // A new return of the invoice, not saved (a saved one without lines takes the invoice).
    static void StartReturn(TScreenSession& s, int invoice) {
        auto& f = s.Open<TSalesReject>();
        if (f.db1.State() != TDataSetState::dsInsert) s.Ui().Click(f.btnAdd);
        Type(s.Ui(), f.xSerial_id, std::to_string(invoice));
    }
    static void TypeLine(TScreenSession& s, const char* qty) {
        auto& f = s.Open<TSalesReject>();
        s.Ui().Click(f.btnAdd2);
        // Adding a line to a return brings up the item picker. When it is missing, the message the
        // session shows instead becomes the failure text.
        auto* picker = dynamic_cast<TSalesSelectItem*>(ShownForm(s.Module(), "SalesSelectItem"));
        ASSERT_NE(picker, nullptr) << TakeMessage(s.Ui());
        s.Ui().Click(picker->btnOk);
        TypeCell(s.Ui(), f, "Qty", qty);
    }
    static void SaveLine(TScreenSession& s) { s.Ui().Click(s.Open<TSalesReject>().btnSave2); }
    // Drops the line a refused save left in insert state, so the next round starts clean. After a
    // successful save it does nothing.
    static void Settle(TScreenSession& s) {
        auto& f = s.Open<TSalesReject>();
        if (f.db2.State() == TDataSetState::dsInsert) s.Ui().Click(f.btnCancel2);
    }
    // Reads the returned quantity kept on the invoice's own line. One value is enough because Sell
    // writes a single line per invoice.
    Currency Returned(int invoice) {
        return Db().Scalar("Select Qty_in From Trans_b Where Trans_type = 7 And Trans_id = ?", {invoice}).AsCurrency();
    }
};

}  // namespace

TEST_P(SalesRejectRaces, TheLastUnitsOfALineComeBackOnce) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int invoice = Sell();
        // The first 5 of the 10 units come back unopposed. Two more returns of 5 are then typed
        // before either is saved, so both look possible, yet together they would make 15.
        TypeReturn(Session(), invoice, "5");
        ASSERT_EQ(TakeMessage(), "");
        SaveLine(Session());
        ASSERT_EQ(TakeMessage(), "");
        TypeReturn(Session(), invoice, "5");
        TypeReturn(Other(), invoice, "5");
        Race([&] { SaveLine(Session()); }, [&] { SaveLine(Other()); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        // Exactly one side must be refused: both empty or both filled fails.
        EXPECT_TRUE(a.empty() != b.empty()) << a << " / " << b;
        // The later save finds the earlier return's paid units.
        EXPECT_EQ(a + b, "The Quantity Is greater than Bil bill quantity ");
        Settle(Session());
        Settle(Other());
        // 5 from the first return and 5 from the race's winner.
        EXPECT_EQ(Returned(invoice), Currency(10));
        ExpectSound();
    }
}

TEST_P(SalesRejectRaces, AReturnBesideAReceiptOfItsInvoice) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int invoice = Sell();
        TypeReturn(Session(), invoice, "3");
        ASSERT_EQ(TakeMessage(), "");
        // Run through the other user's Ui, so the payment form belongs to that session, where the
        // next line looks for it.
        Other().Ui().Run([&] { OpenCustPayForInvoice(1, invoice, 7, Currency(40)); });
        auto* pay = dynamic_cast<TCustPay*>(ShownForm(Other().Module(), "CustPay"));
        ASSERT_NE(pay, nullptr);
        Race([&] { SaveLine(Session()); }, [&] { Other().Ui().Click(pay->btnSave); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        // 3 units at 10 give 30, and the receipt adds 40, in either order. A save that overwrote
        // the other's amount would leave 30 or 40.
        EXPECT_EQ(Header("Amount", invoice).AsCurrency(), Currency(70));
        ExpectSound();
        Other().Ui().CloseForm(*pay);
    }
}

TEST_P(SalesRejectRaces, AReturnBesideTheInvoicesDeleteOneWins) {
    Module().SetupData.Show_Del_Document = Other().Module().SetupData.Show_Del_Document = true;
    std::set<std::string> outcomes;
    for (int round = 0; round < kRounds + 1; ++round) {
        SCOPED_TRACE(round);
        const int invoice = Sell();
        auto& inv = Other().Open<TSalesInvoice>();
        Other().Ui().Run([&] { inv.OpenOn(invoice); });
        TypeReturn(Session(), invoice, "2");
        ASSERT_EQ(TakeMessage(), "");
        // The delete stops at its confirmation, so the race below is between the answer and the
        // return's save.
        Other().Ui().Click(inv.btnDel);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { SaveLine(Session()); }, [&] { Other().Ui().Answer(mrYes); });
        const std::string mine = TakeMessage(), theirs = TakeMessage(Other().Ui());
        // Either order is valid, so the checks follow whichever side won. No message here means
        // the return was saved and the delete must have been refused.
        if (mine.empty()) {
            // The delete meets the returned line in the invoice's edit guard or in its own
            // check, whichever reads it first.
            const std::set<std::string> refusals{
                "Some payments or some items has been rejected. Can't delete or edit .",
                "Some quantity has been rejected. Can't edit or delete record."};
            EXPECT_EQ(refusals.count(theirs), 1u) << theirs;
            EXPECT_FALSE(Header("Deleted", invoice).AsBool());
            EXPECT_EQ(Returned(invoice), Currency(2));
        } else {
            // The delete came first: the return typed while the invoice was live is refused at its
            // save, and nothing is returned.
            EXPECT_EQ(mine, "Incorrect sales invoice number.");
            EXPECT_EQ(theirs, "");
            EXPECT_TRUE(Header("Deleted", invoice).AsBool());
            EXPECT_EQ(Returned(invoice), Currency());
        }
        outcomes.insert(mine);
        Settle(Session());
        ExpectSound();
        Other().Ui().CloseForm(inv);
    }
}

TEST_P(SalesRejectRaces, TwoNewReturnsAtOnceTakeTwoNumbers) {
    std::set<int32_t> numbers;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int invoice = Sell();
        StartReturn(Session(), invoice);
        StartReturn(Other(), invoice);
        // Open gives back the forms StartReturn left on their unsaved returns.
        auto& mine = Open<TSalesReject>();
        auto& theirs = Other().Open<TSalesReject>();
        Race([&] { Ui().Click(mine.btnSave); }, [&] { Other().Ui().Click(theirs.btnSave); });
        // Neither user may be refused: both new headers are to be stored.
        EXPECT_EQ(TakeMessage() + TakeMessage(Other().Ui()), "");
        numbers.insert(mine.CurrentNumber());
        numbers.insert(theirs.CurrentNumber());
        // A line each, so that Add starts the next ones.
        for (TScreenSession* s : {&Session(), &Other()}) {
            TypeLine(*s, "1");
            SaveLine(*s);
            EXPECT_EQ(TakeMessage(s->Ui()), "");
        }
        // One unit from each user's return.
        EXPECT_EQ(Returned(invoice), Currency(2));
        ExpectSound();
    }
    // Three rounds of two returns make 6 numbers. The set drops duplicates, so a number given out
    // twice leaves fewer.
    EXPECT_EQ(numbers.size(), size_t(2 * kRounds));
}

TALLYRA_DB_ENGINES(SalesRejectRaces);
