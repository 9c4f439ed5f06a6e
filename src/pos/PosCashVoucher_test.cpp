// The point of sale's deposit and draw screens: each save moves the terminal's box in the
// voucher's month, an edit re-posts only what changed, numbers run per terminal, the list
// holds the session terminal's vouchers, the refusals write nothing, a delete the box no
// longer covers is refused, and both prints.
#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "lib/IntDates.h"
#include "pos/POS_Cash_Deposit.h"
#include "pos/POS_Cash_Draw.h"
#include "pos/PosTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;
using tallyra::testing::TVoucherDriver;

namespace {

constexpr const char* kNegativeCash = "Cash becomes negative amount. Can'' T Continue this process.";

class POSCashVoucherTest : public tallyra::testing::PosTest {
protected:
    template <class F>
    TVoucherDriver Screen() {
        return TVoucherDriver(Ui(), Open<F>());
    }
    int Today() { return TodayIntDate(); }
    int Month() { return TodayIntDate() / 100; }
    std::string Stored() {
        std::string text;
        for (const char* sql : {"Select POS_id, Trans_type, Trans_id, Trans_date, Debits, Credits, Deleted From "
                                "POS_Vouchers Order By 1, 2, 3",
                                "Select POS_id, Year_id, Month_id, Trans_debits, Trans_credits From POS_Cash_ledger "
                                "Order By 1, 2, 3"}) {
            const db::RecordSet rs = Db().Query(sql);
            for (size_t r = 0; r < rs.RowCount(); ++r) {
                for (int c = 0; c < rs.FieldCount(); ++c) text += rs.Value(r, c).AsString() + " ";
                text += "\n";
            }
        }
        return text;
    }
};

}  // namespace

TEST_P(POSCashVoucherTest, SavesAndEditsMoveTheTerminalsBox) {
    TVoucherDriver deposit = Screen<TPOSCashDeposit>();
    ASSERT_EQ(deposit.Save(Today(), 0, 0, "100"), 1) << deposit.TakeMessage();
    EXPECT_EQ(Box(1, Month()), Currency(100));
    EXPECT_EQ(deposit.Form().xBalance.Text(), "100");
    // 100 edited to 150: the month 150 above where it started; remarks alone move nothing.
    deposit.Amount("150");
    ASSERT_GT(deposit.Post(), 0) << deposit.TakeMessage();
    EXPECT_EQ(Box(1, Month()), Currency(150));
    deposit.Type(deposit.Form().xRemarks, "float for the day");
    ASSERT_GT(deposit.Post(), 0) << deposit.TakeMessage();
    EXPECT_EQ(Box(1, Month()), Currency(150));
    EXPECT_EQ(
        Count("POS_Vouchers", "POS_id = 1 And Trans_type = 3 And Credits = 150 And Remarks = 'float for the day'"), 1);

    TVoucherDriver draw = Screen<TPOSCashDraw>();
    ASSERT_EQ(draw.Save(Today(), 0, 0, "40"), 1) << draw.TakeMessage();
    EXPECT_EQ(Box(1, Month()), Currency(110));
    draw.Amount("60");
    ASSERT_GT(draw.Post(), 0) << draw.TakeMessage();
    EXPECT_EQ(Box(1, Month()), Currency(90));
    ExpectSound();

    // Terminal 2 numbers its own vouchers from 1 and lists none of terminal 1's.
    Ui().CloseForm(deposit.Form());
    Module().SetupData.POSNo = 2;
    TVoucherDriver second = Screen<TPOSCashDeposit>();
    ASSERT_EQ(second.Save(Today(), 0, 0, "30"), 1) << second.TakeMessage();
    EXPECT_EQ(Box(2, Month()), Currency(30));
    EXPECT_EQ(Box(1, Month()), Currency(90));
    Ui().Click(second.Form().btnFirst);
    EXPECT_EQ(second.Form().db1.FieldByName("POS_id").AsInteger(), 2);
    Ui().Click(second.Form().btnNext);
    EXPECT_EQ(second.Form().db1.FieldByName("POS_id").AsInteger(), 2);
    // Deleting here deletes terminal 2's voucher 1, never terminal 1's.
    EXPECT_EQ(second.Delete(), "");
    EXPECT_EQ(Count("POS_Vouchers", "Deleted = 1"), 1);
    EXPECT_EQ(Count("POS_Vouchers", "POS_id = 2 And Deleted = 1"), 1);
    EXPECT_EQ(Box(2, Month()), Currency());
    ExpectSound();
}

