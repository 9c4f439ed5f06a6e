/*
 * Builds the dialogs in which a user sets a report's criteria, and turns the entries into SQL
 * conditions for the report's queries. A form is made first, criteria are then constructed on it
 * and take their rows through PlaceRow, and FinishCreate closes the layout; Confirm throws if that
 * call was left out. On OK, Confirm runs the form's own checks, then the range checks the criteria
 * registered, then BuildCondition, and hands the resulting queries and variables to the printing
 * code. Refusing an entry focuses a control, shows a message and does not return, so code after a
 * refusal relies on the value being good. A switch that is off generally makes its criterion yield
 * a blank condition, though a store criterion still limits the report to the stores allowed.
 */
#include "reports/CriteriaReportForm.h"

#include <algorithm>
#include <functional>

#include "common/DateCriteria.h"
#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/StoredDates.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "engine/Items.h"
#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "lib/SearchText.h"
#include "lib/TextUtils.h"
#include "masterdata/Pickers.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "reports/ReportStores.h"

namespace tallyra {

namespace {

// Columns of a criterion's row: its switch or label, its value, its picker button, the
// name of what the value names.
constexpr int kFormWidth = 600;
// A row of 30 holds a box 24 high set 3 down, which leaves 3 beneath it before the next row.
constexpr int kRowHeight = 30;
constexpr int kCaptionLeft = 10, kCaptionWidth = 170;
constexpr int kValueLeft = 185, kValueWidth = 120;
constexpr int kButtonLeft = 309, kButtonWidth = 28;
// The name column takes what is left of the form: 600 - 14 - 341 = 245, ending 14 short of the
// right edge like the Cancel button.
constexpr int kNameLeft = 341, kNameWidth = kFormWidth - 14 - kNameLeft;
// Flags sharing a row start at 10, 200 and 390. A fourth would start at 580 and run off the form,
// since PlaceRow never wraps.
constexpr int kFlagWidth = 190;
constexpr int kBoxTop = 3, kBoxHeight = 24;

// Admits what a list with ranges is written with, such as 1,3-5. It filters characters only; the
// condition builders read the structure.
const ui::TKeyFilter kNumbersAndRanges = ui::TKeyFilter::Only("0123456789,-");

db::Connection& SessionDb() { return UniMainModule().Conn.Db(); }

// A name looked up by a key: "" when there is no row (a look-up that finds nothing gives
// 0) or the name is empty.
std::string NameOf(const Variant& value) {
    if (value.IsNothing()) return {};
    std::string text = value.AsString();
    return text == "0" ? std::string() : text;
}

// The name of one number typed into a list edit ("" for a list, a range or no number).
std::string NameByNumber(std::string_view table, std::string_view nameA, std::string_view nameE,
                         std::string_view keyColumn, const std::string& text) {
    // Table and column names become part of the statement's text, so callers pass literals or the
    // fields of a party kind. The typed number travels as a parameter.
    std::optional<int32_t> number = ReadInteger32(TrimCopy(text));
    if (!number) return {};
    return NameOf(UniMainModule().Conn.DLookup(table, IsArabicSession() ? nameA : nameE,
                                               std::string(keyColumn) + " = ?", {*number}));
}

std::string SessionName(const std::string& arabic, const std::string& english) {
    return IsArabicSession() ? arabic : english;
}

// Boxes sit kBoxTop below the row's top. Callers placing a plain label pass top + 3, so that its
// text lines up with the text inside the boxes beside it.
void Row(ui::TUniControl& control, int left, int top, int width) {
    control.SetBounds(left, top + kBoxTop, width, kBoxHeight);
}

// A criterion's row: its switch, its value, its picker's button and the read-only name of
// what the value names. The top of the row.
int CriterionRow(TCriteriaReportForm& form, ui::TUniControl& caption, ui::TUniControl& value, ui::TUniButton& button,
                 ui::TUniEdit& name) {
    // PlaceRow sets left, which only the caption uses; the other three controls stand in fixed
    // columns. The top is returned so that a caller can lay a label over the switch's place.
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(caption, left, top, kCaptionWidth);
    Row(value, kValueLeft, top, kValueWidth);
    Row(button, kButtonLeft, top, kButtonWidth);
    Row(name, kNameLeft, top, kNameWidth);
    name.ReadOnly = true;
    form.Texts().Caption(button, "...", "...");
    return top;
}

// A date in a criteria box: the session's date format, as every date box shows it.
std::string CriteriaDateText(int32_t date) { return FormatDateText(date, SessionDateTextFormat()); }

// The calendar over Edit: the date picked, in the calendar the user left the picker in,
// handed to Picked and written into Edit in the form's order.
void PickDateInto(TCriteriaReportForm& form, ui::TUniEdit& edit, std::function<void(int32_t)> picked = {}) {
    // The form and the edit are captured by reference, so both must live until the calendar is
    // answered.
    ShowCalendarDialog(
        [&form, &edit, picked = std::move(picked)](TTUniFormCalendar& calendar, ui::TModalResult result) {
            // Cancelling, or confirming with no date, leaves the edit and the stored bound as they
            // were.
            if (result != ui::mrOk || calendar.IntDate == 0) return;
            int32_t date = calendar.IntDate;
            // Whether a date is Hijri is read from its number. When that disagrees with the mode
            // the picker was left in, the date is swapped into the other calendar.
            if (calendar.HijriMode != IsHijriIntDate(date)) date = SwapCalendarIntDate(date);
            // The callback is optional: a one-date criterion passes none, because its text is the
            // only value it keeps.
            if (picked) picked(date);
            edit.Text = CriteriaDateText(date);
            edit.SetFocus();
        },
        false, &edit);
}

}  // namespace

// Joins a picked value to a typed list: a blank list and 5 give 5, 3 and 5 give 3,5, and 3- and 7
// give 3-7. The hyphen case lets a user type the start of a range and pick its end.
std::string AppendToList(std::string_view list, std::string_view value) {
    std::string out(list);
    // The blank test comes first because back() on an empty string is undefined.
    if (!IsBlank(out) && out.back() != '-') out += ",";
    return out + std::string(value);
}

// ---- The form ----

TCriteriaReportForm::TCriteriaReportForm(TUniMainModule& module, std::string name, std::string screenKey,
                                         std::string captionA, std::string captionE)
    : ui::TUniForm(module, std::move(name)), screenKey_(std::move(screenKey)) {
    StaffGate(*this);
    // Lets the form see Escape and F12 while one of its edits has the focus.
    KeyPreview = true;
    pnlButtons.Align = ui::alBottom;
    pnlButtons.Height = 44;
    pnlCriteria.Align = ui::alClient;
    pnlCriteria.Border = false;
    CbDesign.SetBounds(10, 12, 120, 22);
    // No report designer runs in a browser.
    CbDesign.Visible = false;
    btnOk.SetBounds(kFormWidth - 204, 8, 90, 28);
    btnCancel.SetBounds(kFormWidth - 104, 8, 90, 28);
    btnOk.OnClick = [this] { Confirm(); };
    btnCancel.OnClick = [this] { Close(); };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        // Only the bare keys act; with Shift, Ctrl or Alt held the event stays unhandled.
        if (key.Shift || key.Ctrl || key.Alt) return;
        if (key.Is("Escape")) {
            key.Handled = true;
            Close();
        } else if (key.Is("F12")) {
            key.Handled = true;
            Confirm();
        }
    };
    // Captions are gathered in Setup in both languages, and FinishCreate passes it to InitUniForm.
    // The hints repeat the keys handled above, so a changed key needs a changed hint.
    Setup.Caption(*this, std::move(captionA), std::move(captionE))
        .Caption(CbDesign, "تصميم", "Design")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Text([this](const std::string& t) { btnOk.Hint = t; }, "موافق [F12]", "OK [F12]")
        .Text([this](const std::string& t) { btnCancel.Hint = t; }, "إهمال [ESC]", "Cancel [ESC]");
}

// Called once, after the last criterion is constructed, because the form's height comes from the
// rows placed: with rowBottom_ at 90 it is 90 + 10 + 44 = 144. Setting finished_ then bars further
// rows and permits Confirm.
void TCriteriaReportForm::FinishCreate() {
    SetClientSize(kFormWidth, rowBottom_ + 10 + pnlButtons.Height);
    InitUniForm(*this, Setup, ui::bsDialog);
    finished_ = true;
}

