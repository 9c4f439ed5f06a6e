// The day book through the widget layer: one day's vouchers in their order with the
// day's totals, deleted ones grey and out of the totals; the steps from day to day in
// both calendars; the deposit and withdrawal dialogs it opens; its delete, which asks the
// Delete right of the voucher's own screen and leaves the box whole.
#include "payments/Daily_Trans.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "common/StoredVersions.h"
#include "lib/IntDates.h"
#include "payments/Cash_Deposit.h"
#include "payments/Cash_Draw.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Voucher_Deposit.h"
#include "payments/Voucher_Draw.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TVoucherDriver;

namespace {

class DayBook : public tallyra::testing::VoucherTest {
protected:
    TDailyTrans& Book(int32_t day) {
        TDailyTrans& book = Open<TDailyTrans>();
        Ui().Run([&] { book.ShowDay(day); });
        return book;
    }
    void Insert(int type, int id, int32_t date, int debits, int credits, int deleted = 0, Variant cust = Variant()) {
        Db().Execute(
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Pay_mode, Deleted, "
            "Posted) Values (?, ?, ?, ?, ?, ?, 0, ?, 0)",
            {type, id, date, cust, debits, credits, deleted});
    }
    void On(TDailyTrans& book, int type, int id) {
        Ui().Run([&] { ASSERT_TRUE(book.db.Locate("Trans_type;Trans_id", {type, id})); });
    }
    // The dialog the day book showed last.
    template <class F>
    F& Dialog(const char* name) {
        auto* form = dynamic_cast<F*>(tallyra::testing::ShownForm(Module(), name));
        if (!form) throw std::runtime_error(std::string("no dialog ") + name);
        return *form;
    }
    bool IsDeleted(int type, int id) {
        return Count("Vouchers", "Trans_type = ? And Trans_id = ? And Deleted = 1", {type, id}) == 1;
    }
};

}  // namespace

TEST_P(DayBook, ADayListsItsVouchersAndTotalsTheLiveOnes) {
    Db().Execute("Delete From LVType Where Item_id = 8");
    Insert(0, 5, 20240310, 0, 100, 0, 3);
    Insert(3, 7, 20240310, 0, 50);
    Insert(4, 8, 20240310, 30, 0, 1);
    Insert(4, 9, 20240310, 20, 0);
    Insert(8, 2, 20240310, 5, 0);
    Insert(3, 11, 20240311, 0, 70);
    TDailyTrans& book = Book(20240310);

    const std::vector<std::pair<int, int>> order{{0, 5}, {3, 7}, {4, 9}, {4, 8}, {8, 2}};
    ASSERT_EQ(book.db.RecordCount(), int(order.size()));
    const int type = book.db.FieldByName("Trans_type").Index(), id = book.db.FieldByName("Trans_id").Index();
    for (int r = 0; r < int(order.size()); ++r) {
        EXPECT_EQ(book.db.RowValue(r, type).AsInt(), order[r].first) << r;
        EXPECT_EQ(book.db.RowValue(r, id).AsInt(), order[r].second) << r;
        EXPECT_EQ(book.G.RowStyle(r), r == 3 ? rsGrey : rsNormal) << r;
    }
    EXPECT_EQ(book.lblDebits.Caption(), "25");
    EXPECT_EQ(book.lblCredits.Caption(), "150");
    EXPECT_EQ(book.lblCount.Caption(), " Record count = 5");
    EXPECT_EQ(book.db.FieldByName("Cust_name").AsString(), "سامي");
    EXPECT_EQ(book.db.FieldByName("TransTypeE").AsString(), "Customer Collecting slip");

    On(book, 8, 2);
    EXPECT_EQ(book.db.FieldByName("TransTypeE").AsString(), "");  // a type LVType does not name
    EXPECT_TRUE(book.btnDel.Enabled());
    On(book, 4, 8);
    EXPECT_FALSE(book.btnDel.Enabled());
    Ui().Click(book.btnDel);
    EXPECT_TRUE(Ui().Dialogs().empty());
}

