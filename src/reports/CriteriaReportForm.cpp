#include "reports/CriteriaReportForm.h"

#include <algorithm>

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/TreesAndLists.h"
#include "common/UniFormCalendar.h"
#include "engine/Items.h"
#include "lib/IntegerText.h"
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
constexpr int kRowHeight = 30;
constexpr int kCaptionLeft = 10, kCaptionWidth = 170;
constexpr int kValueLeft = 185, kValueWidth = 120;
constexpr int kButtonLeft = 309, kButtonWidth = 28;
constexpr int kNameLeft = 341, kNameWidth = kFormWidth - 14 - kNameLeft;
constexpr int kFlagWidth = 190;
constexpr int kBoxTop = 3, kBoxHeight = 24;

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
    std::optional<int32_t> number = ReadInteger32(TrimCopy(text));
    if (!number) return {};
    return NameOf(UniMainModule().Conn.DLookup(table, IsArabicSession() ? nameA : nameE,
                                               std::string(keyColumn) + " = ?", {*number}));
}

std::string SessionName(const std::string& arabic, const std::string& english) {
    return IsArabicSession() ? arabic : english;
}

// A bound as the documents store their dates: the Gregorian day of a Hijri date.
int32_t StoredDate(int32_t date) { return date != 0 && IsHijriIntDate(date) ? SwapCalendarIntDate(date) : date; }

void Row(ui::TUniControl& control, int left, int top, int width) {
    control.SetBounds(left, top + kBoxTop, width, kBoxHeight);
}

// A criterion's row: its switch, its value, its picker's button and the read-only name of
// what the value names. The top of the row.
int CriterionRow(TCriteriaReportForm& form, ui::TUniControl& caption, ui::TUniControl& value, ui::TUniButton& button,
                 ui::TUniEdit& name) {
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

}  // namespace

std::string AppendToList(std::string_view list, std::string_view value) {
    std::string out(list);
    if (!IsBlank(out) && out.back() != '-') out += ",";
    return out + std::string(value);
}

// ---- The form ----

TCriteriaReportForm::TCriteriaReportForm(TUniMainModule& module, std::string name, std::string screenKey,
                                         std::string captionA, std::string captionE)
    : ui::TUniForm(module, std::move(name)), screenKey_(std::move(screenKey)) {
    StaffGate(*this);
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
        if (key.Shift || key.Ctrl || key.Alt) return;
        if (key.Is("Escape")) {
            key.Handled = true;
            Close();
        } else if (key.Is("F12")) {
            key.Handled = true;
            Confirm();
        }
    };
    Setup.Caption(*this, std::move(captionA), std::move(captionE))
        .Caption(CbDesign, "تصميم", "Design")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "إهمال", "Cancel")
        .Text([this](const std::string& t) { btnOk.Hint = t; }, "موافق [F12]", "OK [F12]")
        .Text([this](const std::string& t) { btnCancel.Hint = t; }, "إهمال [ESC]", "Cancel [ESC]");
}

void TCriteriaReportForm::FinishCreate() {
    SetClientSize(kFormWidth, rowBottom_ + 10 + pnlButtons.Height);
    InitUniForm(*this, Setup, ui::bsDialog);
    finished_ = true;
}

int TCriteriaReportForm::PlaceRow(TRowPlace place, int height, int& left) {
    if (finished_) throw std::logic_error(Name() + ": a criterion made after FinishCreate");
    if (place == TRowPlace::NewRow) {
        rowTop_ = rowBottom_;
        rowLeft_ = kCaptionLeft;
    }
    left = rowLeft_;
    rowLeft_ += kFlagWidth;
    rowBottom_ = std::max(rowBottom_, rowTop_ + height);
    return rowTop_;
}

void TCriteriaReportForm::SpaceClicks(ui::TUniCustomEdit& edit, std::function<void()> click) {
    edit.SpaceIsKey = true;
    edit.OnKeyDown = [click = std::move(click)](ui::TKeyEvent& key) {
        if (key.Is("Space") && !key.Shift && !key.Ctrl && !key.Alt) click();
    };
}

