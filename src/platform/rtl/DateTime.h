#pragma once
// The run-time library's date-time value: a floating day count where 0 is 30 December 1899
// and the fraction is the time of day. Stored dates are integers (yyyymmdd); this value is
// what the calendar arithmetic and the clock work in. Years 1 to 9999 of the proleptic
// Gregorian calendar can be encoded.
#include <optional>

namespace tallyra {

using TDateTime = double;

struct TDateParts {
    int year = 0, month = 0, day = 0;
};

struct TTimeParts {
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1..12.
int DaysInAMonth(int year, int month);

// std::nullopt when the parts form no calendar date of years 1..9999.
std::optional<TDateTime> EncodeDate(int year, int month, int day);
// std::nullopt when the value lies outside the years 1..9999 (or is not a number). The
// value is rounded to the millisecond first, so 0.9999999999 is the next day at 00:00.
std::optional<TDateParts> DecodeDate(TDateTime value);

// The fraction of a day; std::nullopt for parts outside 0..23, 0..59, 0..59, 0..999.
std::optional<TDateTime> EncodeTime(int hour, int minute, int second = 0, int msec = 0);
// The time of day of the value (its fraction, without sign).
std::optional<TTimeParts> DecodeTime(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// The same day Months months later (negative: earlier), lowered to the last day of a
// shorter month; the time of day is kept. std::nullopt when either end is not encodable.
std::optional<TDateTime> IncMonth(TDateTime value, int months);

// The server's local clock.
TDateTime Now();
TDateTime Today();

}  // namespace tallyra