// Gives a control its place and returns the row's top, with the left edge in the out parameter. A
// new row starts at the lowest bottom reached so far; any other place stays on the current row,
// 190 further right. Two flags on one row thus get lefts 10 and 200 and the same top.
int TCriteriaReportForm::PlaceRow(TRowPlace place, int height, int& left) {
    // The form's height is already fixed by then, so a later row would fall outside it.
    if (finished_) throw std::logic_error(Name() + ": a criterion made after FinishCreate");
    if (place == TRowPlace::NewRow) {
        rowTop_ = rowBottom_;
        rowLeft_ = kCaptionLeft;
    }
    left = rowLeft_;
    rowLeft_ += kFlagWidth;
    // The tallest control on a row decides where the next row starts; a lower one placed after it
    // must not pull the bottom up.
    rowBottom_ = std::max(rowBottom_, rowTop_ + height);
    return rowTop_;
}

// Makes a bare Space in the edit act as a click on its picker button. It replaces the edit's
// OnKeyDown, so a second call overrides the first; the single-item criterion uses that to switch
// the shortcut off.
void TCriteriaReportForm::SpaceClicks(ui::TUniCustomEdit& edit, std::function<void()> click) {
    edit.SpaceIsKey = true;
    edit.OnKeyDown = [click = std::move(click)](ui::TKeyEvent& key) {
        if (key.Is("Space") && !key.Shift && !key.Ctrl && !key.Alt) click();
    };
}

// Ends the current action with a message. Callers count on it not returning:
// TMonthRangeCriterion::Check, for one, dereferences a year straight after its check.
void TCriteriaReportForm::Refuse(std::string_view message, ui::TUniControl* focus) {
    // The focus moves first, since nothing after ShowErrorAbort would run.
    if (focus) focus->SetFocus();
    ShowErrorAbort(message, this);
}

// The caller does the comparison and this picks the wording: dates selects the message about a
// period, otherwise the one about a range.
void TCriteriaReportForm::CheckRangeOrder(bool reversed, bool dates, ui::TUniControl* focus) {
    if (!reversed) return;
    const TCriteriaMessages& m = CriteriaMessages();
    Refuse((dates ? m.reversedPeriod : m.reversedRange).Text(RTL()), focus);
}

// Composes select, condition and tail, adding Where only when there is a condition. The select
// must therefore carry no Where of its own, and the tail must begin with a space, as in " Order By
// Item_id".
TPrintDataSet TCriteriaReportForm::WhereQuery(std::string_view select, const SqlCondition& where,
                                              std::string_view tail) {
    std::string sql(select);
    if (!where.IsBlank()) sql += " Where " + where.text;
    return {"dbx", sql + std::string(tail), where.params};
}

// Limits a report to the session user's own records when the setup asks for it. With the setting
// off the condition is blank.
SqlCondition TCriteriaReportForm::RestrictUserCriteria(std::string_view column) {
    const TUniMainModule& module = UniMainModule();
    if (!module.SetupData.RestrictUser) return {};
    return {std::string(column) + " = ?", {module.UserInfo.User_ID}};
}

std::string PeriodName(int32_t from, int32_t to) {
    return "(" + SessionDateText(from) + ")  -  (" + SessionDateText(to) + ")";
}

// The choice is a list's index: 1 keeps rows with the flag set, 2 those with it clear. Index 0 and
// a list with nothing chosen both fall to the default and restrict nothing.
SqlCondition DeletedStateCriteria(int choice, std::string_view column) {
    switch (choice) {
        case 1:
            return {std::string(column) + "<>0", {}};
        case 2:
            return {std::string(column) + "=0", {}};
        default:
            return {};
    }
}

// With neither box ticked both kinds are taken and postponed documents left out. Once a box is
// ticked the condition names the ticked kinds and says nothing of Postponed.
SqlCondition TCriteriaReportForm::DocumentKindsCriteria(bool invoices, bool returns, int invoiceType, int returnType) {
    const std::string invoice = std::to_string(invoiceType), ret = std::to_string(returnType);
    if (!invoices && !returns)
        return {"(Trans_a.Trans_type In (" + invoice + "," + ret + "))and(Trans_a.Postponed=0)", {}};
    // The kinds are gathered in a condition of their own first: a document has one Trans_type, so
    // the two tests are alternatives, unlike the other criteria, which must all hold.
    SqlCondition kinds;
    if (invoices) AppendCriteria({"Trans_a.Trans_type=" + invoice, {}}, kinds, false);
    if (returns) AppendCriteria({"Trans_a.Trans_type=" + ret, {}}, kinds, false);
    SqlCondition where;
    AppendCriteria(kinds, where, true);
    return where;
}

// Checks, builds and prints. The queries are composed only after every check has passed, and what
// the print needs is stored in members so that it outlasts this call.
void TCriteriaReportForm::Confirm() {
    if (!finished_) throw std::logic_error(Name() + ": FinishCreate was not called");
    SqlCondition where;
    try {
        // The form's own checks come first, so a missing value is reported before a reversed
        // range. All three steps stand in the try because reading an entry may throw
        // TCriteriaError from any of them.
        CheckCriteria();
        for (const std::function<void()>& check : rangeChecks_) check();
        where = BuildCondition();
    } catch (const TCriteriaError& e) {
        // This must not return: where would still be blank and the report would run with no
        // criteria.
        Refuse(e.Text(RTL()));
    }
    BeforeQuery();
    std::vector<TPrintDataSet> queries{ReportQuery(where)};
    // A query left unnamed takes the name WhereQuery gives, so that the first data set is dbx by
    // default.
    if (queries.front().Name.empty()) queries.front().Name = "dbx";
    for (TPrintDataSet& more : MoreQueries(where)) queries.push_back(std::move(more));
    // AlsoRead is copied and not moved, because the form may be confirmed again. Its queries come
    // last, after the main one and those of MoreQueries.
    queries.insert(queries.end(), AlsoRead.begin(), AlsoRead.end());
    TPrintVariables variables;
    // Only a form with a store criterion has these two variables. With its switch cleared they are
    // sent as empty texts rather than left out.
    if (store_) {
        const bool ticked = store_->Ticked();
        variables.emplace_back("StoreID", report::Value::Text(ticked ? store_->F1.Text() : std::string()));
        variables.emplace_back("StoreName", report::Value::Text(ticked ? store_->StoreName.Text() : std::string()));
    }
    AddVariables(variables);
    lastVariables_ = variables;
    // The lambdas copy variables because that local ends with Confirm. Compose also captures the
    // form, so the form must outlive the print it describes.
    lastPrint_ = TDocumentPrint{.ScreenKey = screenKey_,
                                .Right = TPrintRight::Silent,
                                .DataSets = std::move(queries),
                                .Compose =
                                    [this, variables](TPrintData& data) {
                                        Compose(data);
                                        // Starts again from the copied variables before adding
                                        // what composing produced, so composing twice does not
                                        // pile up duplicates.
                                        lastVariables_ = variables;
                                        lastVariables_.insert(lastVariables_.end(), data.Variables.begin(),
                                                              data.Variables.end());
                                    },
                                .Layout = LayoutName(),
                                .Variables = [variables](const TPrintData&) { return variables; },
                                .EmptyPrints = true};
    // A fresh object keeps the rows of an earlier run out of this one. KeepRows has to be set
    // after the reset, which would otherwise wipe it.
    lastData_ = TPrintData();
    lastData_.KeepRows = KeepRows;
    RunDocumentPrint(lastPrint_, lastData_);
}

// ---- Switches and choices ----

TCriteriaFlag::TCriteriaFlag(TCriteriaReportForm& form, std::string name, std::string captionA, std::string captionE,
                             TRowPlace place)
    : ui::TUniCheckBox(form.pnlCriteria, std::move(name)) {
    int left = 0;
    const int top = form.PlaceRow(place, kRowHeight, left);
    // Stops 8 short of the next flag's left edge, so captions on one row do not touch.
    Row(*this, left, top, kFlagWidth - 8);
    form.Texts().Caption(*this, std::move(captionA), std::move(captionE));
}

// A group of radio buttons across the full width. ItemIndex is the position in items, the same in
// both languages. columns must be at least 1, as it divides.
TCriteriaChoice::TCriteriaChoice(TCriteriaReportForm& form, std::string name, std::string captionA,
                                 std::string captionE, std::vector<std::pair<std::string, std::string>> items,
                                 int columns)
    : ui::TUniRadioGroup(form.pnlCriteria, std::move(name)) {
    // Rounds up to whole lines: 5 items in 2 columns give (5 + 1) / 2 = 3 lines, a height of 34 +
    // 72 = 106, and 112 reserved on the form.
    const int lines = (int(items.size()) + columns - 1) / columns;
    const int height = 34 + 24 * lines;
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, height + 6, left);
    SetBounds(left, top + kBoxTop, kFormWidth - 2 * kCaptionLeft, height);
    Columns = columns;
    ItemIndex = 0;
    std::string arabic, english;
    // Each language's items travel as one text split again at the bar. An item must therefore hold
    // no bar, and the first must not be empty, or the separator after it is lost and the indexes
    // shift.
    for (const auto& [a, e] : items) {
        arabic += (arabic.empty() ? "" : "|") + a;
        english += (english.empty() ? "" : "|") + e;
    }
    form.Texts()
        .Caption(*this, std::move(captionA), std::move(captionE))
        .Text([this](const std::string& texts) { Items = SplitText(texts, '|'); }, arabic, english);
}

