/*
 * Dates are packed as decimal digits; an operation unpacks them, works on the parts or on a day
 * count, and packs the result again. Day steps and weekdays need a TDateTime day count, which
 * EncodeDate builds from Gregorian parts, so a Hijri date is first converted by the routines of
 * Hijri.h. Hijri month steps count months directly and use day counts only to find a month's
 * length. Where a step finds no day count the result is 0. Typed text is cut into day, month and
 * year, and only ParseIntDateFieldText throws on bad input.
 */
#include "lib/IntDates.h"

#include <algorithm>
#include <optional>

#include "lib/Hijri.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

const TDelimiters& DateSeparators() {
    static const TDelimiters separators{'-', '.', '/', ':', '\\'};
    return separators;
}

// The day count of a Gregorian integer date, when it is a calendar date.
std::optional<TDateTime> GregorianDayCount(int32_t value) {
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    return EncodeDate(y, m, d);
}

int32_t HijriToGregorianIntDate(int year, int month, int day) {
    HijriToGregorian(day, month, year);
    return EncodeIntDate(year, month, day);
}

int32_t GregorianToHijriIntDate(int32_t value) {
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    GregorianToHijri(d, m, y);
    return EncodeIntDate(y, m, d);
}

// Counted the way the calendar is defined: from the Gregorian twin of the month's first
// day, one day at a time while the Hijri month stays the same, at most 30.
int HijriMonthLength(int year, int month) {
    std::optional<TDateTime> day = GregorianDayCount(HijriToGregorianIntDate(year, month, 1));
    if (!day) return 0;
    int count = 1;
    // Month 2 of 1440 starts on 11 October 2018. The 29th step would land on 9 November, already
    // month 3, so the loop breaks with the count at 29.
    while (count < 30) {
        std::optional<TDateParts> next = DecodeDate(*day + 1);
        if (!next) break;
        int d = next->day, m = next->month, y = next->year;
        GregorianToHijri(d, m, y);
        if (m != month) break;
        *day += 1;
        ++count;
    }
    return count;
}

int32_t StepGregorianDays(int32_t value, int days) {
    std::optional<TDateTime> start = GregorianDayCount(value);
    return start ? DateToInt(*start + days) : 0;
}

int32_t StepHijriMonths(int32_t value, int months) {
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    // Nothing later on this path refuses an impossible month or a day 0, as EncodeDate does for
    // Gregorian dates, so they are stopped here.
    if (m < 1 || m > 12 || d < 1) return 0;
    // Numbering months through from year 0 makes a step over a year end plain addition: 14400110
    // less one month is 1440 * 12 + 0 - 1 = 17279, which splits into year 1439 and month 12. A
    // negative index is rounded down, because truncation toward zero would put the month outside
    // 1..12.
    const int64_t index = int64_t(y) * 12 + (m - 1) + months;
    const int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    const int month = int(index - year * 12) + 1;
    const int day = std::min(d, HijriMonthLength(int(year), month));
    return EncodeIntDate(int(year), month, day);
}

// Row 0 is English and row 1 Arabic, so the bool argument of the name functions is the row index;
// the month tables below are laid out the same way.
const char* const kDayNames[2][7] = {
    {"Sat.", "Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri."},
    {"السبت", "الأحد", "الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة"},
};
const char* const kGregorianMonths[2][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
};
const char* const kHijriMonths[2][12] = {
    {"Muharram", "Safar", "Rabei 1st", "Rabei 2nd", "Jumada 1st", "Jumada 2nd", "Rajab", "Sha'ban", "Ramadan",
     "Shawwal", "Dul-Quida", "Dul-Hija"},
    {"محرم", "صفر", "ربيع أول", "ربيع ثان", "جماد أول", "جماد ثان", "رجب", "شعبان", "رمضان", "شوال", "ذوالقعدة",
     "ذوالحجة"},
};

}  // namespace

// Multiplied in 64 bits and narrowed only at the end. Parts are not checked: year 2019, month 13,
// day 1 simply packs to 20191301.
int32_t EncodeIntDate(int year, int month, int day) {
    return int32_t(int64_t(year) * 10000 + int64_t(month) * 100 + day);
}

