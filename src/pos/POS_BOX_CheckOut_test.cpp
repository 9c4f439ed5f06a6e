// The cashier's end of day: the box's balance and the total with the card slips, cash
// draws (the refusals writing nothing), the full check-out that empties the box and hands
// the slips over, a second check-out, the slips turned over one by one, the keys and the
// cash book print.
#include "pos/POS_BOX_CheckOut.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/DateTexts.h"
#include "common/StoredVersions.h"
#include "common/Registries.h"
#include "lib/IntDates.h"
#include "pos/POS_Cash_Deposit.h"
#include "pos/POS_Cash_Draw.h"
#include "pos/PosReturnTestSupport.h"
#include "reports/Rep470_POS_CashBook.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;
using tallyra::testing::TVoucherDriver;

namespace {

class POSCheckOutTest : public tallyra::testing::PosReturnTest {
protected:
    void SetUp() override {
        PosReturnTest::SetUp();
        if (IsSkipped()) return;
        Receive("A1", 100);
    }
    // A voucher of the box posted as the deposit and draw screens post it.
    void BoxVoucher(int type, int number, int amount) {
        const bool in = type == 3;
        Db().Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Deleted, "
            "Out_Of_Box, Posted, Store_id) Values (1, ?, ?, ?, 0, ?, ?, 0, 0, 0, 1)",
            {type, number, TodayIntDate(), in ? 0 : amount, in ? amount : 0});
        ASSERT_TRUE(Cash().POSDoUpdateCashLedger(int16_t(TodayIntDate() / 10000), int16_t(Month() % 100),
                                                 Currency(in ? amount : 0), Currency(in ? 0 : amount), false,
                                                 BuildPOSCriteria(1), 1));
    }
    TPOSBOXCheckOUT& CheckOut() {
        Ui().Run([] { CallRegisteredProc("POS_BoxCheckOut"); });
        auto* f = dynamic_cast<TPOSBOXCheckOUT*>(ShownForm(Module(), "POSBOXCheckOUT"));
        if (!f) throw std::runtime_error("no end of day: " + TakeMessage());
        return *f;
    }
    int Draws(const std::string& where = "1 = 1") {
        return Count("POS_Vouchers", "Trans_type = 4 And POS_id = 1 And " + where);
    }
    // The terminal's ends of day in order, each "number:handed over(draw)" with what it
    // counted of each slip: "1:300(2) 0/3=300".
    std::string EndsOfDay() {
        const db::RecordSet rs = Db().Query(
            "Select h.CheckOut_id, h.Amount, h.Draw_id, l.Voucher_type, l.Voucher_id, l.Amount From POS_CheckOut h "
            "Left Join POS_CheckOut_Lines l On l.POS_id = h.POS_id And l.CheckOut_id = h.CheckOut_id Where h.POS_id "
            "= 1 Order By h.CheckOut_id, l.Voucher_type, l.Voucher_id");
        std::string text;
        int shown = 0;
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            if (rs.Value(r, 0).AsInt() != shown) {
                shown = rs.Value(r, 0).AsInt();
                text += (text.empty() ? "" : " ") + std::to_string(shown) + ":" +
                        rs.Value(r, 1).AsCurrency().ToString() + "(" + rs.Value(r, 2).AsString() + ")";
            }
            if (!rs.Value(r, 4).IsNothing())
                text += " " + rs.Value(r, 3).AsString() + "/" + rs.Value(r, 4).AsString() + "=" +
                        rs.Value(r, 5).AsCurrency().ToString();
        }
        return text;
    }
};

}  // namespace

