// The terminal's cash box: what its balance counts, the check a voucher must pass, the
// postings, and the deletion of a cash voucher.
#include "pos/PosCash.h"

#include <gtest/gtest.h>

#include "engine/CashLedgerss.h"
#include "lib/Tx60ADODataSet.h"
#include "pos/PosTestSupport.h"

using namespace tallyra;

namespace {

class PosCashTest : public tallyra::testing::PosTest {
protected:
    // Inserts the bare voucher row and posts nothing to POS_Cash_ledger. Credits comes before
    // Debits in the arguments, so cash in is given first and cash out second.
    void Voucher(int pos, int type, int id, int date, int credits, int debits, int payMode = 0, int deleted = 0) {
        Db().Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Credits, Debits, Pay_mode, Deleted, "
            "Out_Of_Box, Posted) Values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
            {pos, type, id, date, credits, debits, payMode, deleted});
    }
};

}  // namespace

// The rows give one example of each reason to leave a voucher out: paid by card, deleted, dated
// after the day asked for, or belonging to another box.
TEST_P(PosCashTest, TheBalanceCountsCashInAndOutOfItsOwnBoxUpToTheDate) {
    Voucher(1, PosDeposit, 1, 20240105, 100, 0);
    Voucher(1, PosReceipt, 1, 20240110, 50, 0);
    Voucher(1, PosReceipt, 2, 20240110, 30, 0, PosCard);
    Voucher(1, PosDraw, 1, 20240112, 0, 20);
    Voucher(1, PosOutlay, 1, 20240113, 0, 5);
    Voucher(1, PosReceipt, 3, 20240114, 7, 0, PosCash, 1);
    Voucher(1, PosReceipt, 4, 20240201, 9, 0);
    Voucher(2, PosDeposit, 1, 20240105, 40, 0);
    // Box 1 at the end of January holds 100 + 50 - 20 - 5 = 125, without the card receipt of 30
    // and the deleted 7. Asking for February 1 adds that day's 9, giving 134, so the date itself
    // is included. Terminal 0 sums both boxes: 125 + 40 = 165. On January 4 no voucher is dated
    // yet, hence 0.
    struct TCase {
        int date, pos;
        int expected;
    } const cases[] = {{20240131, 1, 125}, {20240201, 1, 134}, {20240131, 2, 40}, {20240131, 0, 165}, {20240104, 1, 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(PosCashBalance(Cash(), c.date, BuildPOSCriteria(c.pos)), Currency(c.expected))
            << c.date << " box " << c.pos;
}

// Follows one deposit of 100 in box 2 through posting, checks, a refused payout and deletion. The
// order matters: the checks measure against the posted 100, and the deletion must find that amount
// still in the box.
TEST_P(PosCashTest, PostingsMoveTheirOwnTerminalsMonthAndTheCheckKeepsItPositive) {
    Tx60ADODataSet v(&Conn());
    v.CommandText = "Select * From POS_Vouchers";
    v.UpdateTable = "POS_Vouchers";
    v.KeyFields = "POS_id;Trans_type;Trans_id";
    v.Open();
    v.Append();
    for (const auto& [column, value] : std::initializer_list<std::pair<const char*, Variant>>{{"POS_id", 2},
                                                                                              {"Trans_type", 3},
                                                                                              {"Trans_id", 1},
                                                                                              {"Trans_date", 20240105},
                                                                                              {"Credits", 100},
                                                                                              {"Debits", 0},
                                                                                              {"Pay_mode", 0},
                                                                                              {"Deleted", 0},
                                                                                              {"Out_Of_Box", 0},
                                                                                              {"Posted", 0}})
        v.FieldByName(column).SetValue(value);
    // This stores the voucher row; the ledger moves only with PosUpdateCash below. The dataset
    // stays on the row so that its fields can feed the later calls.
    v.Post();
    const SqlCondition two = BuildPOSCriteria(2);
    ASSERT_TRUE(PosUpdateCash(Cash(), v.FieldByName("Trans_date"), two, false, Currency(100), Currency(), 2, false))
        << Cash().ErrorMsg;
    // Cash in is a credit on the voucher but a debit in the ledger, so the 100 in Credits shows up
    // as End_debits = 100.
    EXPECT_EQ(Count("POS_Cash_ledger", "POS_id = 2 And Year_id = 2024 And Month_id = 1 And End_debits = 100"), 1);
    EXPECT_EQ(Count("POS_Cash_ledger", "POS_id = 1"), 0);
    // A draw of the whole box passes, one more unit does not; nor in the other box.
    EXPECT_TRUE(
        PosValidateCash(Cash(), 20240120, false, PosDraw, Currency(), Currency(100), Currency(), Currency(), two));
    EXPECT_FALSE(
        PosValidateCash(Cash(), 20240120, false, PosDraw, Currency(), Currency(101), Currency(), Currency(), two));
    EXPECT_FALSE(PosValidateCash(Cash(), 20240120, false, PosDraw, Currency(), Currency(1), Currency(), Currency(),
                                 BuildPOSCriteria(1)));
    // The stored amount taken back first: lowering the deposit to 30 leaves 30.
    EXPECT_TRUE(
        PosValidateCash(Cash(), 20240120, true, PosDeposit, Currency(30), Currency(), Currency(100), Currency(), two));
    // Paying out more than the box holds is refused with the engine's text.
    EXPECT_FALSE(PosUpdateCash(Cash(), v.FieldByName("Trans_date"), two, false, Currency(), Currency(101), 2, false));
    // A false result is not enough; the refusal must also leave a text to show.
    EXPECT_NE(Cash().ErrorMsg, "");
    // The deleted voucher's cash leaves the box.
    ASSERT_TRUE(PosDeleteCashVoucher(Cash(), v.FieldByName("Trans_type"), v.FieldByName("Trans_id"), two, 2, false))
        << Cash().ErrorMsg;
    // Balance and ledger are checked separately: the deleted voucher must stop counting, and the
    // month's ledger row must remain with both sides at zero. Had the refused 101 been posted, the
    // ledger would not end at zero.
    EXPECT_EQ(PosCashBalance(Cash(), 20240131, two), Currency());
    EXPECT_EQ(Count("POS_Cash_ledger", "POS_id = 2 And End_debits = 0 And End_credits = 0"), 1);
    tallyra::testing::ExpectPosSound(Db());
}

// The next number is the highest one of the same terminal and type plus one: 4 gives 5 and 9 gives
// 10, while terminal 1's deposit 7 affects neither. Terminal 2 has no draw yet, so its first is 1.
TEST_P(PosCashTest, VoucherNumbersRunPerTerminalAndType) {
    Voucher(1, PosReceipt, 4, 20240110, 1, 0);
    Voucher(2, PosReceipt, 9, 20240110, 1, 0);
    Voucher(1, PosDeposit, 7, 20240110, 1, 0);
    db::TransactionGuard unit(Db());
    EXPECT_EQ(NextPosVoucherNumber(Conn(), 1, PosReceipt), 5);
    EXPECT_EQ(NextPosVoucherNumber(Conn(), 2, PosReceipt), 10);
    EXPECT_EQ(NextPosVoucherNumber(Conn(), 2, PosDraw), 1);
}

// The TEST_P cases take the database engine as their parameter and run only through an
// instantiation such as this one.
TALLYRA_DB_ENGINES(PosCashTest);
