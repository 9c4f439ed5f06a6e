/*
 * Turns whole-number dates (yyyymmdd in either calendar) and times (hhmm) into display text, and
 * typed text back into numbers. The date formatters split the number with DecodeIntDate, pad the
 * parts and join them in a fixed order; work that needs a weekday or a clock value goes through
 * IntDateToDateTime first. The time texts and picker formats take their choices from the settings
 * argument. No function keeps state between calls, so they can be called in any order.
 */
#include "common/DateTexts.h"

#include <optional>

#include "lib/TextUtils.h"

namespace tallyra {

namespace {

// The row is picked by the Arabic flag and the column by SaturdayFirstIndex less 1, so both rows
// must start on Saturday. Friday has index 7 and reads column 6.
const char* const kShortDayNames[2][7] = {
    {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"},
    {"السبت", "الأحد", "الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة"},
};

std::string Pad2(int value) { return IntToStrPad(2, value); }
std::string Pad4(int value) { return IntToStrPad(4, value); }

std::string TwoDigitTime(int hour, int minute) { return Pad2(hour) + ":" + Pad2(minute); }

}  // namespace

std::string IntDateToText(int32_t date, bool arabic) {
    int y, m, d;
    DecodeIntDate(date, y, m, d);
    if (arabic) return Pad4(y) + "-" + Pad2(m) + "-" + Pad2(d);
    return Pad2(d) + "-" + Pad2(m) + "-" + Pad4(y);
}

std::string IntDateToTextByBiDi(int32_t date) { return IntDateToText(date, ApplicationRightToLeft()); }

std::string IntDateToDMYText(int32_t date) {
    int y, m, d;
    DecodeIntDate(date, y, m, d);
    return Pad2(d) + "/" + Pad2(m) + "/" + Pad4(y);
}

// The day name is cut off up to the first blank, which works while the name is one word: "Fri. 5
// July, 2019" becomes " 5 July, 2019".
std::string IntDateToLongText(int32_t date, bool withDayName, bool arabic) {
    std::string text = FormatIntDateLong(date, arabic);
    if (!withDayName) text.erase(0, text.find(' '));  // keeps the blank after the name
    return text;
}

std::string IntDateToDisplayText(int32_t date, int dayOffset, bool withTime, bool arabic,
                                 const TDateFormatSettings& settings) {
    if (!settings.useHijri) return FormatIntDateLong(date);
    int y, m, d;
    DecodeIntDate(date, y, m, d);
    const TDateTime value = IntDateToDateTime(date);
    // The offset moves the weekday alone; day, month and year stay those of the date. 20190705
    // with offset 1 reads "Thu 5 July 2019".
    const int index = SaturdayFirstIndex(DayOfWeek(value - dayOffset));
    // A Hijri date names its Hijri month; a Gregorian month name would pair a Hijri month
    // number with the wrong month.
    const std::string monthName = IsHijriIntDate(date) ? HijriMonthName(m, false) : GregorianMonthName(m, false);
    std::string text = std::string(kShortDayNames[arabic][index - 1]) + " " + std::to_string(d) + " " + monthName +
                       " " + std::to_string(y);
    if (withTime) {
        std::optional<TTimeParts> t = DecodeTime(value);
        text += " (" + TwoDigitTime(t ? t->hour : 0, t ? t->minute : 0) + ")";
    }
    return text;
}

int32_t DMYTextToIntDate(std::string_view text) {
    static const TDelimiters separators{' ', '-', '.', '/', ':', '\\'};
    std::string rest(text);
    // Each call takes its piece off the front of rest, so the three must stay separate statements
    // in this order; as arguments of one call their order would not be fixed.
    const int day = NextTokenInt(rest, separators);
    const int month = NextTokenInt(rest, separators);
    const int year = NextTokenInt(rest, separators);
    return EncodeIntDate(year, month, day);
}

// IntToDate is given a Gregorian number, so 14400101 is swapped to 20180911 first.
TDateTime IntDateToDateTime(int32_t date) { return IntToDate(IsHijriIntDate(date) ? SwapCalendarIntDate(date) : date); }

int32_t TodayIntDate() { return DateToInt(Today()); }

int YearOfIntDate(int32_t date) { return IntDateYear(date); }
int MonthOfIntDate(int32_t date) { return IntDateMonth(date); }

int YearOfDate(TDateTime value) {
    std::optional<TDateParts> p = DecodeDate(value);
    return p ? p->year : 0;
}

int MonthOfDate(TDateTime value) {
    std::optional<TDateParts> p = DecodeDate(value);
    return p ? p->month : 0;
}

int DayOfDate(TDateTime value) {
    std::optional<TDateParts> p = DecodeDate(value);
    return p ? p->day : 0;
}

TDateTime AddDays(int days, TDateTime value) { return value + days; }

int32_t TimeToIntHMS(TDateTime value) {
    std::optional<TTimeParts> t = DecodeTime(value);
    return t ? t->hour * 10000 + t->minute * 100 + t->second : 0;
}

std::string IntTimeToText(int32_t time, const TDateFormatSettings& settings) {
    std::optional<TTimeParts> t = DecodeTime(IntToTime(time));
    const int hour = t ? t->hour : 0, minute = t ? t->minute : 0;
    if (!settings.timeAmPm) return std::to_string(hour) + ":" + Pad2(minute);
    // Midnight and noon both leave remainder 0 and show as 12; 1305 leaves 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const std::string& designator = hour < 12 ? settings.timeAmString : settings.timePmString;
    return std::to_string(hour12) + ":" + Pad2(minute) + " " + designator;
}

std::string IntTimeToAmPmText(int32_t time, bool twelveHour, const TDateFormatSettings& settings) {
    if (time <= 0) return {};
    int hour = time / 100;
    const int minute = time % 100;
    std::string suffix;
    // The suffix is chosen before the hour is lowered, or 13 would have become 1 and read as
    // morning. Hour 0 stays "00" here, unlike in IntTimeToText.
    if (twelveHour && settings.timeAmPm) suffix = hour > 11 ? "p" : "a";
    if (twelveHour && hour > 12) hour -= 12;
    return TwoDigitTime(hour, minute) + suffix;
}

std::string ReportTimeText(int32_t time, const TDateFormatSettings& settings) {
    if (time == 0) return {};
    return IntTimeToAmPmText(time, settings.timeAmPm, settings);
}

TPickerFormat DateTimePickerFormat(bool asDate, const TDateFormatSettings& settings) {
    TPickerFormat format;
    format.asDate = asDate;
    // Before the settings record is loaded both settings are empty: the defaults stand in.
    format.dateFormat = settings.dateFormat.empty() ? "dd/mm/yyyy" : settings.dateFormat;
    // An empty separator is skipped, since replacing with it would turn "dd/mm/yyyy" into
    // "ddmmyyyy".
    if (!settings.dateSeparator.empty())
        format.dateFormat = ReplaceWithFlags(format.dateFormat, "/", settings.dateSeparator, rfReplaceAll);
    format.timeFormat = settings.timeAmPm ? "HH:mm AM" : "HH:mm";
    return format;
}

}  // namespace tallyra