// ---- The store ----

TStoreCriterion::TStoreCriterion(TCriteriaReportForm& form, TEntry entry, bool switchable)
    : C1(form.pnlCriteria, "C1"),
      lblStore(form.pnlCriteria, "lblStore"),
      F1(form.pnlCriteria, "F1"),
      B1(form.pnlCriteria, "B1"),
      StoreName(form.pnlCriteria, "StoreName"),
      form_(form),
      entry_(entry),
      switchable_(switchable) {
    // The switch and lblStore share one place; whether the criterion is switchable decides which
    // of them is visible.
    const int top = CriterionRow(form, C1, F1, B1, StoreName);
    Row(lblStore, kCaptionLeft, top + 3, kCaptionWidth);
    // The store applies from the start; only a switchable one may be cleared.
    C1.Checked = true;
    C1.Visible = switchable;
    lblStore.Visible = !switchable;
    // A single store takes digits only, so neither a list nor a range can be typed. The list and
    // range entries share the wider filter.
    F1.KeyFilter = entry == TEntry::One ? ui::TKeyFilter::Digits() : kNumbersAndRanges;
    form.Texts().Caption(C1, "رقم المستودع", "Store number").Caption(lblStore, "رقم المستودع", "Store number");
    F1.OnChange = [this] { F1Change(); };
    B1.OnClick = [this] { B1Click(); };
    form.SpaceClicks(F1, [this] { B1Click(); });
    // Registers this criterion with the form, which reads its number and name for the StoreID and
    // StoreName variables when printing.
    form.SetStoreCriterion(this);
    const int32_t current = UniMainModule().CurrStore_id;
    // The session's current store is the starting value; a number of 0 or less means none and
    // leaves the edit blank.
    F1.Text = current > 0 ? std::to_string(current) : std::string();
    // Called directly so that the name is filled whether or not the assignment above raised
    // OnChange.
    F1Change();
}

void TStoreCriterion::F1Change() {
    StoreName.Text = NameByNumber("Stores", "Store_name", "Store_nameE", "Store_id", F1.Text);
}

void TStoreCriterion::B1Click() {
    // With the switch cleared neither the button nor Space opens the picker.
    if (!C1.Checked) return;
    ShowSelectUserStore(
        [this](TUniFormSelectStore& picker, ui::TModalResult result) {
            if (result != ui::mrOk || picker.SelectedStoreId <= 0) return;
            // A pick replaces what the edit held, in the list and range entries too. The name is
            // written after the number, so the picker's name stands over whatever F1Change looked
            // up.
            F1.Text = std::to_string(picker.SelectedStoreId);
            StoreName.Text = SessionName(picker.SelectedStoreName, picker.SelectedStoreNameE);
            F1.SetFocus();
        },
        UniMainModule().UserInfo.User_ID);
}

// Refuses a blank store, then checks the numbers against the stores the user is allowed. A
// switchable criterion that was cleared needs no check, because Criteria then limits the report to
// the allowed stores by itself.
void TStoreCriterion::Check(std::string_view message) {
    if (!C1.Checked && switchable_) return;
    if (!C1.Checked || IsBlank(F1.Text())) form_.Refuse(message, &F1);
    if (entry_ == TEntry::Ranges)
        CheckStoreRangesAllowed(F1.Text());
    else
        CheckStoresAllowed(F1.Text());
}

// With the switch off the report covers the user's allowed stores and not every store. With it on,
// the typed numbers apply together with that same limit.
SqlCondition TStoreCriterion::Criteria(std::string_view column) const {
    if (!C1.Checked) return AllowedStoresCriteria(column);
    SqlCondition where = entry_ == TEntry::List ? BuildNumberListCriteria(F1.Text(), column)
                                                : BuildNumberRangeCriteria(F1.Text(), column);
    AppendCriteria(AllowedStoresCriteria(column), where, true);
    return where;
}

// The one store in the edit, or 0 when it is blank or holds something that is not a single number.
// The switch is not consulted, so callers test that themselves.
int32_t TStoreCriterion::Store() const { return ReadInteger32(TrimCopy(F1.Text())).value_or(0); }

// ---- Numbers ----

TTypedCriterion::TTypedCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                                 std::string captionE, int width)
    : C(form.pnlCriteria, "C" + n), F(form.pnlCriteria, "F" + n), form_(form) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(C, left, top, kCaptionWidth);
    Row(F, kValueLeft, top, width);
    form.Texts().Caption(C, std::move(captionA), std::move(captionE));
}

// Text left beside a cleared switch is ignored, and so is its absence.
void TTypedCriterion::Check(std::string_view message) {
    if (C.Checked && IsBlank(F.Text())) form_.Refuse(message, &F);
}

// The edit has no picker, so it covers the button's column as well: 120 + 28 + 4 = 152, which ends
// at 337, where a button would.
TNumbersCriterion::TNumbersCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                                     std::string captionE, bool ranges)
    : TTypedCriterion(form, n, std::move(captionA), std::move(captionE), kValueWidth + kButtonWidth + 4),
      ranges_(ranges) {
    F.KeyFilter = kNumbersAndRanges;
}

SqlCondition TNumbersCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    return ranges_ ? BuildNumberRangeCriteria(F.Text(), column) : BuildNumberListCriteria(F.Text(), column);
}

// ---- Dates ----

TDateCriterion::TDateCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                               std::string captionE, TEntry entry)
    : C(form.pnlCriteria, n.empty() ? "CDates" : "C" + n),
      PDate(form.pnlCriteria, "PDate"),
      lblDates(form.pnlCriteria, "lblDates"),
      lblFrom(PDate, "lblFrom"),
      lblTo(PDate, "lblTo"),
      DateRange_a(PDate, "DateRange_a"),
      DateRange_b(PDate, "DateRange_b"),
      btnPickDate_a(PDate, "btnPickDate_a"),
      btnPickDate_b(PDate, "btnPickDate_b"),
      btnClearDate_a(PDate, "btnClearDate_a"),
      btnClearDate_b(PDate, "btnClearDate_b"),
      form_(form),
      entry_(entry) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(C, left, top, kCaptionWidth);
    Row(lblDates, left, top + 3, kCaptionWidth);
    // The date controls are children of this panel, so their positions count from its corner.
    // Row's 3 then brings them level with the switch outside it.
    PDate.SetBounds(kValueLeft, top, kFormWidth - 10 - kValueLeft, kRowHeight);
    PDate.Border = false;
    // From [date][...][x]  To [date][...][x]
    int x = 0;
    // Lays out the two bounds alike, 196 apart. The first spans 0 to 184 and the second 196 to
    // 380, inside a panel 405 wide.
    for (auto [label, edit, pick, clear] : {std::tuple{&lblFrom, &DateRange_a, &btnPickDate_a, &btnClearDate_a},
                                            std::tuple{&lblTo, &DateRange_b, &btnPickDate_b, &btnClearDate_b}}) {
        Row(*label, x, 3, 34);
        Row(*edit, x + 36, 0, 96);
        Row(*pick, x + 134, 0, 24);
        Row(*clear, x + 160, 0, 24);
        // With picked dates the text is only a display of BoundA and BoundB, so typing is barred
        // to keep them in step. With typed dates the text is the value, and Range does not read
        // the bounds.
        edit->ReadOnly = entry == TEntry::Picked;
        x += 196;
    }
    // An empty n makes a period that always applies. The switch is then hidden but ticked, so each
    // test of C.Checked still works, and a label takes its place.
    const bool always = n.empty();
    C.Visible = !always;
    C.Checked = always;
    lblDates.Visible = always;
    btnPickDate_a.OnClick = [this] { Pick(BoundA, DateRange_a); };
    btnPickDate_b.OnClick = [this] { Pick(BoundB, DateRange_b); };
    btnClearDate_a.OnClick = [this] { Clear(BoundA, DateRange_a); };
    btnClearDate_b.OnClick = [this] { Clear(BoundB, DateRange_b); };
    // Registered with the form, so the order of the dates is checked even when a form never calls
    // Check. The lambda holds this, so the criterion must stay where it was built.
    form.AddRangeCheck([this] {
        if (C.Checked) CheckOrder();
    });
    // The captions go to both the switch and the label, so they are copied and not moved.
    form.Texts()
        .Caption(C, captionA, captionE)
        .Caption(lblDates, captionA, captionE)
        .Caption(lblFrom, "من", "From")
        .Caption(lblTo, "إلى", "To")
        .Caption(btnPickDate_a, "...", "...")
        .Caption(btnPickDate_b, "...", "...")
        .Text([this](const std::string& t) { btnClearDate_a.Hint = btnClearDate_b.Hint = t; }, "مسح التاريخ",
              "Clear the date");
}

