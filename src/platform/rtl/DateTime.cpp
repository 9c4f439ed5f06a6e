/*
 * Turns calendar dates and times into a floating day count and back. The date arithmetic runs on
 * whole days from 1 January 1970, which kEpochDays shifts to the day count's own zero. Decoding
 * goes through SplitValue, which rounds to whole milliseconds before parting day from time, so the
 * date and time parts of one value agree. IncMonth decodes, moves a month index and encodes again,
 * while Now joins a date, which FixedToday may supply, to the local time of day.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace tallyra {

namespace {

constexpr int64_t kMsecPerDay = 86400000;
// Beyond this many days either way no year of 1..9999 can come out; the bound keeps the
// millisecond count far inside 64 bits.
constexpr double kDayCountLimit = 3000000.0;

// Days from 1 January 1970 of a proleptic Gregorian date (valid for any year).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to start in March, so a leap day is the last day of its year and shifts no
    // later month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0 for
    // March, 31 for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

TDateParts CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days come out before the division: the era's last day, 146096, gives (146096 - 100 + 4
    // - 1) / 365 = 399, where a plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    return {int(y), int(m), int(d)};
}

const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// The value split as the run-time library does: rounded to the millisecond, whole days
// toward zero, the time of day as the remainder without sign.
bool SplitValue(TDateTime value, int64_t& days, int64_t& msec) {
    if (!std::isfinite(value) || std::fabs(value) > kDayCountLimit) return false;
    // -1.25 becomes -108000000 ms, so day -1 and 21600000 ms: 29 December 1899 at 06:00.
    const int64_t total = std::llround(value * double(kMsecPerDay));
    days = total / kMsecPerDay;
    msec = std::llabs(total % kMsecPerDay);
    return true;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<TDateTime> EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return std::nullopt;
    return TDateTime(DaysFromCivil(year, month, day) - kEpochDays);
}

std::optional<TDateParts> DecodeDate(TDateTime value) {
    int64_t days, msec;
    if (!SplitValue(value, days, msec)) return std::nullopt;
    TDateParts parts = CivilFromDays(days + kEpochDays);
    // SplitValue's limit is wider than the calendar range, so the exact bound on the year is
    // tested here.
    if (parts.year < 1 || parts.year > 9999) return std::nullopt;
    return parts;
}

std::optional<TDateTime> EncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return std::nullopt;
    return TDateTime((((hour * 60 + minute) * 60 + second) * 1000 + msec)) / double(kMsecPerDay);
}

std::optional<TTimeParts> DecodeTime(TDateTime value) {
    int64_t days, msec;
    if (!SplitValue(value, days, msec)) return std::nullopt;
    TTimeParts t;
    t.msec = int(msec % 1000);
    t.second = int(msec / 1000 % 60);
    t.minute = int(msec / 60000 % 60);
    t.hour = int(msec / 3600000);
    return t;
}

int DayOfWeek(TDateTime value) {
    int64_t days = 0, msec = 0;
    SplitValue(value, days, msec);
    // Day 0 (30 December 1899) was a Saturday.
    return int(((days + 6) % 7 + 7) % 7) + 1;
}

std::optional<TDateTime> IncMonth(TDateTime value, int months) {
    auto parts = DecodeDate(value);
    if (!parts) return std::nullopt;
    // Months are counted in one row: January 2019 less 13 is 24228 - 13 = 24215, which is year
    // 2017, remainder 11, so December 2017.
    const int64_t index = int64_t(parts->year) * 12 + (parts->month - 1) + months;
    const int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    const int month = int(index - year * 12) + 1;
    if (year < 1 || year > 9999) return std::nullopt;
    const int day = std::min(parts->day, DaysInAMonth(int(year), month));
    auto date = EncodeDate(int(year), month, day);
    if (!date) return std::nullopt;
    const double timeOfDay = std::fabs(value - std::trunc(value));
    // Before day 0 the fraction still counts forward in the day, so it is added to the magnitude:
    // -1.25 moved one month back is -31.25, still 06:00.
    return *date < 0 ? *date - timeOfDay : *date + timeOfDay;
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::optional<TDateTime> fixed = FixedToday();
    const TDateTime date = fixed ? *fixed : *EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // tm_sec can be 60 in a leap second, which EncodeTime refuses; without the min an empty
    // optional would be dereferenced.
    return date + *EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), int(ms));
}

TDateTime Today() { return std::trunc(Now()); }

}  // namespace tallyra
