/*
 * Builds the cash book screen and keeps its list, balances and captions in step with two values,
 * day_ and selectedUser_. The buttons, the user menu and the calendar change these through SetDay
 * and SelectUser, and both end in Refresh, which reads the vouchers by SQL, takes the balances
 * from the main module and fills the user menu again. The constructor lays out the grid, hooks up
 * the handlers and learns the server's date before its first Refresh. Voucher forms and prints are
 * called from here, and a saved voucher comes back into view through RefreshShownCashBook.
 */
#include "custody/cash/Cash_Book.h"

#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/MasterListForm.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "custody/cash/Cash_Expence_Draw.h"
#include "custody/cash/Cheque_Draw.h"
#include "custody/cash/CreditCard_Draw.h"
#include "custody/cash/CustodyVoucherPrints.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Custody_Cash_Draw.h"
#include "custody/cash/Voucher_Adjust.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Expence_Outlay.h"
#include "custody/cash/Voucher_Outlay.h"
#include "custody/cash/Vouchers_Preview.h"
#include "lib/IntDates.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Session.h"
#include "shell/MainModule.h"
#include "shell/SessionSqlMain.h"

namespace tallyra {

namespace {

// The constructor gives the form this name and ShowCashBook looks for it by the same one. Were the
// two to differ, an open book would not be found and the command would build another.
constexpr const char* kFormName = "CashBook";
// Rights are asked for under this key: Open in ShowCashBook, Add in OpenWithAddRight.
constexpr const char* kScreenKey = "CL_Cash_Book";

const TRegistrar registration([] {
    RegisterScreen(kScreenKey, "Financial custody", "عهدة مالية ");
    RegisterProc("CashBook", [] { ShowCashBook(); });
});

// The day's vouchers of the box's kinds with the names they show; deleted ones are listed
// too (grey) and count in no balance. Adjustments and the insurance kinds are not the
// box's.
const char* const kDaySql =
    "Select V.*, VT.Name_a As VoucherTypeNameA, VT.Name_e As VoucherTypeNameE, C.Name_a As CustNameA, "
    "C.Name_e As CustNameE, SU.User_name, L.Name_a As ExpenceTypeNameA, L.Name_e As ExpenceTypeNameE "
    "From cVouchers V "
    "Left Join cVoucherTypes VT On V.Voucher_type = VT.Voucher_type "
    "Left Join Employees C On V.Cust_id = C.Emp_id "
    "Left Join secUsers SU On V.User_id = SU.User_id "
    "Left Join Lists L On L.List_Id = 11 And V.ExpenseType = L.Item_Id "
    "Where V.Voucher_type In (0, 1, 3, 4, 9, 10) And V.Voucher_date = ?";

// "#,#": thousands, no decimals; nothing for 0.
std::string Amount(Currency value) {
    // Only an exact zero becomes blank. The rounding is for display alone: 310.75 shows as 311
    // while ShowBalances goes on reckoning with the exact amount.
    return value == Currency() ? std::string() : ui::FormatFloat("#,#", value.ToDouble());
}

}  // namespace

// The order of the steps matters. Arrange must make the grid's columns before Texts captions them
// by index, and the declared fields and OnCalcFields must be in place before the Refresh at the
// end opens the dataset.
TCashBook::TCashBook(TUniMainModule& module) : ui::TUniForm(module, kFormName), db(&module.Conn), module_(module) {
    StaffGate(*this);
    db.Name = "db";
    db.OwnerName = kFormName;
    db.ReadOnly = true;
    // These names must match the columns kDaySql returns, whether joined in or taken from the
    // voucher table by V.*.
    for (auto [name, size] : {std::pair{"Asset_name", 100},
                              {"User_name", 50},
                              {"CustNameA", 60},
                              {"CustNameE", 60},
                              {"VoucherTypeNameA", 50},
                              {"VoucherTypeNameE", 50},
                              {"ExpenceTypeNameA", 50},
                              {"ExpenceTypeNameE", 50},
                              {"Remarks", 60}})
        CreateDatasetField(db, "db", name, size, "TWideStringField", "TWideStringField");
    // Not a column of the query: OnCalcFields fills it for a record, and the grid's Payment column
    // is bound to it.
    db.AddField("PaymentMethodName", db::FieldType::Text, TFieldKind::fkCalculated);
    db.OnCalcFields = [this](Tx60ADODataSet& d) {
        const TField& pay = d.FieldByName("Pay_method");
        // Turns the stored code into the number of a text in Fx: null gives 0 and so an empty
        // text, 0 gives 5 (Cash), 1 gives 7 (Check), and any other code gives 6 (Credit Card).
        const int item = pay.IsNull() ? 0 : pay.AsInteger() == 0 ? 5 : pay.AsInteger() == 1 ? 7 : 6;
        d.FieldByName("PaymentMethodName").SetValue(item ? Fx.GetItem(item) : std::string());
    };
    Arrange();
    Texts();
    Setup.Holder(Fx);
    InitUniForm(*this, Setup);
    db.RightToLeft = RTL();

    btnRefresh.OnClick = [this] { Refresh(); };
    // Days are yyyymmdd integers, so a step must go through the calendar: one day before 20240301
    // is 20240229, where plain subtraction would give 20240300.
    btnPrior.OnClick = [this] { SetDay(IncIntDateDays(day_, -1)); };
    btnNext.OnClick = [this] { SetDay(IncIntDateDays(day_, 1)); };
    btnDate.OnClick = [this] { ChooseDate(); };
    BtnDeposit.OnClick = [this] { OpenWithAddRight([] { ShowCustodyCashDeposit(0); }); };
    BtnDraw.OnClick = [this] { OpenWithAddRight([] { ShowCustodyCashDraw(0); }); };
    BtnEmpDeposit.OnClick = [this] { OpenWithAddRight([] { ShowVoucherCollect(0, 0); }); };
    BtnEmpDraw.OnClick = [this] { OpenWithAddRight([] { ShowVoucherOutlay(0, 0); }); };
    btnEmpAdjust.OnClick = [this] { OpenWithAddRight([] { ShowVoucherAdjust(0, 0); }); };
    btnchequeDraw.OnClick = [this] { OpenWithAddRight([] { ShowChequeDraw(0); }); };
    btnCardDraw.OnClick = [this] { OpenWithAddRight([] { ShowCreditCardDraw(0); }); };
    btnCashExpenceDraw.OnClick = [] { ShowCashExpenceDraw(0); };
    btnExpenceoutlay.OnClick = [] { ShowVoucherExpenceOutlay(0, 0); };
    btnUser.SetDropdownMenu(&UserMenu);
    btnFind.OnClick = [] { ShowVouchersPreview(); };
    // The report gets only the day and the user (0 for all) and not the grid's rows.
    btnPrint.OnClick = [this] { PrintRepCL_407(day_, selectedUser_); };
    btnPrintV.OnClick = [this] { PrintCurrentVoucher(); };
    x11SpeedButton1.OnClick = [this] { Close(); };

    // The time is an out parameter of the call and is dropped. day_ is still 0 up to here, so the
    // server's date must be read before the Refresh below.
    int32_t time = 0;
    module_.GetServerDateTime(day_, time);
    SelectedUserName.Caption = Fx.GetItem(3);
    Refresh();
}

void TCashBook::Arrange() {
    // The balances and the footer take the form's whole width at the bottom: the form is
    // tall enough for the whole toolbar above them.
    SetClientSize(1040, 760);
    pnlHeader.Align = ui::alTop;
    pnlHeader.Height = 36;
    DateName.SetBounds(10, 8, 520, 20);
    DateName.FontBold = true;
    SelectedUserName.SetBounds(560, 8, 250, 20);
    pnlTools.Align = ui::alRight;
    // Wide enough for the longest English caption beside its picture on one line.
    pnlTools.Width = 228;
    int top = 6;
    // The array's order is the order on screen. The 18 buttons start at 6 and step by 29, so the
    // last one ends at 6 + 17 * 29 + 26 = 525, within the 544 left of 760 after the header (36),
    // balances (150) and footer (30). Check this sum when adding a button.
    for (ui::TUniButton* b : {&btnRefresh, &btnPrior, &btnNext, &btnDate, &BtnDeposit, &BtnDraw, &BtnEmpDeposit,
                              &BtnEmpDraw, &btnEmpAdjust, &btnchequeDraw, &btnCardDraw, &btnCashExpenceDraw,
                              &btnExpenceoutlay, &btnUser, &btnFind, &btnPrint, &btnPrintV, &x11SpeedButton1}) {
        b->SetBounds(6, top, 214, 26);
        top += 29;
    }
    pnlBalances.Align = ui::alBottom;
    pnlBalances.Height = 150;
    const int columnWidth = 150, rowHeight = 26;
    ui::TUniLabel* columns[] = {&lblPrevious, &lblCredit, &lblDebit, &lblCurrent};
    ui::TUniLabel* rows[] = {&lblCash, &lblChecks, &lblCards, &lblTotal};
    // Rows follow the order of the rows array and columns that of the columns array. In the third
    // row the prefix "Credits" and the name CurrCredits mean the credit cards, while SumCredits
    // and SumDebits at the end of a name tell the column.
    ui::TUniLabel* cells[4][4] = {{&CashPrevBalance, &CashSumCredits, &CashSumDebits, &CurrCash},
                                  {&ChecksPrevBalance, &ChecksSumCredits, &ChecksSumDebits, &CurrChecks},
                                  {&CardsPrevBalance, &CreditsSumCredits, &CreditsSumDebits, &CurrCredits},
                                  {&PrevBalance, &SumCredits, &SumDebits, &CurrTotal}};
    for (int c = 0; c < 4; ++c) {
        columns[c]->SetBounds(130 + c * columnWidth, 8, columnWidth - 10, 20);
        columns[c]->FontBold = true;
    }
    for (int r = 0; r < 4; ++r) {
        rows[r]->SetBounds(10, 34 + r * rowHeight, 110, 20);
        rows[r]->FontBold = true;
        for (int c = 0; c < 4; ++c) {
            cells[r][c]->SetBounds(130 + c * columnWidth, 34 + r * rowHeight, columnWidth - 10, 20);
            cells[r][c]->Alignment = ui::taRightJustify;
            cells[r][c]->FontBold = r == 3;
        }
    }
    pnlFooter.Align = ui::alBottom;
    pnlFooter.Height = 30;
    User_name.SetBounds(10, 6, 200, 20);
    // Bound through ds, so the footer follows the grid's current row and shows the two texts that
    // have no column of their own.
    User_name.BindField(ds, "User_name");
    Remarks.SetBounds(220, 6, 600, 20);
    Remarks.BindField(ds, "Remarks");

    G.Align = ui::alClient;
    G.ReadOnly = true;
    G.SetDataSource(&ds);
    // The language is read once, when the form is built: the name columns stay bound to the Arabic
    // or the English field for as long as the form lives.
    const bool arabic = Session().RTL();
    // The order of these calls fixes the indexes 0 to 8 that Texts uses. A column put in between
    // shifts the captions of those after it.
    G.AddColumn("Voucher_date", "Date", 90).DisplayFormat = "####-##-##";
    G.AddColumn(arabic ? "VoucherTypeNameA" : "VoucherTypeNameE", "Type", 140);
    G.AddColumn("Voucher_id", "No.", 60);
    G.AddColumn("Asset_name", "Custody Name", 140);
    G.AddColumn(arabic ? "CustNameA" : "CustNameE", "Employee", 150);
    G.AddColumn("PaymentMethodName", "Payment", 90);
    G.AddColumn("Credits", "Credits", 90).DisplayFormat = "#,#";
    G.AddColumn("Debits", "Debits", 90).DisplayFormat = "#,#";
    G.AddColumn(arabic ? "ExpenceTypeNameA" : "ExpenceTypeNameE", "Expence", 100);
    // The value is read by row number and not from the current record, so the style of a row does
    // not depend on which one is selected. A missing Deleted value counts as not deleted.
    G.RowStyle = [this](int row) {
        const int deleted = db.FieldByName("Deleted").Index();
        const Variant& v = db.RowValue(row, deleted);
        return !v.IsNothing() && v.AsBool() ? ui::rsGrey : ui::rsNormal;
    };
}

// Registers an Arabic and English pair for each control and column. The constructor hands Setup to
// InitUniForm afterwards, so the texts have to be registered before that call.
void TCashBook::Texts() {
    Setup.Caption(*this, "عهدة مالية ", "Financial custody")
        .Caption(btnRefresh, "تحديث", "Refresh")
        .Caption(btnPrior, "السابق", "Prior")
        .Caption(btnNext, "التالي", "Next")
        .Caption(btnDate, "التاريخ", "Date")
        .Caption(BtnDeposit, "إيداع عهدة", "Custody Check in")
        .Caption(BtnDraw, "سحب عهدة", " Custody Check out")
        .Caption(BtnEmpDeposit, "قبض عهدة موظف", "Emp Custody Check in")
        .Caption(BtnEmpDraw, "صرف عهدة موظف", "Emp  Custody Check out")
        .Caption(btnEmpAdjust, "تسوية عهدة موظف", "Emp Custody Adjust")
        .Caption(btnchequeDraw, "سحب شيك عهدة", "Custody Cheque Check out")
        .Caption(btnCardDraw, "سحب كارت عهدة", "Custody Card  Check out")
        .Caption(btnCashExpenceDraw, "سحب نقدي - مصروفات", "Cash Expence Draw")
        .Caption(btnExpenceoutlay, "سند مصروفات", "Expences  Debits advise")
        .Caption(btnUser, "المستخدم", "User")
        .Caption(btnFind, "بحث", "Find")
        .Caption(btnPrint, "طباعة", "Print")
        .Caption(btnPrintV, "طباعة السند", "Print Voucher")
        .Caption(x11SpeedButton1, "إغلاق", "Close")
        .Caption(lblPrevious, "رصيد سابق", "Previous Balance")
        .Caption(lblCredit, "إيراد اليوم", "Current Credit")
        .Caption(lblDebit, "منصرف اليوم", "Current Debit")
        .Caption(lblCurrent, "الرصيد الحالي ", "Current Balance")
        .Caption(lblCash, "نقدى", "Cash")
        .Caption(lblChecks, "شيكات", "Checks")
        .Caption(lblCards, "كروت إئتمان", "Credit Card")
        .Caption(lblTotal, "إجمالى", "Total")
        .Column(G, 0, "التاريخ", "Date")
        .Column(G, 1, "النوع", "Type")
        .Column(G, 2, "الرقم", "No.")
        .Column(G, 3, "اسم العهدة", "Custody Name")
        .Column(G, 4, "الموظف", "Employee")
        .Column(G, 5, "الدفع", "Payment")
        .Column(G, 6, "دائن", "Credits")
        .Column(G, 7, "مدين", "Debits")
        .Column(G, 8, "المصروفات", "Expence");
}

// Works from day_ and selectedUser_ alone, so callers set them first. An exception in one step
// skips the steps after it and is reported here instead of reaching the caller.
void TCashBook::Refresh() {
    try {
        std::string sql = kDaySql;
        // Values go in the order of the question marks: the day first, then the user if one is
        // chosen.
        db::Params values{day_};
        if (selectedUser_ > 0) {
            sql += " And V.User_id = ?";
            values.push_back(selectedUser_);
        }
        // Numbers are counted per kind, so two vouchers of a day can share one; the kind then
        // decides. Deposit 2 (kind 3) comes before collecting slip 2 (kind 0), and both before
        // cheque draw 1.
        sql += " Order By V.Voucher_date Desc, V.Voucher_id Desc, V.Voucher_type Desc";
        db.Close();
        OpenQueryMain(db, sql, values, true);
        ShowBalances();
        // Goes by the rows listed, so a day that holds nothing but deleted vouchers still enables
        // the print.
        btnPrint.Enabled = db.Active() && !db.IsEmpty();
        const bool arabic = RTL();
        // Shows the same day twice, in the calendar of day_ and then in the other one.
        DateName.Caption = "  " + FormatIntDateLong(day_, arabic) + "  - " +
                           IntDateToLongText(SwapCalendarIntDate(day_), false, arabic);
        BuildUserMenu();
    } catch (const SilentAbort&) {
        // Passed on without a message. This handler has to stay ahead of the general one, which
        // would otherwise be the one to report it wherever it matched.
        throw;
    } catch (const std::exception& e) {
        ShowFailure(this, Name(), e);
    }
}

// The figures come from the main module and are not summed from the rows in db. That is how a
// deleted voucher can stand in the list without being counted here.
void TCashBook::ShowBalances() {
    struct TRow {
        Currency previous, credits, debits;
    } cash, checks, cards;
    TUniMainModule& m = module_;
    const int32_t user = selectedUser_;
    // Must test the user as Refresh does, or the balances would belong to other vouchers than the
    // list.
    if (user > 0) {
        cash.previous = m.PreviousCashAmountUser(day_, user);
        checks.previous = m.PreviousCheckAmountUser(day_, user);
        cards.previous = m.PreviousCreditCardAmountUser(day_, user);
        m.CurrentCashAmountUser(day_, user, cash.credits, cash.debits);
        m.CurrentCheckAmountUser(day_, user, checks.credits, checks.debits);
        m.CurrentCreditCardAmountUser(day_, user, cards.credits, cards.debits);
    } else {
        cash.previous = m.PreviousCashAmount(day_);
        checks.previous = m.PreviousCheckAmount(day_);
        cards.previous = m.PreviousCreditCardAmount(day_);
        m.CurrentCashAmount(day_, cash.credits, cash.debits);
        m.CurrentCheckAmount(day_, checks.credits, checks.debits);
        m.CurrentCreditCardAmount(day_, cards.credits, cards.debits);
    }
    // Added up from the exact amounts before any rounding, so a shown total can differ by a unit
    // from the sum of the shown rows.
    const TRow total{cash.previous + checks.previous + cards.previous, cash.credits + checks.credits + cards.credits,
                     cash.debits + checks.debits + cards.debits};
    auto show = [](const TRow& r, ui::TUniLabel& previous, ui::TUniLabel& credits, ui::TUniLabel& debits,
                   ui::TUniLabel& current) {
        previous.Caption = Amount(r.previous);
        credits.Caption = Amount(r.credits);
        debits.Caption = Amount(r.debits);
        // For example 1000 before the day, no credits and 310.75 debits give 689.25, shown as 689.
        current.Caption = Amount(r.previous + r.credits - r.debits);
    };
    show(cash, CashPrevBalance, CashSumCredits, CashSumDebits, CurrCash);
    show(checks, ChecksPrevBalance, ChecksSumCredits, ChecksSumDebits, CurrChecks);
    show(cards, CardsPrevBalance, CreditsSumCredits, CreditsSumDebits, CurrCredits);
    show(total, PrevBalance, SumCredits, SumDebits, CurrTotal);
}

// Takes a Gregorian yyyymmdd day and does not check it; a Hijri date has to be converted first, as
// ChooseDate does.
void TCashBook::SetDay(int32_t day) {
    day_ = day;
    Refresh();
}

// For user 0 the caption passed in is ignored and the "All users" text of Fx is shown.
void TCashBook::SelectUser(int32_t userId, const std::string& caption) {
    selectedUser_ = userId;
    SelectedUserName.Caption = userId == 0 ? Fx.GetItem(3) : caption;
    Refresh();
}

// The callback keeps a plain pointer to the form, which holds because the menu is a member of that
// same form.
void TCashBook::BuildUserMenu() {
    FillCustodyUserMenu(UserMenu, Fx.GetItem(3), [this](int32_t id, const std::string& name) { SelectUser(id, name); });
}

void TCashBook::ChooseDate() {
    // The answer arrives in a callback that may run after the book is gone. The weak pointer
    // expires together with alive_, which tells the callback so without touching the form.
    std::weak_ptr<bool> alive = alive_;
    ShowCalendarDialog(
        [this, alive](TTUniFormCalendar& f, ui::TModalResult r) {
            // The expiry test comes first because everything after it may use this. A cancelled
            // dialog or an empty date (0) leaves the day as it was.
            if (alive.expired() || r != ui::mrOk || f.IntDate == 0) return;
            // day_ is kept in the Gregorian calendar, so a Hijri answer is converted before it is
            // set.
            SetDay(f.ResultIsHijri ? SwapCalendarIntDate(f.IntDate) : f.IntDate);
        },
        false, &btnDate);
}

// Takes a plain function pointer, so only lambdas without captures fit. A refusal leaves
// RequireScreenRight by exception, which is why no result is tested before open runs.
void TCashBook::OpenWithAddRight(void (*open)()) {
    RequireScreenRight(kScreenKey, "Add");
    open();
}

void TCashBook::PrintCurrentVoucher() {
    // btnPrintV is not disabled on an empty day, so the check is made here before the fields are
    // read.
    if (!db.Active() || db.IsEmpty()) return;
    // The number alone does not name a voucher, since each kind counts its own, so the kind goes
    // with it. The third argument tells an expense outlay from a plain one: both are kind 1, and
    // only the first has an expense type other than 0.
    PrintCustodyVoucherOfKind(FieldAsInt(db.FieldByName("Voucher_type")), FieldAsInt(db.FieldByName("Voucher_id")),
                              FieldAsInt(db.FieldByName("ExpenseType")) != 0, true);
}

void ShowCashBook() {
    // Without the right the command ends silently, unlike the voucher buttons, which show a
    // message.
    if (!HasPermission(kScreenKey, "Open")) return;
    if (BringFormToFront(kFormName)) {
        // An open book keeps its chosen day and user; only its data is read again.
        RefreshShownCashBook();
        return;
    }
    // No Refresh is needed here, as the constructor has already done one.
    UniMainModule().Form<TCashBook>().Show();
}

void RefreshShownCashBook() {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) return;
    // Looks only through the forms shown in the current session, so books open in other sessions
    // stay as they are until refreshed there.
    for (ui::TUniForm* form : session->ShownForms())
        if (auto* book = dynamic_cast<TCashBook*>(form)) book->Refresh();
}

}  // namespace tallyra
