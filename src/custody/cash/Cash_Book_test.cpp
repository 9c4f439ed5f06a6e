// The custody cash book: one day's vouchers of the box's kinds (deleted ones grey and in
// no balance) with the balances per pay method, a user's own vouchers and balances, the
// days before and after, the voucher buttons and their rights, a saved voucher shown at
// once, and the prints by kind.
#include "custody/cash/Cash_Book.h"

#include <gtest/gtest.h>

#include "common/Registries.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Vouchers_Preview.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "testing/PdfText.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CashBookTest : public CustodyDeskTest {
protected:
    // Goes through the registered command, so the registration and the check of the Open right are
    // tested as well. It throws because GoogleTest's ASSERT macros cannot be used in a function
    // that returns a value.
    TCashBook& OpenBook() {
        Ui().Run([] { CallRegisteredProc("CashBook"); });
        TCashBook* book = Find<TCashBook>();
        if (!book) throw std::runtime_error("no cash book shown");
        return *book;
    }
    template <class F>
    F* Find() {
        // The first match wins and null means that no such form is shown. The pointer must not be
        // used after the form is closed.
        for (ui::TUniForm* f : Module().ShownForms())
            if (auto* form = dynamic_cast<F*>(f)) return form;
        return nullptr;
    }
    void Day(TCashBook& book, int32_t day) {
        Ui().Run([&] { book.SetDay(day); });
    }
    // The grid's rows as shown: number, kind and the two amounts.
    std::vector<std::string> Rows(TCashBook& book) {
        // Indexes follow the order of the columns made in Arrange: 1 is the type, 2 the number, 6
        // the credits and 7 the debits. A zero amount is blank, so a deposit of 500 reads "2
        // Custody Deposit 500/".
        std::vector<std::string> rows;
        for (const auto& r : Ui().Rows(book.G, 0, 50)) rows.push_back(r[2] + " " + r[1] + " " + r[6] + "/" + r[7]);
        return rows;
    }
    // A pay method's line of the balance panel: previous | credits | debits | current.
    static std::string Line(ui::TUniLabel& a, ui::TUniLabel& b, ui::TUniLabel& c, ui::TUniLabel& d) {
        // Blank cells stay visible as nothing between two bars: "1,000||311|689" has no credits.
        return a.Caption() + "|" + b.Caption() + "|" + c.Caption() + "|" + d.Caption();
    }
    // Hidden items are passed over, so an entry that exists but is not offered to the user counts
    // as absent.
    ui::TUniMenuItem* MenuItem(TCashBook& book, const std::string& caption) {
        for (ui::TUniControl* c : book.UserMenu.Controls())
            if (auto* item = dynamic_cast<ui::TUniMenuItem*>(c); item && item->Visible() && item->Caption() == caption)
                return item;
        return nullptr;
    }
};

}  // namespace