// bound is BoundA or BoundB, captured by reference; the criterion must outlive the open calendar.
void TDateCriterion::Pick(int32_t& bound, ui::TUniEdit& edit) {
    PickDateInto(form_, edit, [&bound](int32_t date) { bound = date; });
}

// Sets the numbers and the texts together: picked entry is read from the bounds, typed entry from
// the edits.
void TDateCriterion::SetRange(int32_t from, int32_t to) {
    BoundA = from;
    BoundB = to;
    DateRange_a.Text = CriteriaDateText(from);
    DateRange_b.Text = CriteriaDateText(to);
}

// A bound of 0 stands for no date, which is what Check and CheckOrder test.
void TDateCriterion::Clear(int32_t& bound, ui::TUniEdit& edit) {
    bound = 0;
    edit.Text = "";
}

// Picked entry requires both dates. Typed entry checks only the order here and leaves the reading
// of the texts to ParseDateRange.
void TDateCriterion::Check(std::string_view missing) {
    if (!C.Checked) return;
    if (entry_ == TEntry::Typed) {
        CheckOrder();
        return;
    }
    // The focus goes to the picker button of the first missing bound, as the edits are read-only.
    // A caller with no wording of its own gets the general message.
    if (BoundA == 0 || BoundB == 0)
        form_.Refuse(missing.empty()
                         ? SessionBiText("اختر تاريخي بداية الفترة ونهايتها.", "Choose both dates of the range.")
                         : std::string(missing),
                     BoundA == 0 ? &btnPickDate_a : &btnPickDate_b);
    CheckOrder();
}

void TDateCriterion::CheckOrder() {
    // A bound not picked is the member's to refuse (or to read as the one day picked).
    if (entry_ == TEntry::Picked && (BoundA == 0 || BoundB == 0)) return;
    const TDateRange range = Range();
    // Equal dates pass as a period of one day. The focus goes to what the user can act on: the
    // edit when dates are typed, the button when they are picked.
    form_.CheckRangeOrder(range.fromDate > range.toDate, true,
                          entry_ == TEntry::Typed ? static_cast<ui::TUniControl*>(&DateRange_a) : &btnPickDate_a);
}

void TDateCriterion::StartToday() {
    BoundA = BoundB = TodayIntDate();
    DateRange_a.Text = DateRange_b.Text = CriteriaDateText(BoundA);
}

// Typed entry joins both texts with a space and has them parsed as one range; picked entry takes
// the stored bounds. Either way both ends go through StoredIntDate, so the order check and the
// condition see them after the same conversion.
TDateRange TDateCriterion::Range() const {
    TDateRange range = entry_ == TEntry::Typed ? ParseDateRange(DateRange_a.Text() + " " + DateRange_b.Text())
                                               : TDateRange{BoundA, BoundB};
    return {StoredIntDate(range.fromDate), StoredIntDate(range.toDate)};
}

// Dates are whole numbers in year, month, day order and are written straight into the text:
// 20240101 and 20240131 give "Between 20240101 And 20240131", both days included. A period of one
// day becomes a plain equality.
SqlCondition TDateCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    const TDateRange range = Range();
    const std::string field(column);
    if (range.fromDate == range.toDate) return {field + " = " + std::to_string(range.fromDate), {}};
    return {field + " Between " + std::to_string(range.fromDate) + " And " + std::to_string(range.toDate), {}};
}

// ---- Lists and status ----

TCriteriaList::TCriteriaList(TCriteriaReportForm& form, const std::string& name, std::string captionA,
                             std::string captionE, std::vector<std::pair<std::string, std::string>> items,
                             bool firstChosen)
    : lblList(form.pnlCriteria, "lbl" + name), Combo(form.pnlCriteria, name) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(lblList, left, top + 3, kCaptionWidth);
    Row(Combo, kValueLeft, top, 220);
    std::string arabic, english;
    for (const auto& [a, e] : items) {
        arabic += (arabic.empty() ? "" : "|") + a;
        english += (english.empty() ? "" : "|") + e;
    }
    form.Texts()
        .Caption(lblList, std::move(captionA), std::move(captionE))
        .Text(
            [this, firstChosen](const std::string& texts) {
                // The items exist only once this callback has run, so the first one is chosen here
                // and not in the constructor. With firstChosen false the list starts with nothing
                // chosen.
                Combo.SetItems(SplitText(texts, '|'));
                if (firstChosen) Combo.SetItemIndex(0);
            },
            arabic, english);
}

TStatusTexts ActiveStatusTexts() {
    return {{"جميع السجلات", "All records"}, {"الفعالة فقط", "Active only"}, {"غير الفعالة فقط", "Non-active only"}};
}

// The order all, deleted, undeleted must match the choices 0, 1 and 2 that DeletedStateCriteria
// reads from the list's index.
TStatusCriterion::TStatusCriterion(TCriteriaReportForm& form, std::string name, bool firstChosen, TStatusTexts texts)
    : TCriteriaList(form, name, texts.caption.first, texts.caption.second, {texts.all, texts.deleted, texts.undeleted},
                    firstChosen) {}

SqlCondition TStatusCriterion::Criteria(std::string_view column) const {
    return DeletedStateCriteria(Combo.ItemIndex(), column);
}

// ---- One entry of a list ----

TComboCriterion::TComboCriterion(TCriteriaReportForm& form, std::string switchName, std::string comboName,
                                 std::string captionA, std::string captionE)
    : C(form.pnlCriteria, std::move(switchName)), Combo(form.pnlCriteria, std::move(comboName)), form_(form) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(C, left, top, kCaptionWidth);
    Row(Combo, kValueLeft, top, kFormWidth - 10 - kValueLeft);
    form.Texts().Caption(C, std::move(captionA), std::move(captionE));
}

// The constructor leaves the list empty, so a form has to call this before an entry can be chosen.
void TComboCriterion::Fill(std::string_view sql, std::string_view codeColumn, std::string_view arabicColumn,
                           std::string_view englishColumn) {
    FillComboBox(Combo, sql, codeColumn, arabicColumn, englishColumn);
}

// Only an entry of the list counts, so a ticked criterion with nothing chosen is refused.
void TComboCriterion::Check(std::string_view message) {
    if (C.Checked && Combo.ItemIndex() < 0) form_.Refuse(message, &Combo);
}

SqlCondition TComboCriterion::Criteria(std::string_view column) const {
    if (!C.Checked || Combo.ItemIndex() < 0) return {};
    const std::string code = TrimCopy(ComboSelectedCode(Combo));
    // A code that reads as a number is bound as one, and any other code as text: 12 goes as a
    // number, A1 as a string.
    const std::optional<int32_t> number = ReadInteger32(code);
    return {std::string(column) + " = ?", {number ? Variant(*number) : Variant(code)}};
}

// ---- Parties ----

const TPartyKind& VendorParty() {
    // Built on the first call and kept for the rest of the program, so a criterion may refer to it
    // freely. The column names go into SQL as text; the edit names become the names of the
    // controls.
    static const TPartyKind kind{
        .Table = "Vendors",
        .IdColumn = "Vendor_id",
        .CodeColumn = "Vendor_Code",
        .NameColumnA = "Vendor_name",
        .NameColumnE = "Vendor_nameE",
        .CodeEditName = "VendorCode",
        .NameEditName = "VendorName",
        .Pick =
            [](TPartyKind::TChosen chosen) {
                ShowSelectVendor(
                    [chosen](TUniFormSelectVendor& picker, ui::TModalResult result) {
                        // Number 0 is accepted because party 0 exists, whereas the store pickers
                        // require a number above 0.
                        if (result == ui::mrOk && picker.Vendor_id >= 0)
                            chosen(picker.Vendor_id, picker.Vendor_Code, picker.Vendor_name, picker.Vendor_nameE);
                    },
                    false);
            },
    };
    return kind;
}

const TPartyKind& CustomerParty() {
    static const TPartyKind kind{
        .Table = "Customers",
        .IdColumn = "Cust_id",
        .CodeColumn = "Cust_Code",
        .NameColumnA = "Cust_name",
        .NameColumnE = "Cust_nameE",
        .CodeEditName = "CustCode",
        .NameEditName = "CustName",
        .Pick =
            [](TPartyKind::TChosen chosen) {
                ShowSelectCust(
                    [chosen](TUniFormSelectCust& picker, ui::TModalResult result) {
                        // As for vendors, customer 0 is a real choice and only a negative number
                        // means none.
                        if (result == ui::mrOk && picker.Cust_id >= 0)
                            chosen(picker.Cust_id, picker.Cust_Code, picker.Cust_name, picker.Cust_nameE);
                    },
                    false);
            },
    };
    return kind;
}

