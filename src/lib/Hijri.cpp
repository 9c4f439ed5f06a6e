#include "lib/Hijri.h"

#include <cstdint>

namespace tallyra {

// The constants of the conversion are decimals (365.25, 30.6, 32.4, 354.36, 29.5, 0.5);
// each product is taken here as an exact fraction of integers, so that a value such as
// 5 * 30.6 - 32.4 = 120.6 or 13 * 30.6 - 32.4 = 365 truncates exactly as decimal
// arithmetic says. C++ integer division truncates toward zero, which is what Trunc and
// div are. Everything runs in 64 bits, so no int input can overflow.
namespace {

// Trunc(Y * 365.25 - 365)
int64_t YearDays(int64_t y) { return (1461 * y - 1460) / 4; }
// Trunc(M * 30.6 - 32.4): days of the March-based year before month M (3..14).
int64_t GregorianMonthStart(int64_t m) { return (306 * m - 324) / 10; }
// 2 - Y div 100 + Y div 400 - Y div 4000: the Gregorian correction of the Julian count.
int64_t CenturyCorrection(int64_t y) { return 2 - y / 100 + y / 400 - y / 4000; }
// Trunc(((Y - 1) * 10631 + 14) / 30): days before Hijri year Y.
int64_t HijriYearStart(int64_t y) { return ((y - 1) * 10631 + 14) / 30; }
// Trunc((M - 1) * 29.5 + 0.5): days of the Hijri year before month M.
int64_t HijriMonthStart(int64_t m) { return ((m - 1) * 59 + 1) / 2; }

// The two day counts differ by this many days.
constexpr int64_t kEpochShift = 227015;

}  // namespace

void GregorianToHijri(int& day, int& month, int& year) {
    int64_t d = day, m = month, y = year;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const int64_t n = YearDays(y) + d + GregorianMonthStart(m) + CenturyCorrection(y) - kEpochShift;
    y = n * 100 / 35436 + 3;
    int64_t k;
    do {
        --y;
        k = HijriYearStart(y);
    } while (!(n > k));
    d = n - k;
    m = d / 29 + 3;
    int64_t j;
    do {
        --m;
        j = HijriMonthStart(m);
    } while (!(d > j));
    d -= j;
    if (m > 12) {  // day 355 of a long year is 30 of month 12
        m -= 1;
        d += 29;
    }
    day = int(d);
    month = int(m);
    year = int(y);
}

void HijriToGregorian(int& day, int& month, int& year) {
    int64_t d = day, m = month, y = year;
    const int64_t n = HijriYearStart(y) + d + HijriMonthStart(m) + kEpochShift;
    y = n * 4 / 1461 + 3;
    int64_t r;
    do {
        --y;
        r = n - YearDays(y) - CenturyCorrection(y);
    } while (!(r >= 60));  // r is the day of the March-based year; 1 March is 60
    m = r * 10 / 306 + 3;
    int64_t j;
    do {
        --m;
        j = GregorianMonthStart(m);
    } while (!(j < r));
    d = r - j;
    if (m > 12) {
        m -= 12;
        y += 1;
    }
    day = int(d);
    month = int(m);
    year = int(y);
}

}  // namespace tallyra
