/*
 * Runs the criteria dialog of the money-transactions report and turns its entries into one SQL
 * condition with bound values. The constructor lays out the controls, wires them and lets
 * FxBeforeOpen set the starting dates and fill the lists. OK validates and builds in one pass,
 * relying on ShowErrorAbort not to return, and publishes Where and OrderText only after the last
 * check. ShowMoneyTransactionsCriteria clears those two before showing the dialog and hands the
 * dialog to its caller's callback.
 */
#include "custody/reports/Moneytransactions_CRI.h"

#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/StoredDates.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "custody/staff/Ask_For.h"
#include "custody/staff/CLGeneralSearch.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// A typed whole number ("" is 0); false for anything else.
bool NumberOf(const std::string& text, int64_t& number) {
    number = 0;
    return IsBlank(text) || ParseWholeNumber(text, number);
}

}  // namespace

TMoneytransactionsCRI::TMoneytransactionsCRI(TUniMainModule& module) : ui::TUniForm(module, "MoneytransactionsCRI") {
    StaffGate(*this);
    KeyPreview = true;
    SetClientSize(560, 330);
    // Rows are 32 apart. In row 3 the label starts at 12 + 96 = 108 and its box at 106, because
    // the box is 2 taller than the label.
    auto row = [](ui::TUniControl& label, int r) { label.SetBounds(10, 12 + r * 32, 120, 22); };
    auto box = [](ui::TUniControl& control, int r, int left, int width) {
        control.SetBounds(left, 10 + r * 32, width, 24);
    };
    row(lblFromDate, 0);
    box(FromDate, 0, 135, 110);
    box(FromDate_, 0, 248, 28);
    lblToDate.SetBounds(290, 12, 80, 22);
    box(ToDate, 0, 375, 110);
    box(ToDate_, 0, 488, 28);
    row(lblVoucherID, 1);
    box(FromVoucherID, 1, 135, 110);
    lblToVoucherID.SetBounds(290, 44, 80, 22);
    box(ToVoucherID, 1, 375, 110);
    row(lblCustID, 2);
    box(xCustID, 2, 135, 80);
    box(CustomerName, 2, 220, 265);
    box(CustomerName_, 2, 488, 28);
    row(lblCustody, 3);
    box(xCustody, 3, 135, 350);
    int r = 4;
    // The four combos take rows 4 to 7; r moves on only after both the label and its box are
    // placed. The last box ends at 10 + 224 + 24 = 258, above the buttons at 290.
    for (auto [label, combo] : {std::pair{&lblUser, &User_id},
                                {&lblExpense, &expenseTypeID},
                                {&lblVoucherType, &VoucherTypeID},
                                {&lblPayMethod, &PayMethodID}}) {
        row(*label, r);
        box(*combo, r++, 135, 350);
        // Emptied, a combo adds no condition.
        combo->Style = ui::csDropDown;
    }
    btnOk.SetBounds(330, 290, 90, 28);
    btnCancel.SetBounds(430, 290, 90, 28);
    for (ui::TUniEdit* e : {&FromVoucherID, &ToVoucherID, &xCustID}) e->KeyFilter = ui::TKeyFilter::Digits();
    FromVoucherID.MaxLength = ToVoucherID.MaxLength = 9;
    xCustID.MaxLength = 9;
    CustomerName.MaxLength = 50;
    xCustody.MaxLength = 100;
    Setup.Caption(*this, "تقرير الحركات المالية", "Money Transactions Report")
        .Caption(lblFromDate, "من تاريخ", "From date")
        .Caption(lblToDate, "إلى تاريخ", "To date")
        .Caption(FromDate_, "...", "...")
        .Caption(ToDate_, "...", "...")
        .Caption(lblVoucherID, "من سند رقم", "From voucher")
        .Caption(lblToVoucherID, "إلى سند رقم", "To voucher")
        .Caption(lblCustID, "الموظف", "Employee")
        .Caption(CustomerName_, "...", "...")
        .Caption(lblCustody, "العهدة", "Custody")
        .Caption(lblUser, "المستخدم", "User")
        .Caption(lblExpense, "نوع المصروفات", "Expense type")
        .Caption(lblVoucherType, "نوع الحركة", "Voucher type")
        .Caption(lblPayMethod, "طريقة الدفع", "Pay method")
        .Caption(btnOk, "موافق", "Ok")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
    FromDate_.OnClick = [this] { PickDate(FromDate, StartDate); };
    ToDate_.OnClick = [this] { PickDate(ToDate, EndDate); };
    CustomerName_.OnClick = [this] { PickEmployee(); };
    btnOk.OnClick = [this] { btnOkClick(); };
    btnCancel.OnClick = [this] { SetModalResult(ui::mrCancel); };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        OkCancelKey(
            key, [this] { btnOkClick(); }, [this] { SetModalResult(ui::mrCancel); });
    };
    // The starting values belong to construction: showing the dialog does not set them again.
    FxBeforeOpen();
}

