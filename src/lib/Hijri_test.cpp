#include "lib/Hijri.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"

using namespace tallyra;

namespace {

struct Ymd {
    int y, m, d;
    bool operator==(const Ymd&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ymd& v) { return os << v.y << "-" << v.m << "-" << v.d; }

Ymd ToHijri(Ymd g) {
    GregorianToHijri(g.d, g.m, g.y);
    return g;
}
Ymd ToGregorian(Ymd h) {
    HijriToGregorian(h.d, h.m, h.y);
    return h;
}

// The calendar's own definition of a Hijri year's length, apart from the conversions.
int HijriYearLength(long long y) { return int((y * 10631 + 14) / 30 - ((y - 1) * 10631 + 14) / 30); }

int HijriMonthLength(int y, int m) {
    if (m == 12) return HijriYearLength(y) == 355 ? 30 : 29;
    return m % 2 ? 30 : 29;
}

}  // namespace

TEST(Hijri, KnownDays) {
    struct Case {
        Ymd gregorian, hijri;
    };
    for (const Case& c : {Case{{2018, 9, 11}, {1440, 1, 1}}, Case{{2019, 7, 3}, {1440, 11, 1}},
                          Case{{1900, 1, 1}, {1317, 8, 29}}, Case{{2018, 11, 9}, {1440, 3, 1}}}) {
        EXPECT_EQ(ToHijri(c.gregorian), c.hijri) << c.gregorian;
        EXPECT_EQ(ToGregorian(c.hijri), c.gregorian) << c.hijri;
    }
    // Safar 1440 has 29 days: its day 30 is the first of the next month.
    EXPECT_EQ(ToGregorian({1440, 2, 30}), (Ymd{2018, 11, 9}));
    // Day 355 of a long year is 30 Dul-Hija.
    ASSERT_EQ(HijriYearLength(1442), 355);
    EXPECT_EQ(ToHijri(ToGregorian({1442, 12, 30})), (Ymd{1442, 12, 30}));
    EXPECT_EQ(ToHijri(ToGregorian({1441, 12, 30})), (Ymd{1442, 1, 1}));
}

// Every Hijri day of the years that mark Hijri dates follows the day before it by one
// Gregorian day, and converts back to itself; months have the tabular lengths.
TEST(Hijri, EveryHijriDayOfTheSupportedYears) {
    TDateTime previous = 0;
    bool first = true;
    for (int y = 1300; y <= 1499; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int length = HijriMonthLength(y, m);
            for (int d = 1; d <= length; ++d) {
                const Ymd g = ToGregorian({y, m, d});
                auto day = EncodeDate(g.y, g.m, g.d);
                ASSERT_TRUE(day) << Ymd{y, m, d} << " gave " << g;
                if (!first) {
                    ASSERT_EQ(*day, previous + 1) << Ymd{y, m, d};
                }
                ASSERT_EQ(ToHijri(g), (Ymd{y, m, d})) << g;
                previous = *day;
                first = false;
            }
            // The day after the month's last is the first of the next month.
            const Ymd over = ToHijri(ToGregorian({y, m, length + 1}));
            ASSERT_EQ(over, (Ymd{m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1})) << Ymd{y, m, length + 1};
        }
    }
}

TEST(Hijri, EveryGregorianDayOfTheSupportedYears) {
    const TDateTime from = *EncodeDate(1900, 1, 1), to = *EncodeDate(2099, 12, 31);
    for (TDateTime day = from; day <= to; day += 1) {
        const TDateParts p = *DecodeDate(day);
        const Ymd g{p.year, p.month, p.day};
        ASSERT_EQ(ToGregorian(ToHijri(g)), g);
    }
}
