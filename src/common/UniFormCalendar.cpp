#include "common/UniFormCalendar.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "lib/DateTextFormat.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Session.h"

namespace tallyra {
namespace {

struct TWeekDay {
    const char* english;
    const char* arabic;
};
constexpr TWeekDay kWeekDays[7] = {{"Saturday", "السبت"},   {"Sunday", "الأحد"},       {"Monday", "الإثنين"},
                                   {"Tuesday", "الثلاثاء"}, {"Wednesday", "الأربعاء"}, {"Thursday", "الخميس"},
                                   {"Friday", "الجمعة"}};

// Years a typed year may take in each calendar.
constexpr int kHijriYears[2] = {1334, 1482};
constexpr int kGregorianYears[2] = {1911, 2049};

constexpr int kCell = 42, kCellHeight = 30;

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A number typed into one of the boxes; -1 for an empty or non-numeric text.
int BoxNumber(const std::string& text) {
    if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), ::isdigit)) return -1;
    return std::stoi(text);
}

// The same month and year with the day lowered to the month's length, so that stepping
// from a day the month lacks (typed, or reached by a year step) lands on a real day.
int32_t WithRealDay(int32_t date) {
    int y, m, d;
    DecodeIntDate(date, y, m, d);
    int last = DaysInIntDateMonth(EncodeIntDate(y, m, 1));
    return last > 0 && d > last ? EncodeIntDate(y, m, last) : date;
}

}  // namespace

TTUniFormCalendar::TTUniFormCalendar(ui::TUniSession& session) : TUniForm(session, "TUniFormCalendar") {
    SetClientSize(7 * kCell + 16, 380);
    Setup.Caption(*this, " التقويم", "Calendar")
        .Caption(G, " نوع التقويم ", " Calendar type ")
        .Text([this](const std::string& items) { G.Items = SplitText(items, '|'); }, "ميلادي|هجري", "Gregorian|Hijri")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "الغاء", "Cancel");

    ToolBar.SetBounds(0, 0, 7 * kCell + 16, 32);
    ToolBar.FontBold = true;

    G.SetBounds(8, 38, 7 * kCell, 44);
    G.Columns = 2;
    G.OnClick = [this] { GClick(); };

    // Month steps at the outer ends, year steps inside them, the three boxes between.
    const struct {
        ui::TUniButton* button;
        const char* caption;
        int x;
        const char *arabic, *english;
    } steps[] = {{&UniButton1, "<", 8, "الشهر السابق", "Previous month"},
                 {&UniButton3, "<<", 40, "السنة السابقة", "Previous year"},
                 {&UniButton4, ">>", 230, "السنة التالية", "Next year"},
                 {&UniButton2, ">", 262, "الشهر التالي", "Next month"}};
    for (const auto& s : steps) {
        s.button->SetBounds(s.x, 90, 30, 26);
        s.button->Caption = s.caption;
        Setup.Text([b = s.button](const std::string& hint) { b->Hint = hint; }, s.arabic, s.english);
    }
    UniButton1.OnClick = [this] { StepMonths(-1); };
    UniButton2.OnClick = [this] { StepMonths(1); };
    UniButton3.OnClick = [this] { StepYears(-1); };
    UniButton4.OnClick = [this] { StepYears(1); };
    edtDay.SetBounds(76, 90, 40, 26);
    edtMonth.SetBounds(120, 90, 40, 26);
    edtYear.SetBounds(164, 90, 60, 26);
    for (auto [edit, length] : {std::pair{&edtDay, 2}, {&edtMonth, 2}, {&edtYear, 4}}) {
        edit->MaxLength = length;
        edit->KeyFilter = ui::TKeyFilter::Digits();
        edit->Alignment = ui::taCenter;
    }
    edtDay.OnChange = [this] { edtDayChange(); };
    edtMonth.OnChange = [this] { edtMonthChange(); };
    edtYear.OnChange = [this] { edtYearChange(); };

    pnlWeek.SetBounds(8, 124, 7 * kCell, 24 + 6 * kCellHeight);
    pnlWeek.Border = false;
    Box.Border = true;
    Box.Color = ui::clNavy;
    Box.SetBounds(-100, -100, kCell + 2, kCellHeight + 2);
    for (int c = 0; c < 7; ++c) {
        auto& label = pnlWeek.Add<ui::TUniLabel>("lblDay" + std::to_string(c + 1));
        label.SetBounds(c * kCell, 0, kCell, 22);
        label.Alignment = ui::taCenter;
        // The day's name in the form's language, the other language as its hint.
        Setup.Caption(label, kWeekDays[c].arabic, std::string(kWeekDays[c].english).substr(0, 3))
            .Text([&label](const std::string& hint) { label.Hint = hint; }, kWeekDays[c].english, kWeekDays[c].arabic);
    }
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 7; ++c) {
            auto& b = pnlWeek.Add<ui::TUniButton>("W" + std::to_string(r) + std::to_string(c));
            b.SetBounds((c - 1) * kCell + 1, 24 + (r - 1) * kCellHeight + 1, kCell - 2, kCellHeight - 2);
            b.OnClick = [this, r, c] { DayClick(r, c); };
            W[r - 1][c - 1] = &b;
        }

    btnOk.SetBounds(8, 340, 100, 30);
    btnOk.Hint = "[Enter]";
    btnOk.Default = true;
    btnOk.OnClick = [this] { btnOkClick(); };
    btnCancel.SetBounds(7 * kCell + 8 - 100, 340, 100, 30);
    btnCancel.Hint = "[Esc]";
    btnCancel.Cancel = true;
    btnCancel.ModalResult = ui::mrCancel;
    InitUniForm(*this, Setup, ui::bsDialog);
}