// Prior and Next step 24 hours; with UseHijri the day shown is the Hijri day.
TEST_P(DayBook, PriorAndNextStepADayInTheCalendarOfTheSettings) {
    const int32_t hijriMonthEnd = EncodeIntDate(1445, 8, DaysInIntDateMonth(14450801));
    struct Case {
        bool hijri;
        int32_t from, next, back;
    };
    const Case cases[] = {
        {false, 20240228, 20240229, 20240228},
        {false, 20241231, 20250101, 20241231},
        {true, hijriMonthEnd, 14450901, hijriMonthEnd},
        {true, 20240310, SwapCalendarIntDate(20240311), SwapCalendarIntDate(20240310)},
    };
    TDailyTrans& book = Open<TDailyTrans>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Module().SetupData.UseHijri = c.hijri;
        Ui().Run([&] { book.ShowDay(c.from); });
        Ui().Click(book.btnNext);
        EXPECT_EQ(book.Day(), c.next);
        Ui().Click(book.btnPrior);
        EXPECT_EQ(book.Day(), c.back);
    }
}

// Deposits and withdrawals entered and changed in the dialogs: the withdrawal refuses more
// than the cash at its date (its stored amount still counted), and the day book shows the
// day again when a dialog closes.
TEST_P(DayBook, TheDialogsEnterAndChangeCashVouchers) {
    TDailyTrans& book = Book(20240301);
    auto enter = [&](bool deposit, const char* amount) {
        Ui().Click(deposit ? book.mDeposit : book.mDraw);
        TVoucherForm& dialog = deposit ? static_cast<TVoucherForm&>(Dialog<TVoucherDeposit>("VoucherDeposit"))
                                       : Dialog<TVoucherDraw>("VoucherDraw");
        TVoucherDriver v(Ui(), dialog);
        v.Fill(20240301, 0, 0, amount);
        const int32_t number = v.Post();
        EXPECT_GT(number, 0) << v.TakeMessage();
        Ui().Click(dialog.btnClose);
        return number;
    };
    ASSERT_EQ(enter(false, "9850"), 1);
    const int32_t fifty = enter(false, "50");  // 100 left
    ASSERT_EQ(fifty, 2);
    EXPECT_EQ(book.db.RecordCount(), 2);
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "0/9900");

    On(book, 4, fifty);
    Ui().Click(book.btnEdit);
    TVoucherDraw& draw = Dialog<TVoucherDraw>("VoucherDraw");
    EXPECT_EQ(draw.xBalance.Text(), "100");
    TVoucherDriver v(Ui(), draw);
    v.Amount("120");
    EXPECT_EQ(v.Post(), 0);
    EXPECT_EQ(v.TakeMessage(), "Not enough cash to draw.");
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "0/9900");
    v.Amount("100");
    EXPECT_EQ(v.Post(), fifty) << v.TakeMessage();
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "0/9950");
    Ui().Click(draw.btnClose);
    EXPECT_EQ(book.lblDebits.Caption(), "9,950");

    EXPECT_EQ(enter(true, "25"), 2);
    EXPECT_EQ(book.db.RecordCount(), 3);
    EXPECT_EQ(book.lblCredits.Caption(), "25");
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "25/9950");
    tallyra::testing::ExpectVouchersSound(Db());
}

// 10,000 deposited in January and 9,000 drawn in February: neither a lowered deposit nor a
// draw dated before February may leave February's box below zero.
TEST_P(DayBook, TheDialogsKeepEveryLaterMonthOfTheBoxCovered) {
    TVoucherDriver screen = Screen<TCashDraw>();
    ASSERT_GT(screen.Save(20240210, 0, 0, "9000"), 0) << screen.TakeMessage();
    Ui().CloseForm(screen.Form());

    TDailyTrans& book = Book(20240105);
    On(book, 3, 1);
    Ui().Click(book.btnEdit);
    TVoucherDeposit& deposit = Dialog<TVoucherDeposit>("VoucherDeposit");
    TVoucherDriver lowered(Ui(), deposit);
    lowered.Amount("100");
    EXPECT_EQ(lowered.Post(), 0);
    EXPECT_EQ(lowered.TakeMessage(), "Cash becomes negative amount. Can'T Continue this process.");
    Ui().Click(deposit.btnClose);

    Ui().Run([&] { book.ShowDay(20240106); });
    Ui().Click(book.mDraw);
    TVoucherDraw& draw = Dialog<TVoucherDraw>("VoucherDraw");
    TVoucherDriver early(Ui(), draw);
    early.Fill(20240106, 0, 0, "5000");
    EXPECT_EQ(early.Post(), 0);
    EXPECT_EQ(early.TakeMessage(), "Not enough cash to draw.");
    Ui().Click(draw.btnClose);

    EXPECT_EQ(Moves("Cash_ledger", 0, 202401), "10000/0");
    EXPECT_EQ(Moves("Cash_ledger", 0, 202402), "0/9000");
    EXPECT_EQ(Count("Vouchers", "Trans_type = 4"), 1);
    tallyra::testing::ExpectVouchersSound(Db());
}