// Cash sales of 500, a deposit of 100 and a draw of 50: 550 in the box; card slips of 300
// make the total 850. F11 draws 550 with the fixed remarks and hands the slips over; a
// second F11 finds nothing left to draw.
TEST_P(POSCheckOutTest, AFullCheckOutEmptiesTheBoxAndHandsTheSlipsOver) {
    Sell({{"A1", "10", "50"}});
    Sell({{"A1", "3", "100"}}, true);
    BoxVoucher(3, 1, 100);
    BoxVoucher(4, 1, 50);
    Module().SetupData.POSNo = 0;
    Ui().Run([] { CallRegisteredProc("POS_BoxCheckOut"); });
    EXPECT_NE(TakeMessage().find("not set up as a point of sale"), std::string::npos);
    if (ui::TUniForm* options = ShownForm(Module(), "GeneralOptions")) Ui().CloseForm(*options);
    EXPECT_EQ(ShownForm(Module(), "POSBOXCheckOUT"), nullptr);
    Module().SetupData.POSNo = 1;
    auto& f = CheckOut();
    EXPECT_EQ(f.xBalance.Text(), "550.00");
    EXPECT_EQ(f.xTotal.Text(), "850.00");
    EXPECT_EQ(f.CashList.RecordCount(), 3);
    EXPECT_EQ(f.CardList.RecordCount(), 1);

    Ui().Key(f.GCash, "F11");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Draws("Trans_id = 2 And Debits = 550 And Remarks = 'Total Cash Draw at the end of day'"), 1);
    EXPECT_EQ(f.Balance(), Currency());
    EXPECT_EQ(f.Total(), Currency());
    EXPECT_EQ(Count("POS_Vouchers", "Pay_mode = 2 And Out_Of_Box = 1"), 1);
    EXPECT_EQ(Box(1, Month()), Currency());
    // The end of day: its draw, and the slip it handed over.
    const int slip = Db().Scalar("Select Trans_id From POS_Vouchers Where Pay_mode = 2").AsInt();
    EXPECT_EQ(EndsOfDay(), "1:300(2) 0/" + std::to_string(slip) + "=300");
    ExpectSound();

    // Nothing left to draw or hand over: no end of day is recorded.
    Ui().Click(f.btnFullCheckOut);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Draws(), 2);
    EXPECT_EQ(f.xBalance.Text(), "0.00");
    EXPECT_EQ(EndsOfDay(), "1:300(2) 0/" + std::to_string(slip) + "=300");
    ExpectSound();
}