TEST_P(POSCashVoucherTest, BadInputAndUncoveredDrawsAreRefusedAndWriteNothing) {
    // Deleted vouchers stay listed: the screens stay on them.
    Module().SetupData.Show_Del_Document = true;
    TVoucherDriver deposit = Screen<TPOSCashDeposit>();
    ASSERT_EQ(deposit.Save(Today(), 0, 0, "100"), 1) << deposit.TakeMessage();
    TVoucherDriver draw = Screen<TPOSCashDraw>();
    const std::string before = Stored();
    struct TCase {
        bool isDraw;
        int date;
        const char* amount;
        const char* message;
    };
    // A refused voucher stays in edit with what was typed; the next case types over it.
    for (const TCase& c :
         {TCase{false, Today(), "0", "Incorrect amount of money."},
          TCase{false, Today(), "-5", "Incorrect amount of money."},
          TCase{true, Today(), "0", "Incorrect amount of money."}, TCase{true, 0, "10", "Incorrect date."},
          TCase{true, Today(), "100.01", kNegativeCash}}) {
        SCOPED_TRACE(std::string(c.isDraw ? "draw " : "deposit ") + c.amount);
        TVoucherDriver& d = c.isDraw ? draw : deposit;
        d.StartNew();
        d.Fill(c.date, 0, 0, c.amount);
        EXPECT_EQ(d.TakeMessage(), "");  // an emptied date box is no date, without a word
        EXPECT_EQ(d.Post(), 0);
        EXPECT_EQ(d.TakeMessage(), c.message);
        EXPECT_EQ(Stored(), before);
    }
    Ui().Click(deposit.Form().btnCancel);

    // Drawn against, the deposit may not go; the draw may, and then the deposit too.
    draw.Fill(Today(), 0, 0, "70");
    ASSERT_EQ(draw.Post(), 1) << draw.TakeMessage();
    Ui().Run([&] { deposit.Form().OpenOn(1); });
    EXPECT_EQ(deposit.Delete(), kNegativeCash);
    EXPECT_EQ(Count("POS_Vouchers", "Deleted = 1"), 0);
    EXPECT_EQ(draw.Delete(), "");
    EXPECT_EQ(deposit.Delete(), "");
    EXPECT_EQ(Box(1, Month()), Currency());
    // A deleted voucher takes no date.
    Ui().Click(deposit.Form().btnDate);
    EXPECT_EQ(deposit.TakeMessage(),
              "Editing or deleteing is not allowed because this transaction is already deleted.");
    ExpectSound();
}

// Each day of a month holds the till's cash, not only the month's close: the till takes in
// what it held and 100 on the 5th, hands it all over on the 12th and takes 50 on the 25th.
// A voucher dated back, moved or lowered must not leave a day between short, though the month
// closes above nothing. Each case has a month of its own, the oldest first.
TEST_P(POSCashVoucherTest, AVoucherDatedBackOrMovedHoldsEveryDayOfItsMonth) {
    struct TCase {
        const char* name;
        bool draw;   // the case acts on the draw of the 12th (else the deposit of the 5th), or makes a draw
        bool fresh;  // a new draw
        int day;     // the date it is given, a day of the month
        const char* amount;
        bool refused;
    };
    const std::vector<TCase> cases{
        {"a new draw dated between", true, true, 15, "30", true},
        {"the deposit lowered", false, false, 5, "70", true},
        {"the deposit moved past the draw, within the month", false, false, 20, "100", true},
        {"the draw brought forward before the deposit", true, false, 3, "", true},
        {"the draw put off past the second deposit", true, false, 26, "", false},
    };
    TVoucherDriver deposit = Screen<TPOSCashDeposit>();
    TVoucherDriver draw = Screen<TPOSCashDraw>();
    const int32_t thisMonth = Today() / 100 * 100 + 1;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const int32_t month = IncIntDateMonths(thisMonth, -int(cases.size() - i)) / 100 * 100;
        const int depositId = deposit.Save(month + 5, 0, 0, "100");
        ASSERT_GT(depositId, 0) << deposit.TakeMessage();
        const int drawId = draw.Save(month + 12, 0, 0, Box(1, month / 100).ToString());
        ASSERT_GT(drawId, 0) << draw.TakeMessage();
        ASSERT_GT(deposit.Save(month + 25, 0, 0, "50"), 0) << deposit.TakeMessage();
        const std::string before = Stored();
        TVoucherDriver& d = c.draw ? draw : deposit;
        if (c.fresh) {
            d.StartNew();
        } else {
            Ui().Run([&] { d.Form().OpenOn(c.draw ? drawId : depositId); });
        }
        d.Type(d.Form().xTrans_date, std::to_string(month + c.day));
        if (*c.amount) d.Amount(c.amount);
        const int32_t saved = d.Post();
        const std::string message = d.TakeMessage();
        if (c.refused) {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(message, kNegativeCash);
            EXPECT_EQ(Stored(), before);
            if (d.Form().db1.State() != TDataSetState::dsBrowse) Ui().Click(d.Form().btnCancel);
        } else {
            EXPECT_GT(saved, 0);
            EXPECT_EQ(message, "");
        }
    }
    ExpectSound();
}

TEST_P(POSCashVoucherTest, PrintsShowTheTerminalsVoucher) {
    TVoucherDriver deposit = Screen<TPOSCashDeposit>();
    ASSERT_EQ(deposit.Save(Today(), 0, 0, "125.5", 0, "O'Hara's float"), 1) << deposit.TakeMessage();
    TVoucherDriver draw = Screen<TPOSCashDraw>();
    ASSERT_EQ(draw.Save(Today(), 0, 0, "20"), 1) << draw.TakeMessage();
    // Terminal 2's deposit of the same number never prints on terminal 1's.
    Db().Execute(
        "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Remarks, "
        "Deleted, Out_Of_Box, Posted) Values (2, 3, 1, ?, 0, 0, 999, 'other till', 0, 0, 0)",
        {Today()});
    const std::string first = PrintedText([&] { Ui().Click(deposit.Form().btnPrint); });
    for (const char* shown : {"POS Cash deposit", "125.50", "O'Hara's float", "Till 1"})
        EXPECT_NE(first.find(shown), std::string::npos) << shown << "\n" << first;
    EXPECT_EQ(first.find("other till"), std::string::npos) << first;
    const std::string second = PrintedText([&] { Ui().Click(draw.Form().btnPrint); });
    EXPECT_NE(second.find("POS Cash draw"), std::string::npos) << second;
    EXPECT_NE(second.find("20.00"), std::string::npos) << second;
}

TALLYRA_DB_ENGINES(POSCashVoucherTest);