// 10,000 deposited on 5 January, drawn on the 20th and deposited again on the 25th: a draw
// of 10,000 dated the 10th, from the draw screen or the day book's dialog, would leave the
// box below nothing from the 20th to the 24th though every month closes covered: refused,
// nothing written. Dated the 26th it is covered.
TEST_P(DayBook, ABackDatedDrawKeepsEveryLaterDayOfTheBoxCovered) {
    TVoucherDriver screen = Screen<TCashDraw>();
    ASSERT_GT(screen.Save(20240120, 0, 0, "10000"), 0) << screen.TakeMessage();
    TVoucherDriver deposit = Screen<TCashDeposit>();
    ASSERT_GT(deposit.Save(20240125, 0, 0, "10000"), 0) << deposit.TakeMessage();
    Ui().CloseForm(deposit.Form());

    EXPECT_EQ(screen.Save(20240110, 0, 0, "10000"), 0);
    EXPECT_NE(screen.TakeMessage(), "");
    Ui().Click(screen.Form().btnCancel);

    TDailyTrans& book = Book(20240110);
    Ui().Click(book.mDraw);
    TVoucherDraw& draw = Dialog<TVoucherDraw>("VoucherDraw");
    TVoucherDriver early(Ui(), draw);
    early.Fill(20240110, 0, 0, "10000");
    EXPECT_EQ(early.Post(), 0);
    EXPECT_NE(early.TakeMessage(), "");
    Ui().Click(draw.btnClose);

    EXPECT_EQ(Count("Vouchers", "Trans_type = 4"), 1);
    EXPECT_EQ(Moves("Cash_ledger", 0, 202401), "20000/10000");
    tallyra::testing::ExpectVouchersSound(Db());
    EXPECT_GT(screen.Save(20240126, 0, 0, "10000"), 0) << screen.TakeMessage();
    tallyra::testing::ExpectVouchersSound(Db());
}

// A deleted voucher opened from the day book takes no change, from a typed value or the
// date button.
TEST_P(DayBook, ADeletedVoucherRefusesChangesInItsDialog) {
    TDailyTrans& book = Book(20240105);
    On(book, 3, 1);
    Ui().Click(book.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "Attempt to delete this transaction: Deposit 1");
    Ui().Answer(mrYes);
    ASSERT_TRUE(IsDeleted(3, 1));
    On(book, 3, 1);
    Ui().Click(book.btnEdit);
    TVoucherDeposit& deposit = Dialog<TVoucherDeposit>("VoucherDeposit");
    ASSERT_EQ(deposit.CurrentNumber(), 1);
    TVoucherDriver v(Ui(), deposit);
    v.Amount("10");
    EXPECT_EQ(v.TakeMessage(), "This record has been deleted.");
    Ui().Click(deposit.btnDate);
    EXPECT_EQ(v.TakeMessage(), "This record has been deleted.");
    EXPECT_EQ(Count("Vouchers", "Credits = 10"), 0);
    EXPECT_EQ(Moves("Cash_ledger", 0, 202401), "0/0");
    tallyra::testing::ExpectVouchersSound(Db());
}