// Each button and key of the end of day that writes asks for the screen's right as it
// stands when it acts: taken by an administrator while the screen is open, it stops the
// draw, the full check-out and the hand-overs, and nothing is drawn or handed over; the
// screen no longer opens either.
TEST_P(POSCheckOutTest, TheRightTakenWhileTheScreenIsOpenStopsEveryWrite) {
    Sell({{"A1", "10", "50"}});
    Sell({{"A1", "3", "100"}}, true);
    auto& f = CheckOut();
    Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'POS_BOX_CheckOut', 0)");
    RaiseStoredVersion(Db(), TStoredVersion::Accounts);
    Ui().SetText(f.xDrawAmount, "100");
    Ui().Change(f.xDrawAmount);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"the draw button", [&] { Ui().Click(f.btnCashDraw); }},
        {"F9", [&] { Ui().Key(f.GCash, "F9"); }},
        {"the full check-out button", [&] { Ui().Click(f.btnFullCheckOut); }},
        {"F11", [&] { Ui().Key(f.GCash, "F11"); }},
        {"the hand-over button", [&] { Ui().Click(f.btnCheckOutAll); }},
        {"F12", [&] { Ui().Key(f.GCard, "F12"); }},
        {"Space on a slip", [&] { Ui().Key(f.GCard, " "); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        write();
        EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
        EXPECT_EQ(Draws(), 0);
        EXPECT_EQ(Count("POS_Vouchers", "Out_Of_Box = 1"), 0);
        EXPECT_EQ(EndsOfDay(), "");
    }
    Ui().CloseForm(f);
    Ui().Run([] { CallRegisteredProc("POS_BoxCheckOut"); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(ShownForm(Module(), "POSBOXCheckOUT"), nullptr);
    ExpectSound();
}

// The total counts the slips not yet handed over: Space turns one over, F12 hands all.
TEST_P(POSCheckOutTest, TheTotalCountsTheSlipsStillInTheBox) {
    Sell({{"A1", "2", "50"}});
    Sell({{"A1", "1", "300"}}, true);
    auto& f = CheckOut();
    EXPECT_EQ(f.Total(), Currency(400));
    const std::string slip =
        "0/" + std::to_string(Db().Scalar("Select Trans_id From POS_Vouchers Where Pay_mode = 2").AsInt());
    // Handed over alone, taken back, then handed over with all: each counted as it went.
    Ui().Key(f.GCard, " ");
    EXPECT_EQ(f.Total(), Currency(100));
    Ui().Key(f.GCard, " ");
    EXPECT_EQ(f.Total(), Currency(400));
    Ui().Key(f.GCard, "F12");
    EXPECT_EQ(f.Total(), f.Balance());
    EXPECT_EQ(f.Balance(), Currency(100));
    EXPECT_EQ(EndsOfDay(), "1:300(0) " + slip + "=300 2:-300(0) " + slip + "=-300 3:300(0) " + slip + "=300");
    ExpectSound();
    // A second F12 finds everything counted.
    Ui().Key(f.GCard, "F12");
    EXPECT_EQ(Count("POS_CheckOut", "1 = 1"), 3);
    ExpectSound();
}

// Card money taken on a sale after its slip was handed over is counted at the next end of
// day, and only that money: what was handed over stays handed over.
TEST_P(POSCheckOutTest, CardMoneyTakenAfterTheHandOverCountsAtTheNextEndOfDay) {
    auto& till = Till();
    TypeCell(Ui(), till, "Item_id", "A1");
    TypeCell(Ui(), till, "Price", "100");
    Ui().Key(till.G, "F12");
    ASSERT_EQ(TakeMessage(), "");
    const int sale = till.CurrentNumber();
    Type(Ui(), till.xAmount_Credit, "50");
    Ui().Click(till.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    auto& f = CheckOut();
    EXPECT_EQ(f.Total(), f.Balance() + Currency(50));
    Ui().Key(f.GCard, "F12");
    EXPECT_EQ(f.Total(), f.Balance());

    Ui().Run([&] { till.OpenOn(sale); });
    Type(Ui(), till.xAmount_Credit, "80");
    Ui().Click(till.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(
        Db().Scalar("Select Amount_Credit From Trans_pos_a Where Trans_type = 7 And Trans_id = ?", {sale}).AsCurrency(),
        Currency(80));
    Ui().Click(f.btnPrepare);
    EXPECT_EQ(f.Total(), f.Balance() + Currency(30));
    ExpectSound();
    Ui().Key(f.GCard, "F12");
    EXPECT_EQ(f.Total(), f.Balance());
    // The first end of day counted the 50, the next one the 30 taken since.
    const db::RecordSet counted = Db().Query(
        "Select CheckOut_id, Sum(Amount) From POS_CheckOut_Lines Where POS_id = 1 Group By CheckOut_id Order By 1");
    ASSERT_EQ(counted.RowCount(), 2u);
    EXPECT_EQ(counted.Value(0, 1).AsCurrency(), Currency(50));
    EXPECT_EQ(counted.Value(1, 1).AsCurrency(), Currency(30));
    ExpectSound();
}

// A draw of what is there succeeds; more than the box, an empty amount or a fraction is
// refused and writes nothing. Arabic sessions get the Arabic twin of the fixed remarks.
TEST_P(POSCheckOutTest, DrawsAboveTheBoxOrWithoutAWholeAmountAreRefused) {
    Sell({{"A1", "4", "25"}});
    auto& f = CheckOut();
    struct TCase {
        const char* amount;
        const char* message;
    };
    for (const TCase& c : {TCase{"101", "Cash becomes negative amount. Can'T Continue this process."},
                           TCase{"", "Incorrect amount of money."}, TCase{"0", "Incorrect amount of money."}}) {
        SCOPED_TRACE(c.amount);
        Ui().SetText(f.xDrawAmount, c.amount);
        Ui().Key(f.GCash, "F9");
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Draws(), 0);
        EXPECT_EQ(Box(1, Month()), Currency(100));
    }
    // A fraction or letters never reach the amount: the box takes digits only.
    for (const char* typed : {"12.5", "abc"}) {
        Ui().SetText(f.xDrawAmount, typed);
        Ui().Key(f.GCash, "F9");
        EXPECT_EQ(Ui().Dialogs().empty() ? "" : Ui().Dialogs().front().Text,
                  "The text holds characters this box does not take.");
        TakeMessage();
        EXPECT_EQ(Draws(), 0);
    }
    Ui().SetText(f.xDrawAmount, "40");
    Ui().SetText(f.xRemarks, "to the bank's 'night' safe");
    Ui().Click(f.btnCashDraw);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Draws("Debits = 40 And Remarks = 'to the bank''s ''night'' safe'"), 1);
    EXPECT_EQ(f.xBalance.Text(), "60.00");
    EXPECT_EQ(f.xDrawAmount.Text(), "");
    ExpectSound();

    Ui().CloseForm(f);
    Ui().Run([&] { Module().SetRTL(true); });
    auto& g = CheckOut();
    Ui().Key(g.GCash, "F11");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Draws("Debits = 60 And Remarks = 'إجمالي المسحوب النقدي في نهاية اليوم'"), 1);
    ExpectSound();
}

TEST_P(POSCheckOutTest, F10PrintsTheTerminalsCashBookOfThePeriod) {
    Sell({{"A1", "2", "35"}});
    auto& f = CheckOut();
    const std::string pdf = PrintedText([&] { Ui().Key(f.GCash, "F10"); });
    EXPECT_NE(pdf.find("70.00"), std::string::npos) << pdf;
    // A period picked backwards would list, hand over and print nothing as if there were
    // nothing: refused, nothing drawn, marked or printed.
    Ui().Run([&] { f.SetFrom(IncIntDateDays(TodayIntDate(), 1)); });
    for (const char* key : {"F7", "F10", "F11", "F12"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(PrintedText([&] { Ui().Key(f.GCash, key); }), "");
        EXPECT_EQ(TakeMessage(), "The range starts after it ends.");
    }
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(f.CashList.RecordCount(), 1);
    ExpectSound();
}

// A cashier who works in store 1 alone reads his stores' till money on the cash book, as
// the shift report and the till sales report show him: a colleague's sales and deposit at
// the next till, in store 2, are not his. What his till took in, his deposit, his draw and
// his end of day's draw are his store's, so the box he emptied prints empty.
TEST_P(POSCheckOutTest, TheCashBookKeepsToTheCashiersStores) {
    Receive("A1", 100, 2);
    const auto voucher = [&](auto* screen, const char* amount) {
        TVoucherDriver driver(Ui(), *screen);
        ASSERT_EQ(driver.Save(TodayIntDate(), 0, 0, amount), 1) << driver.TakeMessage();
        Ui().CloseForm(driver.Form());
    };
    // sara, in store 2, sells 500 at till 2 and puts 100 into its box.
    Session().LoginStaff({}, 3, "sara", 2);
    Module().SetupData.POSNo = 2;
    Sell({{"A1", "10", "50"}});
    voucher(&Open<TPOSCashDeposit>(), "100");
    // She logs off: her till closes with its new sale.
    Ui().CloseForm(Till());
    // ali, in store 1, sells 70 at till 1, puts 30 in and draws 20.
    Session().LoginStaff();
    Module().SetupData.POSNo = 1;
    Sell({{"A1", "2", "35"}});
    voucher(&Open<TPOSCashDeposit>(), "30");
    voucher(&Open<TPOSCashDraw>(), "20");

    // The cash book over every till, then till 2 typed: ali's store's vouchers and box.
    const auto cashBook = [&](const char* tills) {
        auto& f = Open<TRep470>();
        f.KeepRows = true;
        Ui().SetChecked(f.Cashier.C, *tills != 0);
        Ui().SetText(f.Cashier.F, tills);
        Ui().Click(f.btnOk);
        EXPECT_EQ(TakeMessage(), "");
        std::string read;
        const db::RecordSet& rows = f.LastData().Rows("dbx");
        for (size_t r = 0; r < rows.RowCount(); ++r)
            read += rows.Value(r, rows.FieldIndex("Store_id")).AsString() + "/" +
                    rows.Value(r, rows.FieldIndex("Trans_type")).AsString() + " ";
        for (const auto& [name, value] : f.LastVariables())
            if (name == "TotalAmount") read += "box " + value.AsMoney().ToFixed(2);
        for (ui::TUniForm* shown : Module().ShownForms())
            if (shown->Name() == "FormUrlView") Ui().CloseForm(*shown);
        Ui().CloseForm(f);
        return read;
    };
    EXPECT_EQ(cashBook(""), "1/0 1/3 1/4 box 80.00");
    EXPECT_EQ(cashBook("2"), "box 0.00");

    // His end of day draws the 80 his box holds; the book then shows it empty.
    auto& f = CheckOut();
    EXPECT_EQ(f.xBalance.Text(), "80.00");
    Ui().Key(f.GCash, "F11");
    ASSERT_EQ(TakeMessage(), "");
    Ui().CloseForm(f);
    EXPECT_EQ(cashBook("1"), "1/0 1/3 1/4 1/4 box 0.00");
    EXPECT_EQ(Count("POS_Vouchers", "Store_id Is Null"), 0);
    ExpectSound();
}

TALLYRA_DB_ENGINES(POSCheckOutTest);