void TCriteriaReportForm::Refuse(std::string_view message, ui::TUniControl* focus) {
    if (focus) focus->SetFocus();
    ShowErrorAbort(message, this);
}

TPrintDataSet TCriteriaReportForm::WhereQuery(std::string_view select, const SqlCondition& where,
                                              std::string_view tail) {
    std::string sql(select);
    if (!where.IsBlank()) sql += " Where " + where.text;
    return {"dbx", sql + std::string(tail), where.params};
}

SqlCondition TCriteriaReportForm::RestrictUserCriteria(std::string_view column) {
    const TUniMainModule& module = UniMainModule();
    if (!module.SetupData.RestrictUser) return {};
    return {std::string(column) + " = ?", {module.UserInfo.User_ID}};
}

SqlCondition TCriteriaReportForm::DocumentKindsCriteria(bool invoices, bool returns, int invoiceType, int returnType) {
    const std::string invoice = std::to_string(invoiceType), ret = std::to_string(returnType);
    if (!invoices && !returns)
        return {"(Trans_a.Trans_type In (" + invoice + "," + ret + "))and(Trans_a.Postponed=0)", {}};
    SqlCondition kinds;
    if (invoices) AppendCriteria({"Trans_a.Trans_type=" + invoice, {}}, kinds, false);
    if (returns) AppendCriteria({"Trans_a.Trans_type=" + ret, {}}, kinds, false);
    SqlCondition where;
    AppendCriteria(kinds, where, true);
    return where;
}

void TCriteriaReportForm::Confirm() {
    if (!finished_) throw std::logic_error(Name() + ": FinishCreate was not called");
    SqlCondition where;
    try {
        CheckCriteria();
        where = BuildCondition();
    } catch (const TCriteriaError& e) {
        Refuse(e.Text(RTL()));
    }
    TPrintDataSet query = ReportQuery(where);
    if (query.Name.empty()) query.Name = "dbx";
    TPrintVariables variables;
    if (store_) {
        variables.emplace_back("StoreID", report::Value::Text(store_->F1.Text()));
        variables.emplace_back("StoreName", report::Value::Text(store_->StoreName.Text()));
    }
    AddVariables(variables);
    lastVariables_ = variables;
    lastPrint_ = TDocumentPrint{.ScreenKey = screenKey_,
                                .Right = TPrintRight::Silent,
                                .DataSets = {std::move(query)},
                                .Layout = LayoutName(),
                                .Variables = [variables](const TPrintData&) { return variables; },
                                .EmptyPrints = true};
    lastData_ = TPrintData();
    RunDocumentPrint(lastPrint_, lastData_);
}

// ---- Switches and choices ----

TCriteriaFlag::TCriteriaFlag(TCriteriaReportForm& form, std::string name, std::string captionA, std::string captionE,
                             TRowPlace place)
    : ui::TUniCheckBox(form.pnlCriteria, std::move(name)) {
    int left = 0;
    const int top = form.PlaceRow(place, kRowHeight, left);
    Row(*this, left, top, kFlagWidth - 8);
    form.Texts().Caption(*this, std::move(captionA), std::move(captionE));
}

TCriteriaChoice::TCriteriaChoice(TCriteriaReportForm& form, std::string name, std::string captionA,
                                 std::string captionE, std::vector<std::pair<std::string, std::string>> items,
                                 int columns)
    : ui::TUniRadioGroup(form.pnlCriteria, std::move(name)) {
    const int lines = (int(items.size()) + columns - 1) / columns;
    const int height = 34 + 24 * lines;
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, height + 6, left);
    SetBounds(left, top + kBoxTop, kFormWidth - 2 * kCaptionLeft, height);
    Columns = columns;
    ItemIndex = 0;
    std::string arabic, english;
    for (const auto& [a, e] : items) {
        arabic += (arabic.empty() ? "" : "|") + a;
        english += (english.empty() ? "" : "|") + e;
    }
    form.Texts()
        .Caption(*this, std::move(captionA), std::move(captionE))
        .Text([this](const std::string& texts) { Items = SplitText(texts, '|'); }, arabic, english);
}

// ---- The store ----