void TMoneytransactionsCRI::FxBeforeOpen() {
    StartDate = EndDate = TodayIntDate();
    FromDateText = ToDateText = IntDateToTextByBiDi(StartDate);
    FromDate.Text = FromDateText;
    ToDate.Text = ToDateText;
    FromVoucherID.Text = "";
    ToVoucherID.Text = "";
    // Users have a single name column, so it is passed for both the Arabic and the English text;
    // the other lists have one column for each language.
    FillComboBox(User_id, "Select User_id, User_name From secUsers Order By User_id", "User_id", "User_name",
                 "User_name");
    FillComboBox(expenseTypeID, "Select Item_Id, Name_a, Name_e From Lists Where List_Id = 11 Order By Item_Id",
                 "Item_Id", "Name_a", "Name_e");
    FillComboBox(VoucherTypeID, "Select Voucher_type, Name_a, Name_e From cVoucherTypes Order By Voucher_type",
                 "Voucher_type", "Name_a", "Name_e");
    FillComboBox(PayMethodID, "Select Pay_method, Name_a, Name_e From PayMethods Order By Pay_method", "Pay_method",
                 "Name_a", "Name_e");
}

// The callback holds references to the box and the date, so both must outlive the calendar; the
// callers pass members of this form.
void TMoneytransactionsCRI::PickDate(ui::TUniEdit& edit, int32_t& date) {
    ShowCalendarDialog(
        [this, &edit, &date](TTUniFormCalendar& calendar, ui::TModalResult result) {
            if (result != ui::mrOk || calendar.IntDate == 0) return;
            // The vouchers keep Gregorian dates: a day picked in the Hijri calendar is the
            // same day.
            const int32_t picked = StoredIntDate(calendar.IntDate);
            // btnOkClick reads the dates again from the boxes, so the text written below is what
            // decides the condition.
            date = picked;
            edit.Text = IntDateToDMYText(picked);
        },
        false, &edit);
}

// Only the name is taken over. The number in xCustID stays as typed, and when both are filled both
// go into the condition.
void TMoneytransactionsCRI::PickEmployee() {
    ShowCLGeneralSearch(
        [this](TCLGeneralSearch& search, ui::TModalResult result) {
            if (result == ui::mrOk && VarAsCurr(search.SelectedKey) > Currency())
                CustomerName.Text = search.SelectedName;
        },
        TCLSearchKind::Employees, Variant(0), "");
}

int32_t TMoneytransactionsCRI::DateOf(ui::TUniEdit& edit) {
    if (IsBlank(edit.Text())) return 0;
    int32_t date = DMYTextToIntDate(edit.Text());
    if (!IsValidIntDate(date)) {
        // The focus has to move before the message, since nothing after ShowErrorAbort runs in
        // this handler.
        edit.SetFocus();
        ShowErrorAbort(Fx.GetItem(4), this);
    }
    return StoredIntDate(date);
}

// The column is joined into the SQL text and only the code is bound, so callers must pass fixed
// column names. Choosing the entry with value "3" for V.Voucher_type appends "V.Voucher_type = ?"
// with 3 as its parameter.
void TMoneytransactionsCRI::AddChoice(ui::TUniComboBox& combo, std::string_view column, SqlCondition& where) {
    if (combo.ItemIndex() < 0) {
        if (IsBlank(combo.Text())) return;
        combo.SetFocus();
        ShowErrorAbort(Fx.GetItem(5), this);
    }
    int64_t code = 0;
    if (!ParseWholeNumber(combo.SelectedValue(), code)) return;
    AppendCriteria({std::string(column) + " = ?", {code}}, where, true);
}