// The seeds mix the day before with the day itself, the three pay methods, kinds the box does not
// list and one deleted voucher, so that each must land in its own cell or in none.
TEST_P(CashBookTest, ADayListsTheBoxsVouchersWithTheBalancesPerPayMethod) {
    Seed({.kind = 3, .date = 20240309, .credits = 1000});  // before the day
    Seed({.kind = 2, .date = 20240201, .cust = 7, .debits = 400});  // what custodian 7 gives back, not the box's
    // A cheque of the day before: it is the 300 expected as the previous balance of the checks
    // row.
    Seed({.kind = 0, .date = 20240309, .cust = 7, .credits = 300, .pay = 1});
    // The fraction is there to show the rounding: the row reads 251, while the balances reckon
    // with 250.75.
    Seed({.kind = 1, .date = 20240310, .cust = 7, .debits = Cur("250.75")});
    Seed({.kind = 0, .date = 20240310, .cust = 7, .credits = 40, .pay = 2});
    Seed({.kind = 2, .date = 20240310, .cust = 7, .debits = 5});  // not the box's
    Seed({.kind = 9, .date = 20240310, .debits = 100, .pay = 1});
    Seed({.kind = 4, .date = 20240310, .debits = 60, .expense = 3});
    const int deleted = Seed({.kind = 3, .date = 20240310, .credits = 500});
    // Marks the row directly in the table, so the voucher remains listed but the ledger knows
    // nothing of it yet.
    Db().Execute("Update cVouchers Set Deleted = 1 Where Voucher_type = 3 And Voucher_id = ?", {deleted});
    // Takes the deleted deposit's 500 out of the cash ledger by hand; the cash credits expected
    // below are therefore blank.
    Ui().Run([&] { ASSERT_TRUE(Module().UpdateCashLedger(2, 20240310, -500, 0)); });

    TCashBook& book = OpenBook();
    Day(book, 20240310);
    // Highest number first, and within a number the highest kind first. Deposit and collecting
    // slip carry number 2 because each kind already had a voucher on the day before.
    EXPECT_EQ(Rows(book), (std::vector<std::string>{"2 Custody Deposit 500/", "2 Custody Collecting slip 40/",
                                                    "1 Custody Cheque Draw /100", "1 Custody Draw /60",
                                                    "1 Custody Outlay slip /251"}));
    // Row 3 is the draw seeded with expense type 3, and column 8 is the expense name.
    EXPECT_EQ(Ui().Rows(book.G, 3, 1)[0][8], "Transport");
    EXPECT_EQ(book.G.RowStyle(0), ui::rsGrey);
    EXPECT_EQ(book.G.RowStyle(1), ui::rsNormal);
    // 1000 before the day less 250.75 and 60 leaves 689.25. Neither the kind 2 voucher of 5 nor
    // the deleted 500 is in it.
    EXPECT_EQ(Line(book.CashPrevBalance, book.CashSumCredits, book.CashSumDebits, book.CurrCash), "1,000||311|689");
    EXPECT_EQ(Line(book.ChecksPrevBalance, book.ChecksSumCredits, book.ChecksSumDebits, book.CurrChecks),
              "300||100|200");
    EXPECT_EQ(Line(book.CardsPrevBalance, book.CreditsSumCredits, book.CreditsSumDebits, book.CurrCredits), "|40||40");
    // 1000 + 300 before the day, 40 credits, and 250.75 + 60 + 100 = 410.75 debits leave 929.25.
    EXPECT_EQ(Line(book.PrevBalance, book.SumCredits, book.SumDebits, book.CurrTotal), "1,300|40|411|929");
    EXPECT_TRUE(book.btnPrint.Enabled());
    EXPECT_NE(book.DateName.Caption().find("10 March, 2024"), std::string::npos);

    // A day without vouchers carries the balances and prints nothing.
    Ui().Click(book.btnNext);
    EXPECT_EQ(book.Day(), 20240311);
    EXPECT_TRUE(Rows(book).empty());
    EXPECT_FALSE(book.btnPrint.Enabled());
    // The 689 that closed the day before is now the previous balance, and with no vouchers it is
    // the current one too.
    EXPECT_EQ(Line(book.CashPrevBalance, book.CashSumCredits, book.CashSumDebits, book.CurrCash), "689|||689");
    // Prior from the first of a month is the last of the month before.
    Day(book, 20240301);
    Ui().Click(book.btnPrior);
    // 2024 is a leap year, so the step back from 1 March ends on the 29th.
    EXPECT_EQ(book.Day(), 20240229);
}

TEST_P(CashBookTest, AUserLimitsTheListAndTheBalancesAndAllUsersLiftsIt) {
    // Added before the book opens, because the user menu is filled by a refresh.
    Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (3, 1, 'sara')");
    Seed({.kind = 3, .date = 20240310, .credits = 100, .user = 2});
    Seed({.kind = 3, .date = 20240310, .credits = 30, .user = 3});
    TCashBook& book = OpenBook();
    Day(book, 20240310);
    EXPECT_EQ(book.SelectedUserName.Caption(), "All users");
    EXPECT_EQ(book.CashSumCredits.Caption(), "130");
    ASSERT_NE(MenuItem(book, "sara"), nullptr);
    Ui().Click(*MenuItem(book, "sara"));
    EXPECT_EQ(book.SelectedUserName.Caption(), "sara");
    // Sara's only deposit has number 2, as deposits are numbered across the users and not for each
    // of them.
    EXPECT_EQ(Rows(book), (std::vector<std::string>{"2 Custody Deposit 30/"}));
    EXPECT_EQ(book.CashSumCredits.Caption(), "30");
    Ui().Click(*MenuItem(book, "All users"));
    EXPECT_EQ(book.SelectedUserName.Caption(), "All users");
    EXPECT_EQ(book.CashSumCredits.Caption(), "130");
}

