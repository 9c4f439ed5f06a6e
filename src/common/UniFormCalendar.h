#pragma once
// The date picker: a month grid in the Gregorian or the Hijri calendar, Saturday first,
// with month and year steps, typed day, month and year, and a switch between the two
// calendars that converts the date shown. It never blocks: the caller passes a callback
// that reads IntDate, ResultIsHijri and TargetControl after OK.
//
//     ShowCalendarDialog([this](TTUniFormCalendar& f, ui::TModalResult r) {
//         if (r == ui::mrOk) edtDate.Date = f.IntDate;
//     }, hijri, &edtDate);
#include <array>
#include <cstdint>
#include <functional>

#include "common/FormSetup.h"
#include "platform/ui/Form.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TTUniFormCalendar : public ui::TUniForm {
public:
    explicit TTUniFormCalendar(ui::TUniSession& session);

    bool HijriMode = false;                        // the calendar in force
    ui::TUniControl* TargetControl = nullptr;      // handed back untouched
    int32_t IntDate = 0;                           // the date shown; after OK the result
    int DateYear = 0, DateMonth = 0, DateDay = 0;  // as last shown in the boxes
    bool ResultIsHijri = false;

    // Shows IntDate (today when 0) in the calendar of HijriMode.
    void ShowDate();
    void FillMonthGrid();
    // The day button of row 1..6, column 1..7 (column 1 is Saturday).
    ui::TUniButton& DayButton(int row, int column) { return *W[row - 1][column - 1]; }

    ui::TUniPanel ToolBar{*this, "ToolBar"};
    ui::TUniPanel pnlWeek{*this, "pnlWeek"};
    ui::TUniPanel Box{pnlWeek, "Box"};  // the frame around the selected day
    ui::TUniRadioGroup G{*this, "G"};
    ui::TUniEdit edtDay{*this, "edtDay"}, edtMonth{*this, "edtMonth"}, edtYear{*this, "edtYear"};
    ui::TUniButton UniButton1{*this, "UniButton1"}, UniButton2{*this, "UniButton2"};
    ui::TUniButton UniButton3{*this, "UniButton3"}, UniButton4{*this, "UniButton4"};
    ui::TUniButton btnOk{*this, "btnOk"}, btnCancel{*this, "btnCancel"};

private:
    void DayClick(int row, int column);
    void StepMonths(int months);
    void StepYears(int years);
    void GClick();
    void edtDayChange();
    void edtMonthChange();
    void edtYearChange();
    void btnOkClick();
    // The date text in the caption and the three boxes from IntDate.
    void ShowParts();
    bool HijriSelected() const { return G.ItemIndex == 1; }

    std::array<std::array<ui::TUniButton*, 7>, 6> W{};
    TFormSetup Setup{*this};
};

// The session's calendar form, made when there is none.
TTUniFormCalendar& UniFormCalendar();

using TCalendarCallback = std::function<void(TTUniFormCalendar& form, ui::TModalResult result)>;
// Opens the picker on today (as a Hijri date in Hijri mode); the callback runs after OK
// (mrOk) or Cancel (mrCancel).
void ShowCalendarDialog(TCalendarCallback callback, bool hijri, ui::TUniControl* target);

}  // namespace tallyra
