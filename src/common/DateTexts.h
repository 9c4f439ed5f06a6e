#pragma once
// Dates and times as the screens, prints and engines show and read them: texts in the
// session's language and settings on top of the integer dates of lib/IntDates.h.
// Nothing here reads the session: the language flag (true for Arabic) and the settings
// are passed in, so every session on its own thread uses its own.
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

// The date and time settings of the session's settings record, and the morning and
// afternoon designators of its format settings.
struct TDateFormatSettings {
    bool timeAmPm = false;                  // TimeAM_PM: 12-hour times
    bool useHijri = false;                  // UseHijri
    std::string dateFormat = "dd/mm/yyyy";  // DateFormat
    std::string dateSeparator = "-";        // DateSeparator
    std::string timeAmString = "ص";         // the Arabic locale's designators
    std::string timePmString = "م";
};

// Arabic session: yyyy-mm-dd; English session: dd-mm-yyyy (zero-padded).
std::string IntDateToText(int32_t date, bool arabic);
// The order of the application-wide direction, which is always left to right: dd-mm-yyyy.
std::string IntDateToTextByBiDi(int32_t date);
// dd/mm/yyyy, zero-padded.
std::string IntDateToDMYText(int32_t date);
// [day name] + " " + day + " " + month name of the date's calendar + ", " + year; without
// the day name the text begins with a blank.
std::string IntDateToLongText(int32_t date, bool withDayName, bool arabic);
// With UseHijri off, the library's long date text. With it on: the short day name of the
// weekday DayOffset days before the date, the day, the English name of the date's month
// (a Hijri month for a Hijri date) and the year; WithTime adds " (HH:mm)".
std::string IntDateToDisplayText(int32_t date, int dayOffset, bool withTime, bool arabic,
                                 const TDateFormatSettings& settings);

// Day, month and year typed with blank, "-", ".", "/", ":" or "\" between them; a piece
// that is no number, or a missing piece, counts as 0. Not checked: 5/7/19 gives 190705.
int32_t DMYTextToIntDate(std::string_view text);
inline int32_t ParseDMYToIntDate(std::string_view text) { return DMYTextToIntDate(text); }

// The date value of an integer date (a Hijri date is converted first); 0 when it names no
// calendar day.
TDateTime IntDateToDateTime(int32_t date);
int32_t TodayIntDate();
int YearOfIntDate(int32_t date);
int MonthOfIntDate(int32_t date);
// Year or month of the integer date in a dataset field (any field type with AsInteger()
// and OldValue(), such as the data forms' TField): its current value or, with
// UseOldValue, its value before the edit.
template <typename Field>
int YearOfDateField(const Field& field, bool useOldValue) {
    return YearOfIntDate(useOldValue ? field.OldValue().AsInt() : field.AsInteger());
}
template <typename Field>
int MonthOfDateField(const Field& field, bool useOldValue) {
    return MonthOfIntDate(useOldValue ? field.OldValue().AsInt() : field.AsInteger());
}
int YearOfDate(TDateTime value);
int MonthOfDate(TDateTime value);
int DayOfDate(TDateTime value);
TDateTime AddDays(int days, TDateTime value);

// hours * 10000 + minutes * 100 + seconds; 0 when the value does not decode.
int32_t TimeToIntHMS(TDateTime value);
// hhmm as "h:nn", or "h:nn" + " " + designator on a 12-hour clock when TimeAM_PM is on.
std::string IntTimeToText(int32_t time, const TDateFormatSettings& settings);
// The custody prints' form: "hh:mm", with TwelveHour the hour above 12 lowered by 12 and,
// when TimeAM_PM is on too, "a" or "p" after it. 0 or less gives the empty text.
std::string IntTimeToAmPmText(int32_t time, bool twelveHour, const TDateFormatSettings& settings);
std::string ReportTimeText(int32_t time, const TDateFormatSettings& settings);

// What the browser's date and time pickers are set up with.
struct TPickerFormat {
    bool asDate = true;
    std::string dateFormat;  // DateFormat with "/" replaced by DateSeparator
    std::string timeFormat;  // "HH:mm AM" or "HH:mm"
};
TPickerFormat DateTimePickerFormat(bool asDate, const TDateFormatSettings& settings);

}  // namespace tallyra