TEST_P(CashBookTest, VoucherButtonsOpenNewVouchersWithTheAddRight) {
    struct Case {
        const char* name;
        // A pointer to member and not a button, since the table outlives the book: each pass of
        // the loop opens a new one.
        ui::TUniButton TCashBook::*button;
        const char* form;
        bool needsAdd;
    };
    const Case cases[] = {
        {"deposit", &TCashBook::BtnDeposit, "CustodyCashDeposit", true},
        {"draw", &TCashBook::BtnDraw, "CustodyCashDraw", true},
        {"collect", &TCashBook::BtnEmpDeposit, "VoucherCollect", true},
        {"outlay", &TCashBook::BtnEmpDraw, "VoucherOutlay", true},
        {"adjust", &TCashBook::btnEmpAdjust, "VoucherAdjust", true},
        {"cheque", &TCashBook::btnchequeDraw, "ChequeDraw", true},
        {"card", &TCashBook::btnCardDraw, "CreditcardDraw", true},
        {"expense draw", &TCashBook::btnCashExpenceDraw, "CashDrawExpences", false},
        {"expense outlay", &TCashBook::btnExpenceoutlay, "VoucherExpenceOutlay", false},
    };
    // The first pass uses the fixture's own login and the second a staff login whose cash book key
    // lacks Add. The voucher forms' own keys are granted there, so a refusal can come only from
    // the cash book's key.
    for (bool add : {true, false}) {
        if (!add)
            LoginStaff({{"CL_Cash_Book", true, false, true, true},
                        {"CL_Cash_Deposit"},
                        {"CLVoucher_Collect"},
                        {"CLVoucher_Outlay"},
                        {"CLVoucher_Adjust"},
                        {"CL_CreditCard_Draw"},
                        {"CLCheque_Draw"},
                        {"CLCreditCard_Draw"}});
        TCashBook& book = OpenBook();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (add ? "" : " without Add"));
            Ui().Click(book.*c.button);
            // Without Add a deposit gives false || false and is refused, while an expense draw
            // gives false || true and opens.
            const bool opens = add || !c.needsAdd;
            EXPECT_EQ(TakeMessage(), opens ? "" : "You do not have permission to do this task");
            // The newest form is last in the list. After a refusal that is the cash book itself,
            // which is no voucher form, so the cast gives null.
            auto* form = dynamic_cast<TCustodyVoucherForm*>(Module().ShownForms().back());
            ASSERT_EQ(form != nullptr, opens);
            if (!form) continue;
            EXPECT_EQ(form->Name(), c.form);
            EXPECT_EQ(form->db.State(), TDataSetState::dsInsert);
            // Cancelling leaves nothing saved and puts the cash book last in the list again for
            // the next case.
            Ui().Click(form->btnCancel_db);
        }
        Ui().CloseForm(book);
    }
    // Without the Open right the command does nothing.
    LoginStaff({{"CL_Cash_Book", false, true, true, true}});
    // Calls the command directly, because OpenBook throws when no book appears, which is the
    // expected result here.
    Ui().Run([] { CallRegisteredProc("CashBook"); });
    EXPECT_EQ(Find<TCashBook>(), nullptr);
    EXPECT_EQ(TakeMessage(), "");
}

TEST_P(CashBookTest, ASavedVoucherShowsAtOnceAndPrintsByItsKind) {
    TCashBook& book = OpenBook();
    Ui().Click(book.BtnDeposit);
    auto* deposit = Find<TCustodyCashDeposit>();
    ASSERT_NE(deposit, nullptr);
    Type(deposit->xAmount, "1000");
    EXPECT_EQ(Save(*deposit), "");
    // No refresh is clicked before this check: the save itself has to bring the row into the open
    // book.
    EXPECT_EQ(Rows(book), (std::vector<std::string>{"1 Custody Deposit 1,000/"}));
    EXPECT_EQ(book.CashSumCredits.Caption(), "1,000");

    // Outlays print as expense outlays when they have an expense type.
    const int32_t today = book.Day();
    Seed({.kind = 1, .date = today, .cust = 7, .debits = 10});
    Seed({.kind = 1, .date = today, .cust = 7, .debits = 20, .expense = 1});
    // Seeding goes past the voucher forms, so nothing tells the book about the new rows and it has
    // to be refreshed.
    Ui().Click(book.btnRefresh);
    struct Case {
        int row;
        // The text that must be missing keeps apart slips whose titles resemble each other; an
        // empty one means there is nothing to check.
        const char *found, *absent;
    };
    // Today's rows: expense outlay 2, deposit 1, outlay 1.
    for (const Case& c : {Case{0, "Custody Expense Outlay Slip", ""}, Case{1, "Custody Cash Deposit", "Outlay"},
                          Case{2, "Custody Outlay Slip", "Expense"}}) {
        SCOPED_TRACE(c.found);
        // The print takes the dataset's current record, so the row has to be selected first.
        Ui().SelectCell(book.G, c.row, 0);
        const TPrintRun run = ClickPrint(book.btnPrintV);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find(c.found), std::string::npos) << run.text;
        if (*c.absent) {
            EXPECT_EQ(run.text.find(c.absent), std::string::npos);
        }
    }
    const TPrintRun day = ClickPrint(book.btnPrint);
    ASSERT_TRUE(day.printed) << day.message;
    EXPECT_NE(day.text.find("1,000"), std::string::npos) << day.text;
    ExpectSoundCustody();
}

// TEST_P bodies run only for the parameters a suite is instantiated with; without this line none
// of the tests above would run.
TALLYRA_DB_ENGINES(CashBookTest);