TPartyCriterion::TPartyCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                                 std::string captionE, const TPartyKind& kind, bool list)
    : TPartyCriterion(form, n, std::move(captionA), std::move(captionE), kind,
                      list ? TPartyEntry::List : TPartyEntry::One) {}

TPartyCriterion::TPartyCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                                 std::string captionE, const TPartyKind& kind, TPartyEntry entry)
    : C(form.pnlCriteria, "C" + n),
      lblParty(form.pnlCriteria, "lblParty" + n),
      Code(form.pnlCriteria, kind.CodeEditName),
      F(form.pnlCriteria, "F" + n),
      B(form.pnlCriteria, "B" + n),
      Name(form.pnlCriteria, kind.NameEditName),
      form_(form),
      kind_(kind),
      entry_(entry) {
    const int top = CriterionRow(form, C, Code, B, Name);
    Row(lblParty, kCaptionLeft, top + 3, kCaptionWidth);
    // Code shows the codes a user knows, while F holds the matching numbers, from which the
    // condition is built. F is never shown, so only BClick and CodeChange fill it.
    F.Visible = false;
    F.Enabled = false;
    // As with an always-on period, the hidden switch stays ticked so that tests of C.Checked hold.
    const bool always = entry == TPartyEntry::Always;
    C.Checked = always;
    C.Visible = !always;
    lblParty.Visible = always;
    form.Texts().Caption(C, captionA, captionE).Caption(lblParty, captionA, captionE);
    Code.OnChange = [this] { CodeChange(); };
    B.OnClick = [this] { BClick(); };
    form.SpaceClicks(Code, [this] { BClick(); });
}

// F has no OnChange handler, so whoever changes it calls this. For several numbers the name comes
// out empty.
void TPartyCriterion::FChange() {
    Name.Text = NameByNumber(kind_.Table, kind_.NameColumnA, kind_.NameColumnE, kind_.IdColumn, F.Text);
}

// Keeps F in step with the visible code. In the One and List entries typing empties F, so Check
// then refuses until a party is picked; only the Always entry looks a typed code up.
void TPartyCriterion::CodeChange() {
    // A change event that merely reports the text the picker wrote must not clear the numbers that
    // came with it. A blank code gets no such pass, so emptying the edit drops the party.
    if (Code.Text() == picked_ && !IsBlank(Code.Text())) return;
    // A code typed over (or emptied) names no party the numbers stand for; a party that
    // always applies is the one whose code was typed, if any.
    picked_.clear();
    F.Text = "";
    if (entry_ == TPartyEntry::Always && !IsBlank(Code.Text())) {
        // Read directly: a look-up that finds nothing gives 0, and party 0 exists.
        db::Params values;
        // SameKeyCondition also fills values, so it has to run before the query that uses them.
        const std::string where = SameKeyCondition(kind_.CodeColumn, TrimCopy(Code.Text()), values);
        const db::RecordSet found =
            SessionDb().Query("Select " + kind_.IdColumn + " From " + kind_.Table + " Where " + where, values);
        // Exactly one match is needed. A code that no party has, or that several share, leaves F
        // blank and Check refuses it.
        if (found.RowCount() == 1) F.Text = found.Value(0, 0).AsString();
    }
    FChange();
}

void TPartyCriterion::BClick() {
    if (!C.Checked) return;
    kind_.Pick([this](int32_t id, std::string code, std::string nameA, std::string nameE) {
        const bool list = entry_ == TPartyEntry::List;
        // In a list the number and the code are appended together, so the two edits name the same
        // parties in the same order: F 3,7 beside two codes.
        F.Text = list ? AppendToList(F.Text(), std::to_string(id)) : std::to_string(id);
        Code.Text = list ? AppendToList(Code.Text(), code) : code;
        picked_ = Code.Text;
        FChange();
        // Comes after FChange, which yields no name for a list. The edit thus shows the party
        // picked last.
        Name.Text = SessionName(nameA, nameE);
        Code.SetFocus();
    });
}

void TPartyCriterion::Check(std::string_view message) {
    if (!C.Checked) return;
    // Tests F and not the code, since a typed code may stand for no party. The focus goes to Code
    // because F is hidden.
    if (IsBlank(F.Text())) form_.Refuse(message, &Code);
    // A single party must still have its row; the parties of a list are not looked up.
    if (entry_ != TPartyEntry::List &&
        UniMainModule().Conn.DCount(kind_.Table, kind_.IdColumn + " = ?", {TrimCopy(F.Text())}) == 0)
        form_.Refuse(message, &Code);
}

SqlCondition TPartyCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    return BuildNumberRangeCriteria(F.Text(), column);
}

// Gives 0 when F is blank or holds a list. Since party 0 exists, 0 alone does not mean that no
// party was chosen; Check tells the two apart.
int32_t TPartyCriterion::Party() const { return ReadInteger32(TrimCopy(F.Text())).value_or(0); }

// ---- Typed texts, months and amounts ----

TTextCriterion::TTextCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                               std::string captionE, int maxLength, TMatch match)
    : TTypedCriterion(form, n, std::move(captionA), std::move(captionE), kFormWidth - 14 - kValueLeft), match_(match) {
    F.MaxLength = maxLength;
}

// In Pattern mode StarPattern prepares the text for a Like search, and SearchLikeCondition adds
// its parameters to where.params. Otherwise the column must equal the text exactly as typed, with
// no trimming.
SqlCondition TTextCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    SqlCondition where;
    if (match_ == TMatch::Pattern)
        where.text = SearchLikeCondition(column, StarPattern(F.Text()), where.params);
    else
        where = {std::string(column) + " = ?", {F.Text()}};
    return where;
}

TMonthCriterion::TMonthCriterion(TCriteriaReportForm& form)
    : lblYear(form.pnlCriteria, "lblYear"),
      lblMonth(form.pnlCriteria, "lblMonth"),
      Year_id(form.pnlCriteria, "Year_id"),
      Month_id(form.pnlCriteria, "Month_id") {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(lblYear, left, top + 3, kCaptionWidth);
    Row(Year_id, kValueLeft, top, 60);
    Row(lblMonth, kValueLeft + 76, top + 3, 60);
    Row(Month_id, kValueLeft + 140, top, 180);
    Year_id.MaxLength = 4;
    Year_id.KeyFilter = ui::TKeyFilter::Digits();
    form.Texts().Caption(lblYear, "السنة", "Year").Caption(lblMonth, "الشهر", "Month");
    FillComboBoxLang(IsArabicSession(), Month_id, "Select * From LMonth Order By Item_id", "Item_id", "Name_a",
                     "Name_e");
    const int32_t today = TodayIntDate();
    // Takes the year and month out of the date number: 20240315 / 10000 = 2024, and 20240315 / 100
    // % 100 = 3, which is index 2.
    Year_id.Text = std::to_string(today / 10000);
    Month_id.SetItemIndex(today / 100 % 100 - 1);
}

void TMonthCriterion::CheckYear(TCriteriaReportForm& form, std::string_view yearMessage) {
    CheckLedgerYear(form, Year_id, yearMessage);
}

int32_t TMonthCriterion::Year() const { return ReadInteger32(TrimCopy(Year_id.Text())).value_or(0); }

// Counts by position, so it is right only while LMonth lists the months in order from January. 0
// means none chosen.
int TMonthCriterion::Month() const { return Month_id.ItemIndex() < 0 ? 0 : Month_id.ItemIndex() + 1; }

// Reads the code written before the colon of the chosen entry, so it follows LMonth's own Item_id
// where Month follows the position.
int TMonthCriterion::MonthCode() const {
    if (Month_id.ItemIndex() < 0) return 0;
    return ReadInteger32(TrimCopy(ExtractToken(Month_id.Text(), ":"))).value_or(0);
}

std::string TMonthCriterion::MonthAndYear(bool rightToLeft) const {
    return GregorianMonthName(Month(), rightToLeft) + " " + Year_id.Text();
}

namespace {

// A bound: nullopt when blank, the amount, or no value at all when it is no amount.
std::optional<std::optional<Currency>> AmountBound(const ui::TUniEdit& edit) {
    const std::string text = TrimCopy(edit.Text());
    // The blank bound must be wrapped like this. A plain nullopt would empty the outer optional,
    // which stands for text that is no amount, and blank bounds would be refused.
    if (text.empty()) return std::optional<Currency>();
    std::optional<Currency> amount = Currency::Parse(text);
    if (!amount) return std::nullopt;
    return amount;
}

}  // namespace

