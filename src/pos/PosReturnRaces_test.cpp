// Two sessions at one terminal, their actions released together, several rounds, the
// stock, money and point-of-sale audits after each: two returns of a sale line's last
// unit, a refund and a draw for the box's last cash, two deposits at once, a full
// check-out beside a cash sale, and two deletes of one deposit.
#include <gtest/gtest.h>

#include <memory>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "pos/POS_BOX_CheckOut.h"
#include "pos/POS_Cash_Deposit.h"
#include "pos/POS_Cash_Draw.h"
#include "pos/PosReturnTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;
using tallyra::testing::TScreenSession;
using tallyra::testing::TVoucherDriver;

namespace {

constexpr int kRounds = 3;
// Compared character for character with the screen's message, so the doubled quote and the odd
// spacing belong to the expected text.
constexpr const char* kNegativeCash = "Cash becomes negative amount. Can'' T Continue this process.";

// Both sessions work on terminal 1, so they compete for one cash box and one run of voucher
// numbers. The tests bring both screens to the last step one after the other and put only that
// step into Race. Messages and totals are read after Race returns.
class PosReturnRaces : public tallyra::testing::PosReturnTest {
protected:
    void SetUp() override {
        PosReturnTest::SetUp();
        // A skip raised in the base SetUp ends only that function. Without this return the body
        // would go on to build a second session for a test that is not going to run.
        if (IsSkipped()) return;
        other_ = std::make_unique<TScreenSession>(Session(), false);
        other_->LoginStaff({}, 3, "sara");
        other_->Module().SetupData.POSNo = 1;
        // Deleted vouchers stay listed, so that the screens stay open round after round.
        Module().SetupData.Show_Del_Document = other_->Module().SetupData.Show_Del_Document = true;
        tallyra::testing::InstallShippedLayouts(*other_);
        Receive("A1", 100);
    }
    void TearDown() override {
        // The second session was built from the first one, so it goes before the base class takes
        // the first down.
        other_.reset();
        PosReturnTest::TearDown();
    }
    TScreenSession& Other() { return *other_; }
    // A return line of the sale's first line, quantity typed, not saved, in either session.
    static void TypedReturnLine(ui::TUiTester& ui, TUniMainModule& module, TPOSReject& f, int sale) {
        // A header still in insert is used as it stands; a new one is begun only when none is
        // open.
        if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
        Type(ui, f.xRej_Trans_id, std::to_string(sale));
        ui.Click(f.btnAdd2);
        auto* picker = dynamic_cast<TSalesSelectPOSItem*>(ShownForm(module, "SalesSelectPOSItem"));
        // A failed ASSERT leaves this helper only: the calling test is marked failed but carries
        // on with its round.
        ASSERT_NE(picker, nullptr) << TakeMessage(ui);
        ASSERT_GE(picker->List.Locate("Row_id", Variant(1)), 0);
        ui.Click(picker->btnOk);
        TypeCell(ui, f, "Qty", "1");
    }
    // 10 into the box as a deposit of this terminal.
    void DepositTen(int number) {
        // A plain insert moves no ledger, so the same 10 is posted to the cash ledger below. The
        // two amounts must stay equal, or the voucher and the box would disagree in the audit.
        Db().Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Deleted, "
            "Out_Of_Box, Posted) Values (1, 3, ?, ?, 0, 0, 10, 0, 0, 0)",
            {number, TodayIntDate()});
        // Year and month are cut from whole numbers: the date without its last four digits, and
        // the last two digits of Month().
        ASSERT_TRUE(Cash().POSDoUpdateCashLedger(int16_t(TodayIntDate() / 10000), int16_t(Month() % 100), Currency(10),
                                                 Currency(), false, BuildPOSCriteria(1), 1));
    }
    // A refused save leaves the line in edit, and it is cancelled here so that the next round can
    // add its own. After an accepted save the line is in browse and nothing is clicked.
    static void Settle(ui::TUiTester& ui, TPOSReject& f) {
        if (f.db2.State() != TDataSetState::dsBrowse) ui.Click(f.btnCancel2);
    }
    std::unique_ptr<TScreenSession> other_;
};

}  // namespace

TEST_P(PosReturnRaces, TwoReturnsOfTheLastUnitOneIsRefused) {
    auto& f = Open<TPOSReject>();
    auto& g = Other().Open<TPOSReject>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int sale = Sell({{"A1", "1", "10"}});
        TypedReturnLine(Ui(), Module(), f, sale);
        // Both lines are typed before either is saved, while the sale's single unit is still
        // unreturned. The choice between them therefore falls to the saves.
        TypedReturnLine(Other().Ui(), Other().Module(), g, sale);
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        // Exactly one message must be empty: two empty ones would mean both returns went through,
        // two filled ones that neither did.
        EXPECT_NE(a.empty(), b.empty()) << a << " / " << b;
        Settle(Ui(), f);
        Settle(Other().Ui(), g);
        EXPECT_EQ(SaleLineReturned(sale, 1), Currency(1));
        // Returns add up over the rounds, so the count goes 1, 2, 3.
        EXPECT_EQ(Count("Trans_pos_b", "Trans_type = 8 And Deleted = 0"), round + 1);
        ExpectSound();
    }
}

