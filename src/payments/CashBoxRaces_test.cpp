// Two users on one database, their actions released together, many rounds, the money
// audit after each (the ledgers against the journal of the live vouchers, the cash box
// against the vouchers alone): the last cash drawn twice, a deposit deleted while a
// withdrawal needs it, new deposits numbered at once, and the day book deleting the
// withdrawal another user is changing.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/StockConcurrencySupport.h"
#include "payments/Cash_Deposit.h"
#include "payments/Cash_Draw.h"
#include "payments/Daily_Trans.h"
#include "payments/PaymentsTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::Race;
using tallyra::testing::TVoucherDriver;

namespace {

constexpr int kRounds = 6;
constexpr const char* kNegativeCash = "Cash becomes negative amount. Can'T Continue this process.";

class CashBoxRaces : public tallyra::testing::VoucherRaceTest {
protected:
    bool IsDeleted(int type, int id) {
        return Count("Vouchers", "Trans_type = ? And Trans_id = ? And Deleted = 1", {type, id}) == 1;
    }
    // The delete this session asks to confirm answered Yes while the other screen saves at
    // once: whether the voucher ended deleted, and whether the other save was taken.
    std::pair<bool, bool> AnswerYesRacingPost(int type, int id, TVoucherDriver& other) {
        return Race(
            [&] {
                Ui().Answer(mrYes);
                return IsDeleted(type, id);
            },
            [&] { return other.Post() > 0; });
    }
    // The money audit, and no month of the box closing below zero.
    void ExpectBoxSound() {
        tallyra::testing::ExpectVouchersSound(Db());
        EXPECT_EQ(Count("Cash_ledger", "End_credits > End_debits"), 0);
    }
};

}  // namespace

TEST_P(CashBoxRaces, TwoWithdrawalsForTheLastCashOneIsRefused) {
    TVoucherDriver a = Screen<TCashDraw>();
    TVoucherDriver b = OtherScreen<TCashDraw>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // The box holds 10,000: each takes more than half of it.
        for (TVoucherDriver* v : {&a, &b}) v->StartNew();
        a.Fill(20240315, 0, 0, "6000");
        b.Fill(20240316, 0, 0, "6000");
        const auto [first, second] = PostAtOnce(a, b);
        ASSERT_NE(first, second);
        EXPECT_EQ((first ? b : a).TakeMessage(), kNegativeCash);
        ExpectBoxSound();
        EXPECT_EQ((first ? a : b).Delete(), "");  // the cash back for the next round
        (first ? b : a).Ui().Click((first ? b : a).Form().btnCancel);
    }
    ExpectBoxSound();
}

TEST_P(CashBoxRaces, DeletingADepositRacesAWithdrawalThatNeedsIt) {
    TVoucherDriver deposit = Screen<TCashDeposit>();
    TVoucherDriver draw = OtherScreen<TCashDraw>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int32_t d = deposit.Save(20240310, 0, 0, "5000");  // 15,000 in the box
        ASSERT_GT(d, 0) << deposit.TakeMessage();
        draw.StartNew();
        draw.Fill(20240312, 0, 0, "12000");
        Ui().Click(deposit.Form().btnDel);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        const auto [deleted, drawn] = AnswerYesRacingPost(3, d, draw);
        ASSERT_NE(deleted, drawn);
        EXPECT_EQ(deleted ? draw.TakeMessage() : deposit.TakeMessage(), kNegativeCash);
        ExpectBoxSound();
        // The refused withdrawal stays in edit; the next round types it again.
        if (drawn) {
            EXPECT_EQ(draw.Delete(), "");
        }
        if (!deleted) {
            EXPECT_EQ(deposit.Delete(), "");
        }
        ExpectBoxSound();
    }
}

TEST_P(CashBoxRaces, NewDepositsSavedAtOnceTakeDistinctNumbers) {
    TVoucherDriver a = Screen<TCashDeposit>();
    TVoucherDriver b = OtherScreen<TCashDeposit>();
    std::set<int32_t> numbers;
    for (int round = 0; round < 2 * kRounds; ++round) {
        SCOPED_TRACE(round);
        for (TVoucherDriver* v : {&a, &b}) v->StartNew();
        a.Fill(20240315, 0, 0, "10");
        b.Fill(20240415, 0, 0, "7");
        PostBothAtOnce(a, b, numbers);
    }
    EXPECT_EQ(numbers.size(), size_t(4 * kRounds));
    EXPECT_EQ(Count("Vouchers", "Trans_type = 3"), 1 + 4 * kRounds);
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), std::to_string(20 * kRounds) + "/0");
    EXPECT_EQ(Moves("Cash_ledger", 0, 202404), std::to_string(14 * kRounds) + "/0");
    ExpectBoxSound();
}

// Whichever comes first, the voucher ends deleted with nothing of it left in the box: a
// change saved first is deleted as changed, a change after the delete is refused.
TEST_P(CashBoxRaces, TheDayBookDeletesAWithdrawalAnotherUserIsChanging) {
    TVoucherDriver draw = OtherScreen<TCashDraw>();
    TDailyTrans& book = Open<TDailyTrans>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int32_t w = draw.Save(20240310, 0, 0, "100");
        ASSERT_GT(w, 0) << draw.TakeMessage();
        Ui().Run([&] { book.ShowDay(20240310); });
        Ui().Run([&] { ASSERT_TRUE(book.db.Locate("Trans_type;Trans_id", {4, w})); });
        draw.Amount("60");
        Ui().Click(book.btnDel);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        const auto [deleted, changed] = AnswerYesRacingPost(4, w, draw);
        EXPECT_TRUE(deleted) << TVoucherDriver::TakeLastMessageOf(Ui());
        if (!changed) {
            const std::string refusal = draw.TakeMessage();
            EXPECT_TRUE(refusal == "Editing or deleteing is not allowed because this transaction is already deleted." ||
                        refusal ==
                            "This record was changed or deleted by another user. Read it again and repeat your change.")
                << refusal;
            draw.Ui().Click(draw.Form().btnCancel);
        }
        EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "0/0");
        ExpectBoxSound();
    }
}

TALLYRA_DB_ENGINES(CashBoxRaces);