TAmountRangeCriterion::TAmountRangeCriterion(TCriteriaReportForm& form, const std::string& fromName,
                                             const std::string& toName, std::string captionA, std::string captionE)
    : lblRange(form.pnlCriteria, "lblRange"),
      lblFrom(form.pnlCriteria, "lbl" + fromName),
      lblTo(form.pnlCriteria, "lbl" + toName),
      From(form.pnlCriteria, fromName),
      To(form.pnlCriteria, toName),
      form_(form) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(lblRange, left, top + 3, kCaptionWidth);
    Row(lblFrom, kValueLeft, top + 3, 34);
    Row(From, kValueLeft + 36, top, 120);
    Row(lblTo, kValueLeft + 196, top + 3, 34);
    Row(To, kValueLeft + 232, top, 120);
    // The hyphen is admitted here as a minus sign, not for ranges; each bound has an edit of its
    // own.
    From.KeyFilter = To.KeyFilter = ui::TKeyFilter::Only("0123456789.-");
    form.AddRangeCheck([this] {
        const auto from = AmountBound(From), to = AmountBound(To);
        // Compares only when both bounds are present and readable, and equal bounds pass. An
        // unreadable one is left to Check.
        form_.CheckRangeOrder(from && to && *from && *to && **from > **to, false, &From);
    });
    form.Texts()
        .Caption(lblRange, std::move(captionA), std::move(captionE))
        .Caption(lblFrom, "من", "From")
        .Caption(lblTo, "إلى", "To");
}

// Refuses only text that is no amount. A blank bound passes and leaves that end of the range open.
void TAmountRangeCriterion::Check(std::string_view message) {
    if (!AmountBound(From)) form_.Refuse(message, &From);
    if (!AmountBound(To)) form_.Refuse(message, &To);
}

// Each bound given adds one test: 100 with a blank end yields only the >= part, and two blanks
// yield no condition. An unreadable bound is skipped here without a word, so Check must have run
// before.
SqlCondition TAmountRangeCriterion::Criteria(std::string_view expression) const {
    SqlCondition where;
    const auto from = AmountBound(From), to = AmountBound(To);
    if (from && *from) AppendCriteria({std::string(expression) + " >= ?", {**from}}, where, true);
    if (to && *to) AppendCriteria({std::string(expression) + " <= ?", {**to}}, where, true);
    return where;
}

// ---- Codes ----

TCodeCriterion::TCodeCriterion(TCriteriaReportForm& form, std::string name, std::string captionA, std::string captionE,
                               std::string_view sql, std::string_view codeColumn, std::string_view nameColumnA,
                               std::string_view nameColumnE)
    : lblCode(form.pnlCriteria, "lbl" + name), Combo(form.pnlCriteria, name), form_(form) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(lblCode, left, top + 3, kCaptionWidth);
    Row(Combo, kValueLeft, top, 260);
    // The code may be typed as well as chosen, and cleared to mean every code.
    Combo.Style = ui::csDropDown;
    FillComboBoxLang(IsArabicSession(), Combo, sql, codeColumn, nameColumnA, nameColumnE);
    form.Texts().Caption(lblCode, std::move(captionA), std::move(captionE));
}

bool TCodeCriterion::Blank() const { return IsBlank(Combo.Text()); }

// For forms where a code is required. Where a blank may mean every code, the form does not call
// it.
void TCodeCriterion::Check(std::string_view message) {
    if (Blank()) form_.Refuse(message, &Combo);
}

// Returns the chosen code, nullopt for a blank, and throws TCriteriaError for anything else.
// Confirm turns that into a refusal when this runs inside its checks or BuildCondition; other
// callers must catch it themselves.
std::optional<int32_t> TCodeCriterion::Code() const {
    if (Blank()) return std::nullopt;
    // Accepts a bare number and a whole entry alike: what stands before the colon is the code.
    const std::string typed = TrimCopy(ExtractToken(TrimCopy(Combo.Text()), ":"));
    std::optional<int32_t> code = ReadInteger32(typed);
    if (!code) throw TCriteriaError(CriteriaMessages().noNumbers);
    // A number typed that no entry has would select nothing, and the report would print
    // empty as if there were nothing to report.
    for (const std::string& item : Combo.Items())
        if (ReadInteger32(TrimCopy(ExtractToken(item, ":"))) == code) return code;
    const std::string number = std::to_string(*code) + ".";
    throw TCriteriaError(TBiText{"اختر بندا من القائمة: لا يوجد بند بالرقم " + number,
                                 "Choose an entry of the list: none has the number " + number});
}

// A blank code restricts nothing, while an unknown one throws in Code before any condition is
// built.
SqlCondition TCodeCriterion::Criteria(std::string_view column) const {
    const std::optional<int32_t> code = Code();
    if (!code) return {};
    return {std::string(column) + " = ?", {*code}};
}

// ---- Lists filled by pickers ----

TListCriterion::TListCriterion(TCriteriaReportForm& form, const std::string& n, std::string nameEdit,
                               std::string captionA, std::string captionE, ui::TKeyFilter filter,
                               const std::string& switchName)
    : C(form.pnlCriteria, switchName.empty() ? "C" + n : switchName),
      F(form.pnlCriteria, "F" + n),
      B(form.pnlCriteria, "B" + n),
      Name(form.pnlCriteria, std::move(nameEdit)),
      form_(form) {
    CriterionRow(form, C, F, B, Name);
    F.KeyFilter = std::move(filter);
    form.Texts().Caption(C, std::move(captionA), std::move(captionE));
    // The handlers reach FChange and Pick only when an event arrives. Called from this constructor
    // they would not reach the derived class's versions.
    F.OnChange = [this] { FChange(); };
    B.OnClick = [this] {
        if (C.Checked) Pick();
    };
    form.SpaceClicks(F, [this] {
        if (C.Checked) Pick();
    });
}

void TListCriterion::FChange() { Name.Text = LookUpName(F.Text); }

void TListCriterion::Check(std::string_view message) {
    if (C.Checked && IsBlank(F.Text())) form_.Refuse(message, &F);
}

// Puts a picked value into the edit: a 9 picked after 4 gives 4,9, or just 9 when PickReplaces is
// set.
void TListCriterion::Append(std::string_view value, std::string name) {
    F.Text = PickReplaces ? std::string(value) : AppendToList(F.Text(), value);
    FChange();
    // FChange has just looked the whole text up, which finds no name for a list, so the picker's
    // own name is written over it last.
    if (!name.empty()) Name.Text = std::move(name);
    F.SetFocus();
}

// Items.

TItemCriterion::TItemCriterion(TCriteriaReportForm& form, const std::string& n, bool barcode, bool unit, TEntry entry)
    : TListCriterion(form, n, "ItemName", "رقم الصنف", "Item number", ui::TKeyFilter()),
      lblUnit(form.pnlCriteria, "lblUnit"),
      xUnit(form.pnlCriteria, "xUnit"),
      lblItem(form.pnlCriteria, "lblItem"),
      barcode_(barcode),
      one_(entry == TEntry::One) {
    lblItem.Visible = one_;
    if (one_) {
        // The item always applies; codes and barcodes hold 15 characters.
        C.Checked = true;
        C.Visible = false;
        // Takes over the hidden switch's place, which CriterionRow set in the base constructor.
        lblItem.SetBounds(C.Left, C.Top + 3, C.Width, C.Height);
        F.MaxLength = 15;
        // Replaces the base class's handler with one that does nothing, so with a single item
        // Space does not open the picker; the button still does.
        form.SpaceClicks(F, [] {});
        form.Texts().Caption(lblItem, "رقم الصنف", "Item number");
    }
    // Both controls always exist, but they take up a row only when a unit was asked for.
    lblUnit.Visible = xUnit.Visible = unit;
    if (unit) {
        int left = 0;
        const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
        // Set 20 in from the item's caption and 20 narrower, so the right edges still meet.
        Row(lblUnit, left + 20, top + 3, kCaptionWidth - 20);
        Row(xUnit, kValueLeft, top, kValueWidth);
        xUnit.ReadOnly = true;
        form.Texts()
            .Caption(lblUnit, "الوحدة", "Unit")
            .Text([this](const std::string& t) { xUnit.EmptyText = t; }, "مسافة: الوحدات", "Space: units");
        form.SpaceClicks(xUnit, [this] { PickUnit(); });
    }
}

// Looks the text up whole, because an item number is kept as text and need not be numeric. A list
// matches no item and gives no name.
std::string TItemCriterion::LookUpName(const std::string& text) {
    if (IsBlank(text)) return {};
    return NameOf(UniMainModule().Conn.DLookup("Items", IsArabicSession() ? "Name_a" : "Name_e", "Item_id = ?",
                                               {TrimCopy(text)}));
}