TStoreCriterion::TStoreCriterion(TCriteriaReportForm& form, TEntry entry)
    : C1(form.pnlCriteria, "C1"),
      lblStore(form.pnlCriteria, "lblStore"),
      F1(form.pnlCriteria, "F1"),
      B1(form.pnlCriteria, "B1"),
      StoreName(form.pnlCriteria, "StoreName"),
      form_(form),
      entry_(entry) {
    const int top = CriterionRow(form, C1, F1, B1, StoreName);
    Row(lblStore, kCaptionLeft, top + 3, kCaptionWidth);
    // The store always applies.
    C1.Checked = true;
    C1.Visible = false;
    F1.KeyFilter = entry == TEntry::One ? ui::TKeyFilter::Digits() : kNumbersAndRanges;
    form.Texts().Caption(C1, "رقم المستودع", "Store number").Caption(lblStore, "رقم المستودع", "Store number");
    F1.OnChange = [this] { F1Change(); };
    B1.OnClick = [this] { B1Click(); };
    form.SpaceClicks(F1, [this] { B1Click(); });
    form.SetStoreCriterion(this);
    const int32_t current = UniMainModule().CurrStore_id;
    F1.Text = current > 0 ? std::to_string(current) : std::string();
    F1Change();
}

void TStoreCriterion::F1Change() {
    StoreName.Text = NameByNumber("Stores", "Store_name", "Store_nameE", "Store_id", F1.Text);
}

void TStoreCriterion::B1Click() {
    if (!C1.Checked) return;
    ShowSelectUserStore(
        [this](TUniFormSelectStore& picker, ui::TModalResult result) {
            if (result != ui::mrOk || picker.SelectedStoreId <= 0) return;
            F1.Text = std::to_string(picker.SelectedStoreId);
            StoreName.Text = SessionName(picker.SelectedStoreName, picker.SelectedStoreNameE);
            F1.SetFocus();
        },
        UniMainModule().UserInfo.User_ID);
}

void TStoreCriterion::Check(std::string_view message) {
    if (!C1.Checked || IsBlank(F1.Text())) form_.Refuse(message, &F1);
    if (entry_ == TEntry::Ranges)
        CheckStoreRangesAllowed(F1.Text());
    else
        CheckStoresAllowed(F1.Text());
}

SqlCondition TStoreCriterion::Criteria(std::string_view column) const {
    SqlCondition where = entry_ == TEntry::List ? BuildNumberListCriteria(F1.Text(), column)
                                                : BuildNumberRangeCriteria(F1.Text(), column);
    AppendCriteria(AllowedStoresCriteria(column), where, true);
    return where;
}

int32_t TStoreCriterion::Store() const { return ReadInteger32(TrimCopy(F1.Text())).value_or(0); }

// ---- Numbers ----

TNumbersCriterion::TNumbersCriterion(TCriteriaReportForm& form, const std::string& n, std::string captionA,
                                     std::string captionE, bool ranges)
    : C(form.pnlCriteria, "C" + n), F(form.pnlCriteria, "F" + n), form_(form), ranges_(ranges) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(C, left, top, kCaptionWidth);
    Row(F, kValueLeft, top, kValueWidth + kButtonWidth + 4);
    F.KeyFilter = kNumbersAndRanges;
    form.Texts().Caption(C, std::move(captionA), std::move(captionE));
}