TEST_P(PosReturnRaces, ARefundAndADrawForTheLastCashOneIsRefused) {
    auto& f = Open<TPOSReject>();
    TVoucherDriver draw(Other().Ui(), Other().Open<TPOSCashDraw>());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int sale = Sell({{"A1", "1", "10"}}, true);  // by card: the box does not move
        // The box holds just 10 while the refund and the draw want 10 each, so either can succeed
        // but not both, and the box ends at 0 whichever wins. The round gives each deposit its own
        // number.
        DepositTen(round + 1);
        TypedReturnLine(Ui(), Module(), f, sale);
        draw.StartNew();
        draw.Fill(TodayIntDate(), 0, 0, "10");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(draw.Form().btnSave); });
        const std::string a = TakeMessage(), b = draw.TakeMessage();
        EXPECT_NE(a.empty(), b.empty()) << a << " / " << b;
        for (const std::string& refused : {a, b}) {
            // The loser may be told of the cash shortage or get a text containing "Another user",
            // depending on how the two meet. Only the first is checked word for word.
            if (!refused.empty() && refused.find("Another user") == std::string::npos) {
                EXPECT_EQ(refused, kNegativeCash);
            }
        }
        // A refused draw stays in edit; the next round types over it.
        Settle(Ui(), f);
        EXPECT_EQ(Box(1, Month()), Currency());
        ExpectSound();
    }
}

TEST_P(PosReturnRaces, TwoDepositsAtOneTerminalTakeDistinctNumbers) {
    TVoucherDriver mine(Ui(), Open<TPOSCashDeposit>());
    TVoucherDriver theirs(Other().Ui(), Other().Open<TPOSCashDeposit>());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        mine.StartNew();
        mine.Fill(TodayIntDate(), 0, 0, "5");
        theirs.StartNew();
        theirs.Fill(TodayIntDate(), 0, 0, "7");
        int a = 0, b = 0;
        Race([&] { a = mine.Post(); }, [&] { b = theirs.Post(); });
        EXPECT_EQ(mine.TakeMessage(), "");
        EXPECT_EQ(theirs.TakeMessage(), "");
        EXPECT_GT(a, 0);
        EXPECT_GT(b, 0);
        EXPECT_NE(a, b);
        // Each round adds 5 + 7 and nothing is drawn, so the box reads 12, 24, 36.
        EXPECT_EQ(Box(1, Month()), Currency(12 * (round + 1)));
        ExpectSound();
    }
    // Counted over all rounds, this also catches a number reused from an earlier round, which
    // comparing a with b cannot.
    EXPECT_EQ(Db().Scalar("Select Count(Distinct Trans_id) From POS_Vouchers Where Trans_type = 3").AsInt(),
              2 * kRounds);
}

TEST_P(PosReturnRaces, AFullCheckOutBesideACashSaleLeavesItsCashInTheDrawOrInTheBox) {
    auto& till = Other().Open<TPosInvoice>();
    Ui().Run([] { CallRegisteredProc("POS_BoxCheckOut"); });
    auto* out = dynamic_cast<TPOSBOXCheckOUT*>(ShownForm(Module(), "POSBOXCheckOUT"));
    ASSERT_NE(out, nullptr) << TakeMessage();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Sell({{"A1", "1", "20"}});  // 20 in the box before the race
        // The line is scanned before the race, so the till's F11 has only the payment left to do.
        Scan(Other().Ui(), till, "A1");
        ASSERT_EQ(TakeMessage(Other().Ui()), "");
        const int sale = till.CurrentNumber();
        // Counted afresh each round because the emptying at the end of a round may add draws of
        // its own.
        const int draws = Count("POS_Vouchers", "Trans_type = 4");
        Race([&] { Ui().Key(out->GCash, "F11"); }, [&] { Other().Ui().Key(till.G, "F11"); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        const Currency saleCash = Sale("Amount_Cash", sale).AsCurrency();
        const Currency drawn = Db().Scalar(
                                       "Select Max(Debits) From POS_Vouchers Where Trans_type = 4 And Trans_id = "
                                       "(Select Max(Trans_id) From POS_Vouchers Where Trans_type = 4)")
                                   .AsCurrency();
        EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 4"), draws + 1);
        // Either the draw took the sale's cash, or the box still holds it.
        EXPECT_EQ(drawn + Box(1, Month()), Currency(20) + saleCash);
        // The sum alone would accept a split. With a sale of 3, a draw of 23 and box 0 or a draw
        // of 20 and box 3 are right, but 21 and 2 also add up to 23 and fail only here.
        EXPECT_TRUE(Box(1, Month()) == Currency() || Box(1, Month()) == saleCash);
        ExpectSound();
        // The box emptied for the next round.
        Ui().Key(out->GCash, "F11");
        // No message is expected even when the raced draw had already taken everything and the box
        // stood at 0.
        EXPECT_EQ(TakeMessage(), "");
    }
}

TEST_P(PosReturnRaces, TwoDeletesOfOneDepositDeleteItOnce) {
    TVoucherDriver mine(Ui(), Open<TPOSCashDeposit>());
    TVoucherDriver theirs(Other().Ui(), Other().Open<TPOSCashDeposit>());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int number = mine.Save(TodayIntDate(), 0, 0, "15");
        ASSERT_GT(number, 0) << mine.TakeMessage();
        // The second screen must show the deposit while it still exists, so it is opened before
        // either delete starts.
        Other().Ui().Run([&] { theirs.Form().OpenOn(number); });
        Ui().Click(mine.Form().btnDel);
        Other().Ui().Click(theirs.Form().btnDel);
        // Each session must be waiting at its own question, so that the race is between the two
        // answers and not between the clicks.
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { Ui().Answer(mrYes); }, [&] { Other().Ui().Answer(mrYes); });
        const std::string a = mine.TakeMessage(), b = theirs.TakeMessage();
        EXPECT_NE(a.empty(), b.empty()) << a << " / " << b;
        EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 3 And Trans_id = ? And Deleted = 1", {number}), 1);
        // The 15 goes in once and comes out once; taken out by both deletes it would leave -15.
        EXPECT_EQ(Box(1, Month()), Currency());
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(PosReturnRaces);