// Finds the item for what was typed, turning a barcode into its item number when the criterion
// accepts barcodes.
void TItemCriterion::FChange() {
    // Writing F.Text below may raise OnChange and come back here; the flag ends that inner call.
    if (lookingUp_) return;
    lookingUp_ = true;
    // The destructor lowers the flag on every way out, an exception included. Were it left raised,
    // later changes would be ignored.
    struct TClear {
        bool& flag;
        ~TClear() { flag = false; }
    } clear{lookingUp_};
    // Cleared before the search, so that a failed one does not leave the previous item's name or
    // unit beside the new text.
    Name.Text = "";
    xUnit.Text = "";
    UnitId = 0;
    if (barcode_ && !IsBlank(F.Text())) {
        std::string itemId;
        // The item may come back in itemId or through the callback, which uses TakeItem. An empty
        // itemId leaves the typed text in place.
        FindItemByBarcode([this](const std::string& chosen) { TakeItem(chosen); }, UniMainModule().Conn,
                          TrimCopy(F.Text()), true, itemId);
        if (!itemId.empty()) F.Text = itemId;
    }
    Name.Text = LookUpName(F.Text);
}

// FChange is called directly so that the name is refreshed even if the assignment raises no event.
// Inside a running lookup the call returns at once and the outer FChange finishes the work.
void TItemCriterion::TakeItem(const std::string& itemId) {
    F.Text = itemId;
    FChange();
}

void TItemCriterion::Pick() {
    ShowSelectItem(
        [this](TUniFormSelectItem& picker, ui::TModalResult result) {
            if (result != ui::mrOk || IsBlank(picker.SelectedItemId)) return;
            // A list gains the picked item at its end; the single-item edit has its content
            // replaced.
            if (!one_) {
                Append(picker.SelectedItemId, SessionName(picker.SelectedNameA, picker.SelectedNameE));
                return;
            }
            TakeItem(picker.SelectedItemId);
            F.SetFocus();
        },
        0);
}

void TItemCriterion::Check(std::string_view message) {
    TListCriterion::Check(message);
    // Only a single item is checked for existence; the entries of a list are taken as typed. The
    // blank case was refused just before.
    if (one_ && C.Checked && !UniMainModule().Stock->ItemExists(ItemId())) form_.Refuse(message, &F);
}

std::string TItemCriterion::ItemId() const { return TrimCopy(F.Text()); }

// Gives the quantity, cost and price of the chosen unit. It looks the whole edit up as one item
// number, so a list finds no row, and no row gives zeros.
TItemCriterion::TUnitValues TItemCriterion::ChosenUnit() const {
    if (!C.Checked || IsBlank(xUnit.Text())) return {};
    // The unit of the one item the edit holds; a look-up that finds nothing gives 0.
    const db::RecordSet unit = SessionDb().Query(
        "Select Qty, Cost, Price From Items_units Where Item_id = ? And Unit_id = ?", {ItemId(), int(UnitId)});
    if (unit.Empty()) return {Currency(), Currency(), Currency()};
    return {unit.Value(0, 0).AsCurrency(), unit.Value(0, 1).AsCurrency(), unit.Value(0, 2).AsCurrency()};
}

// Never below 1: no unit or a quantity of 0 gives 1, and a unit of 12 gives 12. A caller can
// therefore divide by it.
Currency TItemCriterion::UnitQty() const {
    const Currency qty = ChosenUnit().qty;
    return qty >= Currency(1) ? qty : Currency(1);
}

void TItemCriterion::PickUnit() {
    // A name is shown only for an item that was found, so it serves as proof that there is one
    // item whose units can be listed.
    if (!F.Enabled || IsBlank(Name.Text())) return;
    ShowSelectItemUnit(TrimCopy(F.Text()), [this](TUniFormSelectItemUnit& picker, ui::TModalResult result) {
        // The name is tested again because the item may have been changed while the picker was
        // open.
        if (result != ui::mrOk || picker.SelectedUnitId <= 0 || IsBlank(Name.Text())) return;
        UnitId = picker.SelectedUnitId;
        xUnit.Text = SessionName(picker.SelectedNameA, picker.SelectedNameE);
    });
}

// Item numbers are text, so this uses the text builder where groups and countries use the numeric
// one.
SqlCondition TItemCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    return BuildTextRangeCriteria(F.Text(), column);
}

// Groups.

TGroupCriterion::TGroupCriterion(TCriteriaReportForm& form, const std::string& n)
    : TListCriterion(form, n, "GroupName", "مجموعة محددة", "Specific group", kNumbersAndRanges) {}

std::string TGroupCriterion::LookUpName(const std::string& text) {
    return NameByNumber("IGroups", "Group_name", "Group_name_e", "Group_id", text);
}

void TGroupCriterion::Pick() {
    TUniFormSelectGroup& picker = UniFormSelectGroup();
    picker.ShowModal([this, &picker](ui::TModalResult result) {
        const int16_t group = picker.SelectedGroupId;
        // Cancelling, or confirming with no group selected, leaves the edit unchanged.
        if (result != ui::mrOk || group <= 0) return;
        // A group with groups below it stands for all of them (not for itself).
        std::string value = std::to_string(group);
        // Spaces are removed so that the list has the form a user could type, as in 4,5,6, which
        // the key filter would admit.
        if (UniMainModule().Conn.DCount("IGroups", "Parent_id = ?", {int(group)}) > 0)
            value = ReplaceWithFlags(UniMainModule().Stock->SubGroups(group), " ", "", rfReplaceAll);
        // The node's text is passed as the name because looking up a list of subgroups would give
        // none.
        Append(value, picker.SelectedNodeText);
    });
}

SqlCondition TGroupCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    return BuildNumberRangeCriteria(F.Text(), column);
}

// Countries.

TCountryCriterion::TCountryCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                                     std::string captionE, const std::string& switchName)
    : TListCriterion(form, n, "CountryName", std::move(captionA), std::move(captionE), kNumbersAndRanges, switchName) {}

std::string TCountryCriterion::LookUpName(const std::string& text) {
    return NameByNumber("LCountry", "Name_a", "Name_e", "Item_id", text);
}

void TCountryCriterion::Pick() {
    ShowSelectCountry([this](TUniFormSelectCountry& picker, ui::TModalResult result) {
        if (result != ui::mrOk || picker.Item_id <= 0) return;
        Append(std::to_string(picker.Item_id), SessionName(picker.Name_a, picker.Name_e));
    });
}

SqlCondition TCountryCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    return BuildNumberRangeCriteria(F.Text(), column);
}

// Months.

namespace {

// Month lists name Gregorian months and the ledgers file every posting under its Gregorian
// month, so a year that could only be Hijri would select nothing: it is refused in words that
// say so.
const TBiText kGregorianYear{"السنة تُكتب بالتقويم الميلادي (مثل 2024): الدفاتر تحفظ الأشهر الميلادية.",
                             "Type the year in the Gregorian calendar (as 2024): the ledgers keep Gregorian months."};

// Does not overlap the years LedgerYear accepts, so it only chooses the wording: 1445 is answered
// with the note on calendars, 1850 with the form's own message.
bool HijriRangeYear(int32_t year) { return year >= 1300 && year <= 1599; }

}  // namespace

// Accepts 1980 to 2099 and gives nullopt for anything else, such as a blank, 24 or 1445. Checking
// and building both go through it, so they agree on what a year is.
std::optional<int32_t> LedgerYear(const std::string& text) {
    const std::optional<int32_t> year = ReadInteger32(TrimCopy(text));
    if (!year || *year < 1980 || *year > 2099) return std::nullopt;
    return year;
}

// Once this returns, LedgerYear on the same text has a value, and callers dereference it on that
// ground.
void CheckLedgerYear(TCriteriaReportForm& form, ui::TUniEdit& edit, std::string_view yearMessage) {
    if (LedgerYear(edit.Text())) return;
    const std::optional<int32_t> year = ReadInteger32(TrimCopy(edit.Text()));
    // Only one message is ever shown, because this refusal does not return to the general one
    // below.
    if (year && HijriRangeYear(*year)) form.Refuse(kGregorianYear.Text(IsArabicSession()), &edit);
    form.Refuse(yearMessage, &edit);
}