void TMoneytransactionsCRI::btnOkClick() {
    StartDate = DateOf(FromDate);
    EndDate = DateOf(ToDate);
    // A date of 0 is an open end and is not compared. Dates written as yyyymmdd sort as integers,
    // 20240131 before 20240201, and equal dates pass as a period of one day.
    if (StartDate && EndDate && StartDate > EndDate) {
        FromDate.SetFocus();
        ShowErrorAbort(Fx.GetItem(3), this);
    }
    int64_t from = 0, to = 0, emp = 0;
    if (!NumberOf(FromVoucherID.Text(), from) || !NumberOf(ToVoucherID.Text(), to)) ShowErrorAbort(Fx.GetItem(7), this);
    // Voucher numbers are counted within a type.
    if ((from > 0 || to > 0) && IsBlank(VoucherTypeID.Text())) {
        VoucherTypeID.SetFocus();
        ShowErrorAbort(Fx.GetItem(1), this);
    }
    // Equal numbers pass and select a single voucher number. A 0 counts as no limit, here and
    // where the conditions are added.
    if (from > 0 && to > 0 && from > to) {
        FromVoucherID.SetFocus();
        ShowErrorAbort(Fx.GetItem(2), this);
    }
    if (!NumberOf(xCustID.Text(), emp)) ShowErrorAbort(Fx.GetItem(6), this);

    // Built in a local variable because AddChoice can still refuse an entry halfway through; the
    // dialog's own Where then stays as it was. The query that uses the result must provide the
    // aliases V and C and the tables PayMethods, secUsers and cVoucherTypes.
    SqlCondition where;
    AddChoice(PayMethodID, "PayMethods.Pay_method", where);
    // The whole name is compared, in the column of the current language, so a part of a name finds
    // nothing unless it is itself a full name there.
    if (!IsBlank(CustomerName.Text()))
        AppendCriteria({std::string(RTL() ? "C.Name_a" : "C.Name_e") + " = ?", {TrimCopy(CustomerName.Text())}}, where,
                       true);
    if (!IsBlank(xCustody.Text())) {
        // The search text and its parameters are produced together in a condition of their own,
        // which keeps values and placeholders paired when it is appended.
        SqlCondition custody;
        custody.text = SearchContainsCondition(UniMainModule().Conn.Db().Engine(), "V.Asset_name", xCustody.Text(),
                                               custody.params);
        AppendCriteria(custody, where, true);
    }
    // The test is on the text and not on the number: a typed 0 does filter on employee 0, unlike a
    // 0 in the voucher boxes.
    if (!IsBlank(xCustID.Text())) AppendCriteria({"C.Emp_id = ?", {emp}}, where, true);
    if (StartDate) AppendCriteria({"V.Voucher_date >= ?", {StartDate}}, where, true);
    if (EndDate) AppendCriteria({"V.Voucher_date <= ?", {EndDate}}, where, true);
    AddChoice(User_id, "V.User_id", where);
    AddChoice(expenseTypeID, "V.ExpenseType", where);
    AddChoice(VoucherTypeID, "V.Voucher_type", where);
    // From and To both given: the range with both ends, one number alone included.
    if (from > 0) AppendCriteria({"V.Voucher_id >= ?", {from}}, where, true);
    if (to > 0) AppendCriteria({"V.Voucher_id <= ?", {to}}, where, true);
    // Appended whatever was entered, so the condition is never empty.
    AppendCriteria({"V.Deleted = 0", {}}, where, true);

    FromDateText = FromDate.Text();
    ToDateText = ToDate.Text();
    Where = std::move(where);
    OrderText = "secUsers.User_name, cVoucherTypes.Name_e, V.Voucher_id";
    SetModalResult(ui::mrOk);
}

void ShowMoneyTransactionsCriteria(TMoneyTransactionsCallback callback) {
    TMoneytransactionsCRI& dialog = UniMainModule().Form<TMoneytransactionsCRI>();
    dialog.Where = {};
    dialog.OrderText.clear();
    // The callback is moved into the handler so that it lives until the dialog closes. After
    // Cancel it finds Where and OrderText empty, as they were cleared above.
    dialog.ShowModal([&dialog, callback = std::move(callback)](ui::TModalResult result) {
        if (callback) callback(dialog, result);
    });
}

}  // namespace tallyra
