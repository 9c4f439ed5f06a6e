#pragma once
// The arithmetic (tabular) Hijri calendar used for stored Hijri dates: odd months have 30
// days, even months 29, and month 12 has 30 days in a year of 355 days. Stored data and
// other installations rely on exactly these conversions, so they are kept day for day.
namespace tallyra {

// Converts in place. Day 30 of a 29-day Hijri month gives the first of the next month;
// neither routine validates its input.
void GregorianToHijri(int& day, int& month, int& year);
void HijriToGregorian(int& day, int& month, int& year);

}  // namespace tallyra
