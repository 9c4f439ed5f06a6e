// The cash deposit and withdrawal screens through the widget layer, on the seeded box (a
// deposit of 10,000 on 2024-01-05): what saves, edits and deletes post to the cash ledger,
// the refusals with their texts and nothing written, the balance box, the guards of a
// deleted voucher, the move after a cancel, and the prints of both vouchers.
#include <gtest/gtest.h>

#include "common/Registries.h"
#include "payments/Cash_Deposit.h"
#include "payments/Cash_Draw.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Rep439_CashDeposit.h"
#include "payments/Rep440_CashDraw.h"
#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TVoucherDriver;

namespace {

constexpr const char* kNegativeCash = "Cash becomes negative amount. Can'T Continue this process.";
constexpr const char* kDeleted = "Editing or deleteing is not allowed because this transaction is already deleted.";

class CashBox : public tallyra::testing::VoucherTest {
protected:
    // The vouchers and the cash box's months as they stand, to show that nothing was written.
    std::string Stored() {
        std::string text;
        for (const char* sql : {"Select Trans_type, Trans_id, Trans_date, Debits, Credits, Deleted From Vouchers "
                                "Order By 1, 2",
                                "Select Year_id, Month_id, Trans_debits, Trans_credits, End_debits, End_credits From "
                                "Cash_ledger Order By 1, 2"}) {
            const db::RecordSet rs = Db().Query(sql);
            for (size_t r = 0; r < rs.RowCount(); ++r) {
                for (size_t c = 0; c < size_t(rs.FieldCount()); ++c) text += rs.Value(r, int(c)).AsString() + " ";
                text += "\n";
            }
        }
        return text;
    }
    static std::string BalanceOf(TVoucherForm& f) { return f.xBalance.Text(); }
};

}  // namespace

// A deposit and a withdrawal in March; the withdrawal moved to April; a remark-only edit
// of the deposit; each leaves the box's months where its values say.
TEST_P(CashBox, SavesAndEditsPostTheCashBoxMonthByMonth) {
    TVoucherDriver deposit = Screen<TCashDeposit>();
    const int32_t d = deposit.Save(20240310, 0, 0, "250");
    ASSERT_EQ(d, 2) << deposit.TakeMessage();  // after the seeded deposit 1
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "250/0");
    EXPECT_EQ(BalanceOf(deposit.Form()), "10,250");
    EXPECT_TRUE(Db().Scalar("Select Cust_id From Vouchers Where Trans_type = 3 And Trans_id = ?", {d}).IsNothing());

    TVoucherDriver draw = Screen<TCashDraw>();
    const int32_t w = draw.Save(20240315, 0, 0, "40");
    ASSERT_EQ(w, 1) << draw.TakeMessage();
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "250/40");
    EXPECT_EQ(BalanceOf(draw.Form()), "10,210");

    draw.Type(draw.Form().xTrans_date, "20240410");
    ASSERT_GT(draw.Post(), 0) << draw.TakeMessage();
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "250/0");
    EXPECT_EQ(Moves("Cash_ledger", 0, 202404), "0/40");

    deposit.Type(deposit.Form().xRemarks, "counted twice");
    ASSERT_GT(deposit.Post(), 0) << deposit.TakeMessage();
    EXPECT_EQ(Moves("Cash_ledger", 0, 202403), "250/0");
    EXPECT_EQ(Db().Scalar("Select Remarks From Vouchers Where Trans_type = 3 And Trans_id = ?", {d}).AsString(),
              "counted twice");
    tallyra::testing::ExpectVouchersSound(Db());
}

// Each refusal shows its text, leaves the voucher in edit and writes nothing.
TEST_P(CashBox, BadInputIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* name;
        int type;
        const char *date, *amount, *message;
    };
    const Case cases[] = {
        {"no date", 3, "", "100", "Incorrect date."},
        {"zero", 3, "20240310", "0", "Incorrect amount of money."},
        {"negative", 4, "20240310", "-5", "Incorrect amount of money."},
        {"letters", 3, "20240310", "abc", "Incorrect amount of money."},
        {"above the cash", 4, "20240310", "10000.01", kNegativeCash},
        {"no cash month yet", 4, "20231231", "5", kNegativeCash},
    };
    const std::string before = Stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVoucherDriver v = c.type == 3 ? Screen<TCashDeposit>() : Screen<TCashDraw>();
        v.StartNew();
        v.Type(v.Form().xTrans_date, c.date);
        v.Amount(c.amount);
        v.TakeMessage();  // a typed text that is no amount is told as it is typed
        EXPECT_EQ(v.Post(), 0);
        EXPECT_EQ(v.TakeMessage(), c.message);
        EXPECT_EQ(v.Form().db1.State(), TDataSetState::dsInsert);
        EXPECT_EQ(Stored(), before);
        Ui().Click(v.Form().btnCancel);
    }
}

