#pragma once
// Dates and times as the database keeps them: a date is the integer yyyymmdd (0 = none),
// Hijri when its year lies in 1300..1499 and Gregorian otherwise; a time of day is the
// integer hhmm. Plain functions without state: pack, unpack, check, convert between the
// calendars, step, and write the long form. Nothing here validates unless its name says
// so; callers check with IsValidIntDate.
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/BiTextError.h"
#include "platform/rtl/DateTime.h"

namespace tallyra {

int32_t EncodeIntDate(int year, int month, int day);
void DecodeIntDate(int32_t value, int& year, int& month, int& day);
int IntDateYear(int32_t value);
int IntDateMonth(int32_t value);
int IntDateDay(int32_t value);
void SetIntDateDay(int32_t& value, int day);

// At least 1, year in 1900..2099 or 1300..1499, month 1..12, day 1..31 (month lengths
// are not checked).
bool IsValidIntDate(int32_t value);
// IsValidIntDate, and a day its month has: 20240231 is none.
bool IsCalendarIntDate(int32_t value);
// What an expiry column may hold: 0 (none) or a calendar day.
bool IsValidExpiryDate(int32_t value);
bool IsHijriIntDate(int32_t value);

// 0 for a value <= 0 or one that does not decode.
int32_t DateToInt(TDateTime value);
// 0 when the parts form no Gregorian calendar date.
TDateTime IntToDate(int32_t value);
// hour * 100 + minute; 0 when the value does not decode.
int32_t TimeToInt(TDateTime value);
// The time of day hhmm; 0 when that is no valid time.
TDateTime IntToTime(int32_t value);

// Day, month and year cut at "-", ".", "/", ":" or "\"; a piece that is no number counts
// as 0. Not checked.
int32_t TextToIntDate(std::string_view text);

// The same day in the other calendar (by IsHijriIntDate). 0 is not special.
int32_t SwapCalendarIntDate(int32_t value);

// 28 to 31 for a Gregorian month, 29 or 30 for a Hijri month; 0 for a month outside 1..12.
int DaysInIntDateMonth(int32_t value);

// Steps keep the date's calendar. A date that has no day count (such as 30 February, or 0)
// gives 0. A Hijri date steps by Hijri months, keeping the day or lowering it to the last
// day of a shorter month; years are 12 months.
int32_t IncIntDateDays(int32_t value, int days);
int32_t IncIntDateMonths(int32_t value, int months);
int32_t IncIntDateYears(int32_t value, int years);

// Name tables; out-of-range indexes give the empty text.
// Day names with a full stop ("Sat."), index 1 = Saturday ... 7 = Friday.
std::string DayNameLong(int fromSaturday, bool arabic);
std::string GregorianMonthName(int month, bool arabic);
std::string HijriMonthName(int month, bool arabic);
// Index 1..7 into the Saturday-first tables for a weekday 1 (Sunday) .. 7 (Saturday).
int SaturdayFirstIndex(int dayOfWeek);

// "Tue. 11 September, 2018": day name, day, month name of the date's own calendar, year;
// in the names of the application-wide direction (left to right: English).
std::string FormatIntDateLong(int32_t value);
std::string FormatIntDateLong(int32_t value, bool arabic);

// Integer date columns of the data forms: shown as D-M-YYYY (day and month unpadded).
std::string IntDateFieldText(int32_t value);
// Reads a typed date of a date column: day, month and year between single separators of
// "-", ".", "/", ":" or "\". Years 1900..2100 are Gregorian and must form a calendar
// date; years 1300..1500 are Hijri with a day up to 30. Throws TBiTextError with
// IntDateFieldMessages().invalidDate or .invalidHijriDate.
int32_t ParseIntDateFieldText(std::string_view text);

struct TIntDateFieldMessages {
    TBiText invalidDate;       // "Invalid date value."
    TBiText invalidHijriDate;  // "Invalid Hijri date."
    TBiText incorrectNumber;   // "Incorrect number.": a day, month or year box left empty
};
const TIntDateFieldMessages& IntDateFieldMessages();

}  // namespace tallyra