void TNumbersCriterion::Check(std::string_view message) {
    if (C.Checked && IsBlank(F.Text())) form_.Refuse(message, &F);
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
    PDate.SetBounds(kValueLeft, top, kFormWidth - 10 - kValueLeft, kRowHeight);
    PDate.Border = false;
    // From [date][...][x]  To [date][...][x]
    int x = 0;
    for (auto [label, edit, pick, clear] : {std::tuple{&lblFrom, &DateRange_a, &btnPickDate_a, &btnClearDate_a},
                                            std::tuple{&lblTo, &DateRange_b, &btnPickDate_b, &btnClearDate_b}}) {
        Row(*label, x, 3, 34);
        Row(*edit, x + 36, 0, 96);
        Row(*pick, x + 134, 0, 24);
        Row(*clear, x + 160, 0, 24);
        edit->ReadOnly = entry == TEntry::Picked;
        x += 196;
    }
    const bool always = n.empty();
    C.Visible = !always;
    C.Checked = always;
    lblDates.Visible = always;
    btnPickDate_a.OnClick = [this] { Pick(BoundA, DateRange_a); };
    btnPickDate_b.OnClick = [this] { Pick(BoundB, DateRange_b); };
    btnClearDate_a.OnClick = [this] { Clear(BoundA, DateRange_a); };
    btnClearDate_b.OnClick = [this] { Clear(BoundB, DateRange_b); };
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

void TDateCriterion::Pick(int32_t& bound, ui::TUniEdit& edit) {
    ShowCalendarDialog(
        [this, &bound, &edit](TTUniFormCalendar& calendar, ui::TModalResult result) {
            if (result != ui::mrOk) return;
            // The date in the calendar the user left the picker in.
            int32_t date = calendar.IntDate;
            if (date != 0 && calendar.HijriMode != IsHijriIntDate(date)) date = SwapCalendarIntDate(date);
            if (date == 0) return;
            bound = date;
            edit.Text = IntDateToText(date, form_.RTL());
            edit.SetFocus();
        },
        false, &edit);
}

void TDateCriterion::Clear(int32_t& bound, ui::TUniEdit& edit) {
    bound = 0;
    edit.Text = "";
}

void TDateCriterion::Check(std::string_view missing) {
    if (!C.Checked) return;
    if (entry_ == TEntry::Typed) {
        CheckOrder();
        return;
    }
    if (BoundA == 0 || BoundB == 0)
        form_.Refuse(missing.empty()
                         ? SessionBiText("اختر تاريخي بداية الفترة ونهايتها.", "Choose both dates of the range.")
                         : std::string(missing),
                     BoundA == 0 ? &btnPickDate_a : &btnPickDate_b);
    CheckOrder();
}

void TDateCriterion::CheckOrder() {
    // A range the wrong way round would select nothing and print an empty report as if
    // nothing had happened.
    const TDateRange range = Range();
    if (range.fromDate > range.toDate)
        form_.Refuse(SessionBiText("تاريخ بداية الفترة بعد تاريخ نهايتها.", "The range starts after it ends."),
                     entry_ == TEntry::Typed ? static_cast<ui::TUniControl*>(&DateRange_a) : &btnPickDate_a);
}

void TDateCriterion::StartToday() {
    BoundA = BoundB = TodayIntDate();
    DateRange_a.Text = DateRange_b.Text = IntDateToText(BoundA, form_.RTL());
}

TDateRange TDateCriterion::Range() const {
    TDateRange range = entry_ == TEntry::Typed ? ParseDateRange(DateRange_a.Text() + " " + DateRange_b.Text())
                                               : TDateRange{BoundA, BoundB};
    return {StoredDate(range.fromDate), StoredDate(range.toDate)};
}

SqlCondition TDateCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    const TDateRange range = Range();
    const std::string field(column);
    if (range.fromDate == range.toDate) return {field + " = " + std::to_string(range.fromDate), {}};
    return {field + " Between " + std::to_string(range.fromDate) + " And " + std::to_string(range.toDate), {}};
}

// ---- Status ----

TStatusCriterion::TStatusCriterion(TCriteriaReportForm& form, std::string name, bool firstChosen, TStatusTexts texts)
    : lblStatus(form.pnlCriteria, "lbl" + name), Combo(form.pnlCriteria, name) {
    int left = 0;
    const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
    Row(lblStatus, left, top + 3, kCaptionWidth);
    Row(Combo, kValueLeft, top, 220);
    form.Texts()
        .Caption(lblStatus, texts.caption.first, texts.caption.second)
        .Text(
            [this, firstChosen](const std::string& items) {
                Combo.SetItems(SplitText(items, '|'));
                if (firstChosen) Combo.SetItemIndex(0);
            },
            texts.all.first + "|" + texts.deleted.first + "|" + texts.undeleted.first,
            texts.all.second + "|" + texts.deleted.second + "|" + texts.undeleted.second);
}