// Division and remainder truncate toward zero, so a negative value gives negative parts: -20190101
// unpacks to -2019, -1, -1.
void DecodeIntDate(int32_t value, int& year, int& month, int& day) {
    year = value / 10000;
    month = value % 10000 / 100;
    day = value % 100;
}

int IntDateYear(int32_t value) { return value / 10000; }
int IntDateMonth(int32_t value) { return value % 10000 / 100; }
int IntDateDay(int32_t value) { return value % 100; }

void SetIntDateDay(int32_t& value, int day) { value = EncodeIntDate(IntDateYear(value), IntDateMonth(value), day); }

bool IsValidIntDate(int32_t value) {
    if (value < 1) return false;
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    const bool yearOk = (y >= 1900 && y <= 2099) || (y >= 1300 && y <= 1499);
    return yearOk && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool IsCalendarIntDate(int32_t value) { return IsValidIntDate(value) && IntToDate(value) != 0; }

bool IsValidExpiryDate(int32_t value) { return value == 0 || IsCalendarIntDate(value); }

bool IsHijriIntDate(int32_t value) {
    const int y = IntDateYear(value);
    return y >= 1300 && y <= 1499;
}

// A fraction of a day is the time and does not change the date. A NaN also gives 0, as no
// comparison with it holds.
int32_t DateToInt(TDateTime value) {
    if (!(value > 0)) return 0;
    std::optional<TDateParts> parts = DecodeDate(value);
    return parts ? EncodeIntDate(parts->year, parts->month, parts->day) : 0;
}

TDateTime IntToDate(int32_t value) { return GregorianDayCount(value).value_or(0); }

int32_t TimeToInt(TDateTime value) {
    std::optional<TTimeParts> t = DecodeTime(value);
    return t ? t->hour * 100 + t->minute : 0;
}

// A bad hhmm and midnight both come out as 0, so a caller who must tell them apart has to check
// the value first.
TDateTime IntToTime(int32_t value) { return EncodeTime(value / 100, value % 100).value_or(0); }

// Each NextTokenInt call takes its piece off the front of rest, so the three calls must stay in
// this order. Text after the third piece is not looked at.
int32_t TextToIntDate(std::string_view text) {
    std::string rest(text);
    const int day = NextTokenInt(rest, DateSeparators());
    const int month = NextTokenInt(rest, DateSeparators());
    const int year = NextTokenInt(rest, DateSeparators());
    return EncodeIntDate(year, month, day);
}

// The year alone picks the direction. Swapping twice need not restore the input: 14400230, in a
// month of 29 days, becomes 20181109, and that swaps back to 14400301.
int32_t SwapCalendarIntDate(int32_t value) {
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    if (IsHijriIntDate(value))
        HijriToGregorian(d, m, y);
    else
        GregorianToHijri(d, m, y);
    return EncodeIntDate(y, m, d);
}

int DaysInIntDateMonth(int32_t value) {
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    // The month is checked before either length routine sees it; the day part of the value plays
    // no role.
    if (m < 1 || m > 12) return 0;
    return IsHijriIntDate(value) ? HijriMonthLength(y, m) : DaysInAMonth(y, m);
}

int32_t IncIntDateDays(int32_t value, int days) {
    if (!IsHijriIntDate(value)) return StepGregorianDays(value, days);
    // A Hijri date steps on its Gregorian twin: 14400129 is 20181009, two days on is 20181011,
    // which converts to 14400201. A failed step must be caught before converting back, or 0 would
    // be turned into a meaningless Hijri date.
    const int32_t stepped = StepGregorianDays(SwapCalendarIntDate(value), days);
    return stepped ? GregorianToHijriIntDate(stepped) : 0;
}

int32_t IncIntDateMonths(int32_t value, int months) {
    if (IsHijriIntDate(value)) return StepHijriMonths(value, months);
    std::optional<TDateTime> start = GregorianDayCount(value);
    if (!start) return 0;
    // IncMonth lowers the day where the target month is shorter, so 20190131 plus one month is
    // 20190228.
    std::optional<TDateTime> moved = IncMonth(*start, months);
    return moved ? DateToInt(*moved) : 0;
}

int32_t IncIntDateYears(int32_t value, int years) { return IncIntDateMonths(value, years * 12); }

std::string DayNameLong(int fromSaturday, bool arabic) {
    return fromSaturday >= 1 && fromSaturday <= 7 ? kDayNames[arabic][fromSaturday - 1] : "";
}

std::string GregorianMonthName(int month, bool arabic) {
    return month >= 1 && month <= 12 ? kGregorianMonths[arabic][month - 1] : "";
}

std::string HijriMonthName(int month, bool arabic) {
    return month >= 1 && month <= 12 ? kHijriMonths[arabic][month - 1] : "";
}

// Saturday moves from 7 to 1 and the other days shift up by one: Sunday 1 becomes 2, Friday 6
// becomes 7.
int SaturdayFirstIndex(int dayOfWeek) { return dayOfWeek == 7 ? 1 : dayOfWeek + 1; }

std::string FormatIntDateLong(int32_t value) { return FormatIntDateLong(value, ApplicationRightToLeft()); }

std::string FormatIntDateLong(int32_t value, bool arabic) {
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    const bool hijri = IsHijriIntDate(value);
    const std::string monthName = hijri ? HijriMonthName(m, arabic) : GregorianMonthName(m, arabic);
    // The weekday comes from the Gregorian twin, while day, month name and year stay in the date's
    // own calendar. A date without a day count still gets the weekday of day count 0, a Saturday.
    const int32_t gregorian = hijri ? SwapCalendarIntDate(value) : value;
    const std::string dayName = DayNameLong(SaturdayFirstIndex(DayOfWeek(IntToDate(gregorian))), arabic);
    return dayName + " " + std::to_string(d) + " " + monthName + ", " + std::to_string(y);
}

std::string IntDateFieldText(int32_t value) {
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    return std::to_string(d) + "-" + std::to_string(m) + "-" + IntToStrPad(4, y);
}

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// In each pair the Arabic text comes first.
const TIntDateFieldMessages& IntDateFieldMessages() {
    static const TIntDateFieldMessages messages{
        {"قيمة التاريخ غير صحيحة.", "Invalid date value."},
        {"قيمة التاريخ الهجري غير صحيحة.", "Invalid Hijri date."},
        {"الرقم غير صحيح.", "Incorrect number."},
    };
    return messages;
}

int32_t ParseIntDateFieldText(std::string_view text) {
    const TIntDateFieldMessages& msg = IntDateFieldMessages();
    if (CountTokens(text, DateSeparators()) != 3) throw TBiTextError(msg.invalidDate);
    std::string rest(text);
    // The pieces stay in 64 bits until their ranges are checked, so a huge number cannot be cut
    // down to a plausible day or year by narrowing.
    int64_t parts[3];
    for (int64_t& part : parts) {
        // An empty piece (two separators in a row) or one that is no number is refused
        // with the same message as any other malformed date.
        std::optional<int64_t> number = ReadInteger(TrimCopy(NextToken(rest, DateSeparators())));
        if (!number) throw TBiTextError(msg.invalidDate);
        part = *number;
    }
    const int64_t day = parts[0], month = parts[1], year = parts[2];
    if (day < 1 || day > 31 || month < 1 || month > 12) throw TBiTextError(msg.invalidDate);
    // Both ranges reach one year beyond those of IsValidIntDate, which end at 2099 and 1499.
    const bool gregorian = year >= 1900 && year <= 2100;
    const bool hijri = year >= 1300 && year <= 1500;
    if (!gregorian && !hijri) throw TBiTextError(msg.invalidDate);
    // Day 31 has passed the common check above, so a Hijri 31 gets its own message here; day 0 or
    // 32 has already been refused with the general one.
    if (hijri && day > 30) throw TBiTextError(msg.invalidHijriDate);
    if (gregorian && !EncodeDate(int(year), int(month), int(day))) throw TBiTextError(msg.invalidDate);
    return EncodeIntDate(int(year), int(month), int(day));
}

}  // namespace tallyra