// Without a cash month up to its date a deposit is taken and opens the month; the months
// after it open at its cash.
TEST_P(CashBox, ADepositBeforeTheFirstCashMonthCreatesIt) {
    TVoucherDriver deposit = Screen<TCashDeposit>();
    ASSERT_GT(deposit.Save(20231231, 0, 0, "5"), 0) << deposit.TakeMessage();
    EXPECT_EQ(Moves("Cash_ledger", 0, 202312), "5/0");
    EXPECT_EQ(Db().Scalar("Select Start_debits From Cash_ledger Where Year_id = 2024 And Month_id = 1").AsCurrency(),
              Currency::FromInt64(5));
    tallyra::testing::ExpectVouchersSound(Db());
}

// A deposit the box still needs stays; once the withdrawal is gone it goes.
TEST_P(CashBox, ADepositTheBoxNeedsCannotBeDeleted) {
    TVoucherDriver draw = Screen<TCashDraw>();
    const int32_t w = draw.Save(20240310, 0, 0, "9000");
    ASSERT_GT(w, 0) << draw.TakeMessage();
    TVoucherDriver deposit = Screen<TCashDeposit>();
    Ui().Run([&] { deposit.Form().OpenOn(1); });
    const std::string before = Stored();
    EXPECT_EQ(deposit.Delete(), kNegativeCash);
    EXPECT_EQ(Stored(), before);

    EXPECT_EQ(draw.Delete(), "");
    EXPECT_EQ(deposit.Delete(), "");
    EXPECT_EQ(Count("Vouchers", "Deleted = 1"), 2);
    EXPECT_EQ(Moves("Cash_ledger", 0, 202401), "0/0");
    tallyra::testing::ExpectVouchersSound(Db());
}

// The box shows the cash the vouchers dated up to the voucher's date hold, those saved
// later included, and never less than 0.
TEST_P(CashBox, BalanceIsTheCashUpToTheVouchersDate) {
    TVoucherDriver draw = Screen<TCashDraw>();
    const int32_t w = draw.Save(20240301, 0, 0, "3000");
    ASSERT_GT(w, 0) << draw.TakeMessage();
    TVoucherDriver deposit = Screen<TCashDeposit>();
    ASSERT_GT(deposit.Save(20240201, 0, 0, "500"), 0) << deposit.TakeMessage();
    ASSERT_GT(deposit.Save(20240401, 0, 0, "700"), 0) << deposit.TakeMessage();
    Ui().Click(draw.Form().btnRefresh);
    EXPECT_EQ(BalanceOf(draw.Form()), "7,500");  // 10,000 + 500 - 3,000; April's not yet
    Ui().Run([&] { deposit.Form().OpenOn(1); });
    EXPECT_EQ(BalanceOf(deposit.Form()), "10,000");
    tallyra::testing::ExpectVouchersSound(Db());

    // A box overdrawn by vouchers another installation wrote shows no negative cash.
    Db().Execute(
        "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_mode, Deleted, Posted) "
        "Values (4, 50, 20240302, 20000, 0, 0, 0, 0)");
    Ui().Run([&] { draw.Form().OpenOn(50); });
    EXPECT_EQ(BalanceOf(draw.Form()), "");  // 0 in "#,#.##"
}

// A deleted voucher takes no change, from the date picker or a typed value; with
// Show_Del_Document it stays listed under its band.
TEST_P(CashBox, ADeletedVoucherTakesNoChange) {
    Module().SetupData.Show_Del_Document = true;
    TVoucherDriver draw = Screen<TCashDraw>();
    const int32_t w = draw.Save(20240310, 0, 0, "40");
    ASSERT_GT(w, 0);
    EXPECT_EQ(draw.Delete(), "");
    ASSERT_EQ(draw.Form().CurrentNumber(), w);
    EXPECT_TRUE(draw.Form().Status.Visible());
    const std::string before = Stored();
    Ui().Click(draw.Form().btnDate);
    EXPECT_EQ(draw.TakeMessage(), kDeleted);
    draw.Amount("50");
    EXPECT_EQ(draw.TakeMessage(), kDeleted);
    Ui().Click(draw.Form().btnDel);
    EXPECT_EQ(draw.TakeMessage(), kDeleted);
    EXPECT_EQ(Stored(), before);
    tallyra::testing::ExpectVouchersSound(Db());
}