SqlCondition TStatusCriterion::Criteria(std::string_view column) const {
    switch (Combo.ItemIndex()) {
        case 1:
            return {std::string(column) + "<>0", {}};
        case 2:
            return {std::string(column) + "=0", {}};
        default:
            return {};
    }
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

void TComboCriterion::Fill(std::string_view sql, std::string_view codeColumn, std::string_view arabicColumn,
                           std::string_view englishColumn) {
    FillComboBox(Combo, sql, codeColumn, arabicColumn, englishColumn);
}

void TComboCriterion::Check(std::string_view message) {
    if (C.Checked && Combo.ItemIndex() < 0) form_.Refuse(message, &Combo);
}

SqlCondition TComboCriterion::Criteria(std::string_view column) const {
    if (!C.Checked || Combo.ItemIndex() < 0) return {};
    const std::string code = TrimCopy(ComboSelectedCode(Combo));
    const std::optional<int32_t> number = ReadInteger32(code);
    return {std::string(column) + " = ?", {number ? Variant(*number) : Variant(code)}};
}

// ---- Parties ----

const TPartyKind& VendorParty() {
    static const TPartyKind kind{
        .Table = "Vendors",
        .IdColumn = "Vendor_id",
        .NameColumnA = "Vendor_name",
        .NameColumnE = "Vendor_nameE",
        .CodeEditName = "VendorCode",
        .NameEditName = "VendorName",
        .Pick =
            [](TPartyKind::TChosen chosen) {
                ShowSelectVendor(
                    [chosen](TUniFormSelectVendor& picker, ui::TModalResult result) {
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
        .NameColumnA = "Cust_name",
        .NameColumnE = "Cust_nameE",
        .CodeEditName = "CustCode",
        .NameEditName = "CustName",
        .Pick =
            [](TPartyKind::TChosen chosen) {
                ShowSelectCust(
                    [chosen](TUniFormSelectCust& picker, ui::TModalResult result) {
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
    : C(form.pnlCriteria, "C" + n),
      Code(form.pnlCriteria, kind.CodeEditName),
      F(form.pnlCriteria, "F" + n),
      B(form.pnlCriteria, "B" + n),
      Name(form.pnlCriteria, kind.NameEditName),
      form_(form),
      kind_(kind),
      list_(list) {
    CriterionRow(form, C, Code, B, Name);
    F.Visible = false;
    F.Enabled = false;
    form.Texts().Caption(C, std::move(captionA), std::move(captionE));
    Code.OnChange = [this] { CodeChange(); };
    B.OnClick = [this] { BClick(); };
    form.SpaceClicks(Code, [this] { BClick(); });
}

void TPartyCriterion::FChange() {
    Name.Text = NameByNumber(kind_.Table, kind_.NameColumnA, kind_.NameColumnE, kind_.IdColumn, F.Text);
}

void TPartyCriterion::CodeChange() {
    if (Code.Text() == picked_ && !IsBlank(Code.Text())) return;
    // A code typed over (or emptied) names no party the numbers stand for.
    picked_.clear();
    F.Text = "";
    FChange();
}

void TPartyCriterion::BClick() {
    if (!C.Checked) return;
    kind_.Pick([this](int32_t id, std::string code, std::string nameA, std::string nameE) {
        F.Text = list_ ? AppendToList(F.Text(), std::to_string(id)) : std::to_string(id);
        Code.Text = list_ ? AppendToList(Code.Text(), code) : code;
        picked_ = Code.Text;
        FChange();
        Name.Text = SessionName(nameA, nameE);
        Code.SetFocus();
    });
}

void TPartyCriterion::Check(std::string_view message) {
    if (!C.Checked) return;
    if (IsBlank(F.Text())) form_.Refuse(message, &Code);
    if (!list_ && UniMainModule().Conn.DCount(kind_.Table, kind_.IdColumn + " = ?", {TrimCopy(F.Text())}) == 0)
        form_.Refuse(message, &Code);
}

SqlCondition TPartyCriterion::Criteria(std::string_view column) const {
    if (!C.Checked) return {};
    return BuildNumberRangeCriteria(F.Text(), column);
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

void TCodeCriterion::Check(std::string_view message) {
    if (Blank()) form_.Refuse(message, &Combo);
}

std::optional<int32_t> TCodeCriterion::Code() const {
    if (Blank()) return std::nullopt;
    std::optional<int32_t> code = ReadInteger32(TrimCopy(ExtractToken(TrimCopy(Combo.Text()), ":")));
    if (!code) throw TCriteriaError(CriteriaMessages().noNumbers);
    return code;
}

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

void TListCriterion::Append(std::string_view value, std::string name) {
    F.Text = AppendToList(F.Text(), value);
    FChange();
    if (!name.empty()) Name.Text = std::move(name);
    F.SetFocus();
}

// Items.

TItemCriterion::TItemCriterion(TCriteriaReportForm& form, const std::string& n, bool barcode, bool unit)
    : TListCriterion(form, n, "ItemName", "رقم الصنف", "Item number", ui::TKeyFilter()),
      lblUnit(form.pnlCriteria, "lblUnit"),
      xUnit(form.pnlCriteria, "xUnit"),
      barcode_(barcode) {
    lblUnit.Visible = xUnit.Visible = unit;
    if (unit) {
        int left = 0;
        const int top = form.PlaceRow(TRowPlace::NewRow, kRowHeight, left);
        Row(lblUnit, left + 20, top + 3, kCaptionWidth - 20);
        Row(xUnit, kValueLeft, top, kValueWidth);
        xUnit.ReadOnly = true;
        form.Texts()
            .Caption(lblUnit, "الوحدة", "Unit")
            .Text([this](const std::string& t) { xUnit.EmptyText = t; }, "مسافة: الوحدات", "Space: units");
        form.SpaceClicks(xUnit, [this] { PickUnit(); });
    }
}

std::string TItemCriterion::LookUpName(const std::string& text) {
    if (IsBlank(text)) return {};
    return NameOf(UniMainModule().Conn.DLookup("Items", IsArabicSession() ? "Name_a" : "Name_e", "Item_id = ?",
                                               {TrimCopy(text)}));
}

void TItemCriterion::FChange() {
    if (lookingUp_) return;
    lookingUp_ = true;
    struct TClear {
        bool& flag;
        ~TClear() { flag = false; }
    } clear{lookingUp_};
    Name.Text = "";
    xUnit.Text = "";
    UnitId = 0;
    if (barcode_ && !IsBlank(F.Text())) {
        std::string itemId;
        FindItemByBarcode([this](const std::string& chosen) { TakeItem(chosen); }, UniMainModule().Conn,
                          TrimCopy(F.Text()), true, itemId);
        if (!itemId.empty()) F.Text = itemId;
    }
    Name.Text = LookUpName(F.Text);
}

void TItemCriterion::TakeItem(const std::string& itemId) {
    F.Text = itemId;
    FChange();
}

void TItemCriterion::Pick() {
    ShowSelectItem(
        [this](TUniFormSelectItem& picker, ui::TModalResult result) {
            if (result != ui::mrOk || IsBlank(picker.SelectedItemId)) return;
            Append(picker.SelectedItemId, SessionName(picker.SelectedNameA, picker.SelectedNameE));
        },
        0);
}

void TItemCriterion::PickUnit() {
    if (!F.Enabled || IsBlank(Name.Text())) return;
    ShowSelectItemUnit(TrimCopy(F.Text()), [this](TUniFormSelectItemUnit& picker, ui::TModalResult result) {
        if (result != ui::mrOk || picker.SelectedUnitId <= 0 || IsBlank(Name.Text())) return;
        UnitId = picker.SelectedUnitId;
        xUnit.Text = SessionName(picker.SelectedNameA, picker.SelectedNameE);
    });
}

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
        if (result != ui::mrOk || group <= 0) return;
        // A group with groups below it stands for all of them (not for itself).
        std::string value = std::to_string(group);
        if (UniMainModule().Conn.DCount("IGroups", "Parent_id = ?", {int(group)}) > 0)
            value = ReplaceWithFlags(UniMainModule().Stock->SubGroups(group), " ", "", rfReplaceAll);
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

}  // namespace tallyra