// Each type asks the Delete right of the screen that writes it; without it nothing is
// asked and nothing changes.
TEST_P(DayBook, DeleteAsksTheRightOfTheVouchersOwnScreen) {
    for (int type = 0; type <= 8; ++type) Insert(type, 40, 20240310, 1, 0);
    for (int type = 0; type <= 8; ++type) {
        const std::string key = VoucherDeleteKey(type);
        SCOPED_TRACE(key);
        Session().LoginStaff({{key, true, true, true, false}});
        TDailyTrans& book = Book(20240310);
        On(book, type, 40);
        Ui().Click(book.btnDel);
        EXPECT_TRUE(Ui().Dialogs().empty());
        EXPECT_FALSE(IsDeleted(type, 40));
    }
    EXPECT_EQ(VoucherDeleteKey(9), "");
}

// The question may stand open a while: the answer deletes only while the Delete right of
// the voucher's screen still stands as stored (Open 1, Add 2, Edit 4, Delete 8).
TEST_P(DayBook, DeleteAnsweredAfterTheRightWasTakenDeletesNothing) {
    TDailyTrans& book = Book(20240105);
    On(book, 3, 1);
    Ui().Click(book.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Db().Execute("Delete From secUsersList Where User_id = 2");
    Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, ?, 7)",
                 {VoucherDeleteKey(3)});
    RaiseStoredVersion(Db(), TStoredVersion::Accounts);
    const std::string before = Moves("Cash_ledger", 0, 202401);
    Ui().Answer(mrYes);
    EXPECT_EQ(TVoucherDriver::TakeLastMessageOf(Ui()), "Sorry, you are not permitted to delete.");
    EXPECT_FALSE(IsDeleted(3, 1));
    EXPECT_EQ(Moves("Cash_ledger", 0, 202401), before);
    tallyra::testing::ExpectVouchersSound(Db());
}

// The delete posts through the ledger engine, which refuses to leave the box negative; a
// voucher posted to the accounts stays.
TEST_P(DayBook, DeleteKeepsTheBoxWhole) {
    TVoucherDriver draw = Screen<TCashDraw>();
    ASSERT_GT(draw.Save(20240105, 0, 0, "9000"), 0);
    TDailyTrans& book = Book(20240105);
    auto deleteOf = [&](int type, int id) {
        On(book, type, id);
        Ui().Click(book.btnDel);
        if (Ui().Dialogs().size() != 1) return std::string("not asked");
        Ui().Answer(mrYes);
        return TVoucherDriver::TakeLastMessageOf(Ui());
    };
    EXPECT_NE(deleteOf(3, 1), "");
    EXPECT_FALSE(IsDeleted(3, 1));
    EXPECT_EQ(Moves("Cash_ledger", 0, 202401), "10000/9000");
    Db().Execute("Update Vouchers Set Posted = 1 Where Trans_type = 4 And Trans_id = 1");
    EXPECT_EQ(deleteOf(4, 1), "Editing or deleteing is not allowed because this transaction is posted to Accounts.");
    EXPECT_FALSE(IsDeleted(4, 1));
    Db().Execute("Update Vouchers Set Posted = 0 Where Trans_type = 4 And Trans_id = 1");
    EXPECT_EQ(deleteOf(4, 1), "");
    EXPECT_TRUE(IsDeleted(4, 1));
    EXPECT_EQ(deleteOf(3, 1), "");
    EXPECT_EQ(Moves("Cash_ledger", 0, 202401), "0/0");
    EXPECT_EQ(book.lblCredits.Caption(), "");
    tallyra::testing::ExpectVouchersSound(Db());
}

// The Accounting menu's leaf runs the command; without the Open right nothing opens.
TEST_P(DayBook, TheCommandOpensTheDayBookWithItsRight) {
    Ui().Run([] { CallRegisteredProc("DailyTrans"); });
    ASSERT_NE(tallyra::testing::ShownForm(Module(), "DailyTrans"), nullptr);
    EXPECT_EQ(dynamic_cast<TDailyTrans*>(tallyra::testing::ShownForm(Module(), "DailyTrans"))->Day(), TodayIntDate());
    Ui().Click(dynamic_cast<TDailyTrans*>(tallyra::testing::ShownForm(Module(), "DailyTrans"))->btnClose);
    Session().LoginStaff({{"Daily_Trans", false, true, true, true}});
    Ui().Run([] { CallRegisteredProc("DailyTrans"); });
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "DailyTrans"), nullptr);
    EXPECT_TRUE(Ui().Dialogs().empty());
}

TALLYRA_DB_ENGINES(DayBook);