// A cancelled change, or a cancelled new voucher, leaves the screen on the last voucher.
TEST_P(CashBox, ACancelShowsTheLastVoucher) {
    TVoucherDriver deposit = Screen<TCashDeposit>();
    ASSERT_GT(deposit.Save(20240310, 0, 0, "5"), 0);
    ASSERT_GT(deposit.Save(20240311, 0, 0, "6"), 0);
    Ui().Click(deposit.Form().btnFirst);
    deposit.Amount("99");
    Ui().Click(deposit.Form().btnCancel);
    EXPECT_EQ(deposit.Form().CurrentNumber(), 3);
    EXPECT_EQ(Count("Vouchers", "Credits = 99"), 0);
    deposit.StartNew();
    Ui().Click(deposit.Form().btnCancel);
    EXPECT_EQ(deposit.Form().CurrentNumber(), 3);
    tallyra::testing::ExpectVouchersSound(Db());
}

// The Accounting menu's commands open both screens, in Arabic too.
TEST_P(CashBox, TheCommandsOpenBothScreens) {
    for (bool arabic : {false, true}) {
        tallyra::testing::TScreenSession session(Session(), arabic);
        session.LoginStaff();
        session.Ui().Run([] { CallRegisteredProc("CashDeposit"); });
        session.Ui().Run([] { CallRegisteredProc("CashDraw"); });
        auto* deposit = dynamic_cast<TCashDeposit*>(tallyra::testing::ShownForm(session.Module(), "CashDeposit"));
        auto* draw = dynamic_cast<TCashDraw*>(tallyra::testing::ShownForm(session.Module(), "CashDraw"));
        ASSERT_TRUE(deposit && draw);
        EXPECT_EQ(deposit->Caption(), arabic ? "  سند إيداع بالصندوق" : "  Cash deposit voucher");
        EXPECT_EQ(draw->lblBalance.Caption(), arabic ? "الرصيد" : "Balance");
        EXPECT_FALSE(draw->xParty_Code.Visible());
    }
}

TALLYRA_DB_ENGINES(CashBox);

namespace {

class CashBoxPrint : public tallyra::testing::PrintTest {};

}  // namespace

// The deposit and the withdrawal of one number are two vouchers; the right is the print's.
TEST_P(CashBoxPrint, DepositAndWithdrawalPrintTheirOwnVoucher) {
    using tallyra::testing::InsertVoucher;
    using tallyra::testing::Money;
    InsertVoucher(Db(), {.type = 3, .id = 12, .credits = Money("500.75"), .remarks = "إيداع الصباح"});
    InsertVoucher(Db(), {.type = 4, .id = 12, .debits = Money("200.25"), .remarks = "سحب المساء", .deleted = 1});
    struct Case {
        std::function<bool()> print;
        std::function<TDocumentPrint()> describe;
        const char *amount, *other, *title, *titleA;
        bool deleted;
    };
    const Case cases[] = {
        {[] { return PrintRep439(12); }, [] { return Rep439Print(12); }, "500.75", "200.25", "Cash Deposit",
         "إيداع بالصندوق", false},
        {[] { return PrintRep440(12); }, [] { return Rep440Print(12); }, "200.25", "500.75", "Cash Draw",
         "سحب من الصندوق", true},
    };
    for (const Case& c : cases) {
        for (bool arabic : {false, true}) {
            Language(arabic);
            const tallyra::testing::TPrintRun run = RunPrint(c.print);
            ASSERT_TRUE(run.printed) << run.message;
            for (const char* shown : {c.amount, arabic ? c.titleA : c.title, "ali"})
                EXPECT_NE(run.text.find(shown), std::string::npos) << shown << "\n" << run.text;
            EXPECT_EQ(run.text.find(c.other), std::string::npos) << run.text;
            EXPECT_EQ(run.text.find(arabic ? "مستند محذوف" : "Deleted Document") != std::string::npos, c.deleted);
            EXPECT_EQ(LayoutContractFaults(c.describe, arabic), "");
        }
    }
    Language(false);
    Session().LoginStaff({{"Rep440_CashDraw", false, false, false, false}});
    const tallyra::testing::TPrintRun refused = RunPrint([] { return PrintRep440(12); });
    EXPECT_FALSE(refused.printed);
    EXPECT_EQ(refused.message, "You do not have permission to do this task");
}

TALLYRA_DB_ENGINES(CashBoxPrint);