TMonthRangeCriterion::TMonthRangeCriterion(TCriteriaReportForm& form)
    : lblFrom(form.pnlCriteria, "lblFrom"),
      lblYear1(form.pnlCriteria, "lblYear1"),
      lblTo(form.pnlCriteria, "lblTo"),
      lblYear2(form.pnlCriteria, "lblYear2"),
      F6(form.pnlCriteria, "F6"),
      F8(form.pnlCriteria, "F8"),
      F7(form.pnlCriteria, "F7"),
      F9(form.pnlCriteria, "F9"),
      form_(form) {
    // The numbering runs across the rows: F6 and F7 are the first month and year, F8 and F9 the
    // last.
    for (auto [label, month, yearLabel, year] :
         {std::tuple{&lblFrom, &F6, &lblYear1, &F7}, std::tuple{&lblTo, &F8, &lblYear2, &F9}}) {
        int left = 0;
        const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
        Row(*label, left, top + 3, kCaptionWidth);
        Row(*month, kValueLeft, top, kValueWidth + kButtonWidth + 4);
        Row(*yearLabel, kNameLeft, top + 3, 50);
        Row(*year, kNameLeft + 54, top, 70);
        year->MaxLength = 4;
        year->KeyFilter = ui::TKeyFilter::Digits();
        // An empty first entry: no month chosen.
        month->AddItem("", "");
    }
    const bool arabic = IsArabicSession();
    // Read once and added to both lists, each entry carrying its Item_id as the value that Month
    // reads back.
    const db::RecordSet months = SessionDb().Query("Select Item_id, Name_a, Name_e From LMonth Order By Item_id");
    for (size_t r = 0; r < months.RowCount(); ++r)
        for (ui::TUniComboBox* list : {&F6, &F8})
            list->AddCodeName(months.Value(r, 0).AsString(), months.Value(r, arabic ? 1 : 2).AsString());
    // Only the first year is filled in; the last one starts blank, which means the same year.
    F7.Text = std::to_string(YearOfIntDate(TodayIntDate()));
    form.Texts()
        .Caption(lblFrom, "من شهر", "From month")
        .Caption(lblTo, "إلى شهر", "To month")
        .Caption(lblYear1, "سنة", "Year")
        .Caption(lblYear2, "سنة", "Year");
}

// The empty first entry reads as 0, which stands for no month throughout this criterion.
int TMonthRangeCriterion::Month(const ui::TUniComboBox& list) {
    return ReadInteger32(list.SelectedValue()).value_or(0);
}

// Requires the first month and year; the last month and year may stay blank. A last year before
// the first is refused.
void TMonthRangeCriterion::Check(std::string_view monthMessage, std::string_view yearMessage,
                                 std::string_view durationMessage) {
    if (Month(F6) == 0) form_.Refuse(monthMessage, &F6);
    CheckLedgerYear(form_, F7, yearMessage);
    const int32_t first = *LedgerYear(F7.Text());
    std::optional<int32_t> last;
    if (!IsBlank(F9.Text())) {
        CheckLedgerYear(form_, F9, yearMessage);
        last = LedgerYear(F9.Text());
        if (*last < first) form_.Refuse(durationMessage, &F9);
    }
    // Months are compared only within one year. November 2023 to February 2024 passes although 2
    // is less than 11, and February is refused only when the years are equal or the second is
    // blank.
    if (Month(F8) != 0 && (!last || *last == first) && Month(F8) < Month(F6)) form_.Refuse(durationMessage, &F8);
}

// Builds the condition on the ledger's month and year columns, prefix being the table's alias. A
// range over several years has Or at its top level, so it needs brackets before anything is joined
// to it with And. Only integers go into the text.
SqlCondition TMonthRangeCriterion::Criteria(std::string_view prefix) const {
    const std::string month = std::string(prefix) + ".Month_id", year = std::string(prefix) + ".Year_id";
    const std::string m1 = std::to_string(Month(F6)), m2 = std::to_string(Month(F8));
    const int32_t y1 = LedgerYear(F7.Text()).value_or(0);
    const std::optional<int32_t> last = IsBlank(F9.Text()) ? std::nullopt : LedgerYear(F9.Text());
    const auto inYear = [&](const std::string& months, int32_t y) {
        return "(" + months + ") And (" + year + "=" + std::to_string(y) + ")";
    };
    // A blank last year is the first year: January to March of 2024 with the second year
    // left blank is those three months.
    if (Month(F8) == 0) return {inYear(month + "=" + m1, y1), {}};
    const int32_t y2 = last.value_or(y1);
    // Within one year a single Between is enough: months 1 to 3 of 2024 give Month_id Between 1
    // And 3 with Year_id=2024.
    if (y2 == y1) return {inYear(month + " Between " + m1 + " And " + m2, y1), {}};
    std::string text = "(" + inYear(month + " Between " + m1 + " And 12", y1) + ") Or (" +
                       inYear(month + " Between 1 And " + m2, y2) + ")";
    // Whole years in between are added apart. November 2023 to February 2025 adds Between 2024 And
    // 2024; for neighbouring years the bounds would cross, so the part is left out.
    if (y2 != y1 + 1)
        text += " Or (" + year + " Between " + std::to_string(y1 + 1) + " And " + std::to_string(y2 - 1) + ")";
    return {text, {}};
}

// Names the first month and year only, so it suits a report on a single month.
std::string TMonthRangeCriterion::DateName() const {
    return GregorianMonthName(Month(F6), form_.RTL()) + " " + TrimCopy(F7.Text());
}

// Stores of any user.

TAnyStoreCriterion::TAnyStoreCriterion(TCriteriaReportForm& form, const std::string& n, std::string nameEdit,
                                       std::string captionA, std::string captionE)
    : TListCriterion(form, n, std::move(nameEdit), std::move(captionA), std::move(captionE), ui::TKeyFilter::Digits()) {
    // One store at a time: a pick overwrites the edit, and the digits filter keeps commas out.
    PickReplaces = true;
}

std::string TAnyStoreCriterion::LookUpName(const std::string& text) {
    return NameByNumber("Stores", "Store_name", "Store_nameE", "Store_id", text);
}

void TAnyStoreCriterion::Pick() {
    ShowSelectStore([this](TUniFormSelectStore& picker, ui::TModalResult result) {
        if (result != ui::mrOk || picker.SelectedStoreId <= 0) return;
        Append(std::to_string(picker.SelectedStoreId),
               SessionName(picker.SelectedStoreName, picker.SelectedStoreNameE));
    });
}

void TAnyStoreCriterion::Check(std::string_view message) {
    TListCriterion::Check(message);
    if (!C.Checked) return;
    // A number no store has would select nothing, as if nothing had gone there.
    const std::optional<int32_t> store = ReadInteger32(TrimCopy(F.Text()));
    if (!store || UniMainModule().Conn.DCount("Stores", "Store_id = ?", {*store}) == 0) form_.Refuse(message, &F);
}

// Applies the typed store alone, without the limit to the user's allowed stores that
// TStoreCriterion adds.
SqlCondition TAnyStoreCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    const std::optional<int32_t> store = ReadInteger32(TrimCopy(F.Text()));
    // Throws instead of returning a blank condition, which would let the report run over every
    // store. Confirm shows the message.
    if (!store) throw TCriteriaError(CriteriaMessages().noNumbers);
    return {std::string(column) + " = " + std::to_string(*store), {}};
}

// One typed date.

TOneDateCriterion::TOneDateCriterion(TCriteriaReportForm& form, std::string editName, std::string buttonName,
                                     std::string captionA, std::string captionE, const TOneDateCriterion* endsAt)
    : lblDate(form.pnlCriteria, "lbl" + editName),
      Edit(form.pnlCriteria, std::move(editName)),
      btnPick(form.pnlCriteria, std::move(buttonName)),
      form_(form) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(lblDate, left, top + 3, kCaptionWidth);
    Row(Edit, kValueLeft, top, kValueWidth);
    Row(btnPick, kButtonLeft, top, kButtonWidth);
    form.Texts().Caption(lblDate, std::move(captionA), std::move(captionE)).Caption(btnPick, "...", "...");
    btnPick.OnClick = [this] { PickDateInto(form_, Edit); };
    // Given on the start date, with the end date as endsAt. The pointer is read at each
    // confirmation, so the end criterion must live as long as the form uses this one.
    if (endsAt)
        form.AddRangeCheck([this, endsAt] {
            // A blank date reads as 0 and switches the comparison off, leaving that end open. Text
            // that is no date is refused inside Date, at its own edit.
            const int32_t from = Date(), to = endsAt->Date();
            form_.CheckRangeOrder(from != 0 && to != 0 && from > to, true, &Edit);
        });
}

bool TOneDateCriterion::Blank() const { return IsBlank(Edit.Text()); }

void TOneDateCriterion::Check(std::string_view message) {
    if (Blank()) form_.Refuse(message, &Edit);
}

// Reads the text in the session's date format and converts it with StoredIntDate; 0 means blank.
// It may refuse, and so abort, even when called outside a check.
int32_t TOneDateCriterion::Date() const {
    if (Blank()) return 0;
    try {
        return StoredIntDate(ParseCriteriaDate(Edit.Text(), SessionDateTextFormat()));
    } catch (const TCriteriaError& e) {
        // The cast is there because Refuse moves the focus, which a const method's edit would not
        // allow. No value is returned after it, since Refuse does not come back.
        form_.Refuse(e.Text(IsArabicSession()), const_cast<ui::TUniEdit*>(&Edit));
    }
}

}  // namespace tallyra
