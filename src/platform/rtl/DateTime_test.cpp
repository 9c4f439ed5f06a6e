/*
 * Checks the day count against known dates, the limits of what can be encoded, and month steps
 * that meet short months, leap days and year ends. The expected values are fixed numbers, so a
 * shift of the epoch shows at once.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tallyra;

TEST(DateTime, EncodeDecodeAndWeekday) {
    EXPECT_EQ(*EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(*EncodeDate(2019, 7, 3), 43649);
    EXPECT_EQ(*EncodeDate(1, 1, 1), -693593);
    EXPECT_FALSE(EncodeDate(2019, 2, 29));
    EXPECT_TRUE(EncodeDate(2020, 2, 29));
    EXPECT_FALSE(EncodeDate(1900, 2, 29));  // century rule
    EXPECT_TRUE(EncodeDate(2000, 2, 29));
    EXPECT_FALSE(EncodeDate(10000, 1, 1));

    auto d = DecodeDate(43649.75);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->year, 2019);
    EXPECT_EQ(d->month, 7);
    EXPECT_EQ(d->day, 3);
    // The value is about 0.009 ms short of midnight, so rounding carries it into the next day.
    EXPECT_EQ(DecodeDate(43649.9999999999)->day, 4);  // rounded to the millisecond first
    EXPECT_FALSE(DecodeDate(1e12));
    EXPECT_FALSE(DecodeDate(std::nan("")));

    EXPECT_EQ(DayOfWeek(0), 7);      // 30 December 1899 was a Saturday
    EXPECT_EQ(DayOfWeek(43649), 4);  // 3 July 2019, a Wednesday
    EXPECT_EQ(DayOfWeek(-1), 6);
}

TEST(DateTime, TimeAndMonthSteps) {
    // 14:35:50 has no exact binary fraction; rounding to the millisecond is what brings back
    // second 50 and not 49.
    auto t = DecodeTime(*EncodeDate(2019, 7, 3) + *EncodeTime(14, 35, 50));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->hour, 14);
    EXPECT_EQ(t->minute, 35);
    EXPECT_EQ(t->second, 50);
    EXPECT_FALSE(EncodeTime(24, 0));
    EXPECT_FALSE(EncodeTime(0, 60));

    struct Case {
        int y, m, d, months, ey, em, ed;
    };
    for (const Case& c : {Case{2019, 1, 31, 1, 2019, 2, 28}, Case{2020, 1, 31, 1, 2020, 2, 29},
                          Case{2019, 3, 31, -1, 2019, 2, 28}, Case{2019, 12, 15, 1, 2020, 1, 15},
                          Case{2019, 1, 15, -13, 2017, 12, 15}, Case{2020, 2, 29, 12, 2021, 2, 28}}) {
        // The added half day shows that a time of day does not disturb the date.
        auto moved = DecodeDate(*IncMonth(*EncodeDate(c.y, c.m, c.d) + 0.5, c.months));
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->year * 10000 + moved->month * 100 + moved->day, c.ey * 10000 + c.em * 100 + c.ed)
            << c.y << "-" << c.m << "-" << c.d << " + " << c.months;
    }
    EXPECT_EQ(DecodeTime(*IncMonth(*EncodeDate(2019, 1, 31) + 0.5, 1))->hour, 12);
    // The step would land in January 10000, past the last year.
    EXPECT_FALSE(IncMonth(*EncodeDate(9999, 12, 1), 1));
}
