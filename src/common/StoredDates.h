#pragma once
// Dates as the database keeps them: every date column holds the Gregorian day yyyymmdd,
// whichever calendar the user typed or picked it in. A Hijri date (a year 1300..1499) is
// turned into the day it names on its way in; screens show dates in the calendar the
// settings ask for (UseHijri), never store them in it.
//
//     F1("Trans_date").SetValue(StoredIntDate(calendar.IntDate));   // 14450913 -> 20240322
//     StoreAsGregorian(F1("Trans_date"));                           // a typed box's value
//
// Rows written before this rule may still hold a Hijri date; whoever files a stored date
// under a month (the ledgers) reads it through StoredIntDate too, so such a row lands in
// the Gregorian month of its day and nothing stored is lost or re-dated.
#include <cstdint>

namespace tallyra {

class TField;

// The Gregorian day of a Hijri date; any other value (a Gregorian date, 0, a Hijri-year
// value that names no day) comes back unchanged, for the screen's own date check.
int32_t StoredIntDate(int32_t typedOrPicked);

// The field's value through StoredIntDate, written back only when it changes.
void StoreAsGregorian(TField& field);

}  // namespace tallyra