void TTUniFormCalendar::ShowDate() {
    G.ItemIndex = HijriMode ? 1 : 0;
    if (IntDate == 0) IntDate = HijriMode ? SwapCalendarIntDate(TodayIntDate()) : TodayIntDate();
    ShowParts();
    FillMonthGrid();
}

void TTUniFormCalendar::ShowParts() {
    DecodeIntDate(IntDate, DateYear, DateMonth, DateDay);
    edtYear.Text = std::to_string(DateYear);
    edtMonth.Text = Two(DateMonth);
    edtDay.Text = Two(DateDay);
    ToolBar.Caption = SessionDateText(IntDate);
}

void TTUniFormCalendar::FillMonthGrid() {
    int year, month, day;
    DecodeIntDate(IntDate, year, month, day);
    const int32_t first = EncodeIntDate(year, month, 1);
    // The week day of the month's first day (1 Sunday .. 7 Saturday); a Hijri month's
    // first day is found through its Gregorian date. Saturday is column 1.
    const int32_t firstGregorian = IsHijriIntDate(first) ? SwapCalendarIntDate(first) : first;
    const int weekDay = DayOfWeek(IntToDate(firstGregorian));
    const int firstColumn = weekDay % 7 + 1;
    const int days = DaysInIntDateMonth(first);
    int n = 0;
    for (int cell = 0; cell < 42; ++cell) {
        ui::TUniButton& b = *W[cell / 7][cell % 7];
        const bool inMonth = cell >= firstColumn - 1 && n < days;
        if (inMonth) ++n;
        b.Enabled = inMonth;
        b.Caption = inMonth ? std::to_string(n) : std::string();
    }
    // The frame goes one pixel left of and above the first button showing the day.
    for (auto& row : W)
        for (ui::TUniButton* b : row)
            if (b->Caption() == std::to_string(day)) {
                Box.SetBounds(b->Left - 1, b->Top - 1, b->Width + 2, b->Height + 2);
                return;
            }
}

void TTUniFormCalendar::DayClick(int row, int column) {
    const std::string& caption = DayButton(row, column).Caption;
    if (caption.empty()) return;
    SetIntDateDay(IntDate, std::stoi(caption));
    ShowParts();
    FillMonthGrid();
    // Off the day buttons, so that Enter confirms the day instead of clicking it again
    // (the caption panel takes no focus in the browser).
    btnOk.SetFocus();
}

