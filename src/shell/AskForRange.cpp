/*
 * Asks for a first and a last day and passes the form, with the result, to the caller's callback.
 * The dates themselves are the yyyymmdd numbers in DateFrom and DateTo; the boxes are read-only
 * and only show them, so PickDate has to change number and text together. The order of the two
 * dates is checked on OK, before the dialog gets its result.
 */
#include "shell/AskForRange.h"

#include "common/DateCriteria.h"
#include "common/DateTexts.h"
#include "common/UniFormCalendar.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"
#include "shell/UserFlagBoxes.h"

namespace tallyra {

TAskForRangeF::TAskForRangeF(ui::TUniSession& session) : ui::TUniForm(session, "AskForRangeF") {
    StaffGate(*this);
    SetClientSize(300, 130);
    lblFrom.SetBounds(10, 14, 50, 22);
    xDateFrom.SetBounds(60, 10, 160, 24);
    btnFrom.SetBounds(224, 10, 28, 24);
    lblTo.SetBounds(10, 48, 50, 22);
    xDateTo.SetBounds(60, 44, 160, 24);
    btnTo.SetBounds(224, 44, 28, 24);
    btnOk.SetBounds(60, 88, 80, 28);
    btnCancel.SetBounds(150, 88, 80, 28);
    xDateFrom.ReadOnly = true;
    xDateTo.ReadOnly = true;
    btnFrom.OnClick = [this] { PickDate(DateFrom, xDateFrom); };
    btnTo.OnClick = [this] { PickDate(DateTo, xDateTo); };
    btnOk.OnClick = [this] {
        // Backwards the range would clear nothing, and the dialog would close as if it had.
        CheckPeriodOrder(DateFrom, DateTo, this);
        SetModalResult(ui::mrOk);
    };
    btnCancel.OnClick = [this] { SetModalResult(ui::mrCancel); };
    Setup.Caption(*this, "الفترة", "Date range")
        .Caption(lblFrom, "من :", "From")
        .Caption(lblTo, "إلى", "To")
        .Caption(btnFrom, "...", "...")
        .Caption(btnTo, "...", "...")
        .Caption(btnOk, "موافق", "OK")
        .Caption(btnCancel, "اهمال", "Cancel");
    InitUniForm(*this, Setup, ui::bsDialog);
    CloseOnEscape(*this);
    DateFrom = DateTo = TodayIntDate();
    xDateFrom.Text = DateText(DateFrom);
    xDateTo.Text = DateText(DateTo);
}

// For 20240305 the divisions give 2024, 3 and 5, padded to "2024", "03" and "05". With "/" as the
// session's separator that reads 2024/03/05 right to left and 05/03/2024 otherwise.
std::string TAskForRangeF::DateText(int32_t date) const {
    const std::string sep(1, UniMainModule().FormatSettings.DateSeparator);
    auto pad = [](int value, size_t width) {
        std::string text = std::to_string(value);
        // The size is compared before subtracting because size_t would wrap round for a text
        // longer than width.
        return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
    };
    const std::string y = pad(date / 10000, 4), m = pad(date / 100 % 100, 2), d = pad(date % 100, 2);
    return RTL() ? y + sep + m + sep + d : d + sep + m + sep + y;
}

void TAskForRangeF::PickDate(int32_t& value, ui::TUniEdit& box) {
    ShowCalendarDialog(
        [this, &value, &box](TTUniFormCalendar& f, ui::TModalResult r) {
            // Without OK, or with no day chosen, the number and its box both keep their old
            // values.
            if (r != ui::mrOk || f.IntDate == 0) return;
            value = f.IntDate;
            box.Text = DateText(value);
        },
        false, &box);
}

// The result is always false and tells nothing of the user's choice, which arrives only through
// the callback.
bool AskForDateRange(std::function<void(TAskForRangeF&, ui::TModalResult)> callback) {
    TAskForRangeF& form = UniMainModule().CreateForm<TAskForRangeF>();
    form.ShowModal([&form, callback = std::move(callback)](ui::TModalResult r) {
        if (callback) callback(form, r);
    });
    return false;
}

}  // namespace tallyra