void TTUniFormCalendar::StepMonths(int months) {
    if (int32_t next = IncIntDateMonths(WithRealDay(IntDate), months); next != 0) IntDate = next;
    ShowParts();
    FillMonthGrid();
}

void TTUniFormCalendar::StepYears(int years) {
    if (int32_t next = IncIntDateYears(WithRealDay(IntDate), years); next != 0) IntDate = next;
    ShowParts();
    FillMonthGrid();
}

void TTUniFormCalendar::GClick() {
    if (HijriSelected() == HijriMode) return;
    IntDate = SwapCalendarIntDate(WithRealDay(IntDate));
    HijriMode = HijriSelected();
    ShowParts();
    FillMonthGrid();
}

void TTUniFormCalendar::edtDayChange() {
    const std::string text = edtDay.Text;
    if (text.size() != 2) return;
    int d = BoxNumber(text);
    if (d >= 1 && d <= 31)
        edtMonth.SetFocus();
    else
        edtDay.Text = "1";
}

void TTUniFormCalendar::edtMonthChange() {
    const std::string text = edtMonth.Text;
    if (text.size() != 2) return;
    int m = BoxNumber(text);
    if (m >= 1 && m <= 12)
        edtYear.SetFocus();
    else
        edtMonth.Text = Two(DateMonth);
}

void TTUniFormCalendar::edtYearChange() {
    const std::string text = edtYear.Text;
    if (text.size() != 4) return;
    const int* range = HijriSelected() ? kHijriYears : kGregorianYears;
    int y = BoxNumber(text);
    if (y < range[0] || y > range[1]) {
        edtYear.Text = std::to_string(DateYear);
        return;
    }
    DateYear = y;
    IntDate = EncodeIntDate(DateYear, DateMonth, DateDay);
    ToolBar.Caption = SessionDateText(IntDate);
    FillMonthGrid();
}

// The boxes are read again here: the browser filters keys, but what arrives with the click
// is whatever it sent. A day the month lacks or an empty box keeps the dialog open.
void TTUniFormCalendar::btnOkClick() {
    const bool hijri = HijriSelected();
    const auto& texts = IntDateFieldMessages();
    const int d = BoxNumber(edtDay.Text), m = BoxNumber(edtMonth.Text), y = BoxNumber(edtYear.Text);
    if (d < 0 || m < 0 || y < 0) ShowErrorAbort(texts.incorrectNumber.Text(Session().RTL()), this);
    const int* range = hijri ? kHijriYears : kGregorianYears;
    const bool real = y >= range[0] && y <= range[1] && m >= 1 && m <= 12 && d >= 1 &&
                      d <= DaysInIntDateMonth(EncodeIntDate(y, m, 1));
    if (!real) ShowErrorAbort((hijri ? texts.invalidHijriDate : texts.invalidDate).Text(Session().RTL()), this);
    IntDate = EncodeIntDate(y, m, d);
    ResultIsHijri = hijri;
    SetModalResult(ui::mrOk);
}

TTUniFormCalendar& UniFormCalendar() {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) throw std::logic_error("UniFormCalendar outside a session");
    return session->Form<TTUniFormCalendar>();
}

void ShowCalendarDialog(TCalendarCallback callback, bool hijri, ui::TUniControl* target) {
    TTUniFormCalendar& form = UniFormCalendar();
    form.HijriMode = hijri;
    form.TargetControl = target;
    form.IntDate = TodayIntDate();
    if (hijri && !IsHijriIntDate(form.IntDate)) form.IntDate = SwapCalendarIntDate(form.IntDate);
    form.ShowDate();
    // Enter and Escape reach the dialog at once.
    form.btnOk.SetFocus();
    form.ShowModal([&form, callback = std::move(callback)](ui::TModalResult result) {
        if (callback) callback(form, result);
    });
}

}  // namespace tallyra
