/*
 * These tests pin the integer date functions to worked days, mostly through tables whose rows run
 * in one loop and report the failing input or a description. They cover packing and validity
 * limits, day counts and times, calendar conversion, stepping, the long text form, and the reading
 * of typed dates. Expected dates are built with D, so they rest on EncodeIntDate, which the first
 * test checks against plain literals. The cases are independent of each other and concentrate on
 * limits, such as month ends, leap days and the first and last years accepted.
 */
#include "lib/IntDates.h"

#include <gtest/gtest.h>

using namespace tallyra;

namespace {
int32_t D(int y, int m, int d) { return EncodeIntDate(y, m, d); }
}  // namespace

TEST(IntDates, PackUnpackAndChecks) {
    int y, m, d;
    DecodeIntDate(20190703, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20190703);
    // Changing only the day must leave year and month as they were, hence the three separate
    // checks after it.
    int32_t v = D(2019, 7, 3);
    SetIntDateDay(v, 28);
    EXPECT_EQ(v, 20190728);
    EXPECT_EQ(IntDateYear(v), 2019);
    EXPECT_EQ(IntDateMonth(v), 7);
    EXPECT_EQ(IntDateDay(v), 28);

    struct Case {
        int32_t value;
        bool valid, hijri;
    };
    // Rows sit on both sides of the year limits: 1300, 1499 and 2099 pass, while 1500, 1899 and
    // 2100 fail. 31 February 2019 counts as valid because this check ignores month lengths, and
    // the two flags are independent, so a date may be valid without being Hijri.
    for (const Case& c :
         {Case{D(2019, 2, 31), true, false}, Case{D(2100, 1, 1), false, false}, Case{D(1500, 1, 1), false, false},
          Case{D(1440, 1, 1), true, true}, Case{D(1499, 12, 30), true, true}, Case{D(1300, 1, 1), true, true},
          Case{D(1899, 12, 31), false, false}, Case{D(2099, 12, 31), true, false}, Case{D(2019, 13, 1), false, false},
          Case{D(2019, 1, 0), false, false}, Case{D(2019, 0, 5), false, false}, Case{0, false, false},
          Case{-20190101, false, false}}) {
        EXPECT_EQ(IsValidIntDate(c.value), c.valid) << c.value;
        EXPECT_EQ(IsHijriIntDate(c.value), c.hijri) << c.value;
    }
}

TEST(IntDates, DateTimeValues) {
    const TDateTime july3 = *EncodeDate(2019, 7, 3);
    EXPECT_EQ(DateToInt(july3), D(2019, 7, 3));
    // 0.99 is late on the same day; rounding instead of cutting the fraction would give 4 July.
    EXPECT_EQ(DateToInt(july3 + 0.99), D(2019, 7, 3));
    EXPECT_EQ(DateToInt(0), 0);
    EXPECT_EQ(DateToInt(-5), 0);
    // Far above 0, so this reaches the decoding step and gives 0 because that fails, unlike the
    // two cases before it.
    EXPECT_EQ(DateToInt(1e12), 0);
    EXPECT_EQ(IntToDate(D(2019, 7, 3)), july3);
    EXPECT_EQ(IntToDate(D(2019, 2, 30)), 0);
    EXPECT_EQ(IntToDate(0), 0);

    // The date part is ignored and the 50 seconds are dropped, not rounded up to 1436.
    EXPECT_EQ(TimeToInt(july3 + *EncodeTime(14, 35, 50)), 1435);
    EXPECT_EQ(TimeToInt(1e12), 0);
    // 2460 splits into hour 24 and minute 60, 2400 into hour 24 and minute 0, and -5 into hour 0
    // and minute -5; none is a time of day.
    EXPECT_EQ(IntToTime(2460), 0);
    EXPECT_EQ(IntToTime(2400), 0);
    EXPECT_EQ(IntToTime(-5), 0);
    EXPECT_EQ(IntToTime(1435), *EncodeTime(14, 35));
}

TEST(IntDates, TextToIntDate) {
    EXPECT_EQ(TextToIntDate("3/7/2019"), D(2019, 7, 3));
    EXPECT_EQ(TextToIntDate("3-7-2019"), D(2019, 7, 3));
    EXPECT_EQ(TextToIntDate("3\\7:2019"), D(2019, 7, 3));
    EXPECT_EQ(TextToIntDate("3.x.2019"), D(2019, 0, 3));  // a non-number counts as 0
    // The missing third piece reads as year 0, so the result is 703.
    EXPECT_EQ(TextToIntDate("3/7"), D(0, 7, 3));
}

TEST(IntDates, SwapCalendarsAndMonthLengths) {
    EXPECT_EQ(SwapCalendarIntDate(D(2018, 9, 11)), D(1440, 1, 1));
    EXPECT_EQ(SwapCalendarIntDate(D(1440, 1, 1)), D(2018, 9, 11));
    // Month 2 of 1440 has 29 days, so its day 30 and the first of month 3 share one Gregorian day.
    EXPECT_EQ(SwapCalendarIntDate(D(1440, 2, 30)), D(2018, 11, 9));
    EXPECT_EQ(SwapCalendarIntDate(D(1440, 3, 1)), D(2018, 11, 9));

    struct Case {
        int32_t value;
        int days;
    };
    // The leap rule shows at the centuries, where 2000 has a 29 February and 1900 has none. Hijri
    // month 12 has 30 days in the long year 1442 and 29 in 1441. Months 13 and 0 give 0 in either
    // calendar.
    for (const Case& c :
         {Case{D(1440, 1, 1), 30}, Case{D(1440, 2, 1), 29}, Case{D(1440, 2, 15), 29}, Case{D(2020, 2, 15), 29},
          Case{D(2019, 2, 15), 28}, Case{D(2000, 2, 1), 29}, Case{D(1900, 2, 1), 28}, Case{D(2019, 4, 30), 30},
          Case{D(2019, 12, 31), 31}, Case{D(1442, 12, 1), 30}, Case{D(1441, 12, 1), 29}, Case{D(2019, 13, 1), 0},
          Case{D(1440, 0, 1), 0}}) {
        EXPECT_EQ(DaysInIntDateMonth(c.value), c.days) << c.value;
    }
}

TEST(IntDates, Steps) {
    struct Case {
        const char* what;
        // The three step functions share this signature, which lets one table drive them all.
        int32_t (*step)(int32_t, int);
        int32_t from;
        int by;
        int32_t to;
    };
    // A 0 in the last column means the start has no day count. Stepping back from 14400101 lands
    // on day 30 because 1439 is a long year of 355 days; from 14421230 a year on, the day drops to
    // 29 because 1443 is a short one.
    for (const Case& c : {
             Case{"days across a Hijri month end", IncIntDateDays, D(1440, 1, 29), 2, D(1440, 2, 1)},
             Case{"days back into a Hijri year", IncIntDateDays, D(1440, 1, 1), -1, D(1439, 12, 30)},
             Case{"days across a leap day", IncIntDateDays, D(2020, 2, 28), 2, D(2020, 3, 1)},
             Case{"days across a year", IncIntDateDays, D(2019, 12, 31), 1, D(2020, 1, 1)},
             Case{"days from no calendar day", IncIntDateDays, D(2019, 2, 30), 1, 0},
             Case{"days from no date", IncIntDateDays, 0, 5, 0},
             Case{"Gregorian month kept day", IncIntDateMonths, D(2019, 1, 15), 1, D(2019, 2, 15)},
             Case{"Gregorian month lowered day", IncIntDateMonths, D(2019, 1, 31), 1, D(2019, 2, 28)},
             Case{"Gregorian month back over a year", IncIntDateMonths, D(2019, 1, 31), -2, D(2018, 11, 30)},
             Case{"Gregorian month from no calendar day", IncIntDateMonths, D(2019, 2, 30), 1, 0},
             Case{"Hijri month from the first", IncIntDateMonths, D(1440, 1, 1), 1, D(1440, 2, 1)},
             Case{"Hijri month lowered day", IncIntDateMonths, D(1440, 1, 30), 1, D(1440, 2, 29)},
             Case{"Hijri month over the year", IncIntDateMonths, D(1440, 12, 10), 1, D(1441, 1, 10)},
             Case{"Hijri month back over the year", IncIntDateMonths, D(1440, 1, 10), -1, D(1439, 12, 10)},
             Case{"Hijri twelve months", IncIntDateMonths, D(1440, 5, 7), 12, D(1441, 5, 7)},
             Case{"Gregorian leap year", IncIntDateYears, D(2020, 2, 29), 1, D(2021, 2, 28)},
             Case{"Gregorian years back", IncIntDateYears, D(2019, 7, 3), -3, D(2016, 7, 3)},
             Case{"Hijri year", IncIntDateYears, D(1440, 1, 1), 1, D(1441, 1, 1)},
             Case{"Hijri long year end", IncIntDateYears, D(1442, 12, 30), 1, D(1443, 12, 29)},
         }) {
        EXPECT_EQ(c.step(c.from, c.by), c.to) << c.what;
    }
}

TEST(IntDates, LongForm) {
    // The calls without a language flag follow the application's direction, so the English texts
    // hold only while that is left to right.
    EXPECT_EQ(FormatIntDateLong(D(2018, 9, 11)), "Tue. 11 September, 2018");
    EXPECT_EQ(FormatIntDateLong(D(1440, 1, 1)), "Tue. 1 Muharram, 1440");
    EXPECT_EQ(FormatIntDateLong(D(2019, 7, 6)), "Sat. 6 July, 2019");
    EXPECT_EQ(FormatIntDateLong(D(2019, 7, 5)), "Fri. 5 July, 2019");
    // The tabular 1 Ramadan 1440 is Sunday 5 May 2019.
    EXPECT_EQ(FormatIntDateLong(D(1440, 9, 1), true), "الأحد 1 رمضان, 1440");
    EXPECT_EQ(FormatIntDateLong(D(2019, 12, 1), true), "الأحد 1 ديسمبر, 2019");
    // Month 13 has no name and no day count, so the name is empty and the weekday falls back to
    // that of day count 0.
    EXPECT_EQ(FormatIntDateLong(D(2019, 13, 1)), "Sat. 1 , 2019");  // no month name, no crash
}

TEST(IntDates, DateColumnText) {
    EXPECT_EQ(IntDateFieldText(D(2019, 7, 3)), "3-7-2019");
    // Only the year is padded, to four digits.
    EXPECT_EQ(IntDateFieldText(D(5, 1, 1)), "1-1-0005");

    struct Good {
        const char* text;
        int32_t value;
    };
    // Separators may be mixed and one may lead the text. Years 1500 and 2100 are the last ones
    // accepted.
    for (const Good& c :
         {Good{"3/7/2019", D(2019, 7, 3)}, Good{"30.12.1440", D(1440, 12, 30)}, Good{"29-2-2020", D(2020, 2, 29)},
          Good{"1-1-1500", D(1500, 1, 1)}, Good{"31\\12:2100", D(2100, 12, 31)}, Good{"/3/7/2019", D(2019, 7, 3)}}) {
        EXPECT_EQ(ParseIntDateFieldText(c.text), c.value) << c.text;
    }

    const TIntDateFieldMessages& msg = IntDateFieldMessages();
    struct Bad {
        const char* text;
        TBiText message;
    };
    // 65539 is 65536 + 3 and 67555 is 65536 + 2019: cut to 16 bits they would pass as day 3 and
    // year 2019. The twenty nines do not fit 64 bits either. Only 31.12.1440 earns the Hijri
    // message, its day being possible in general but not in that calendar.
    for (const Bad& c :
         {Bad{"31-4-2019", msg.invalidDate}, Bad{"31.12.1440", msg.invalidHijriDate}, Bad{"29-2-2019", msg.invalidDate},
          Bad{"3--7-2019", msg.invalidDate}, Bad{"3-7", msg.invalidDate}, Bad{"3-7-2019-1", msg.invalidDate},
          Bad{"", msg.invalidDate}, Bad{"0-7-2019", msg.invalidDate}, Bad{"3-13-2019", msg.invalidDate},
          Bad{"3-7-2101", msg.invalidDate}, Bad{"3-7-1299", msg.invalidDate}, Bad{"65539-7-2019", msg.invalidDate},
          Bad{"3-7-67555", msg.invalidDate}, Bad{"3-x-2019", msg.invalidDate},
          Bad{"99999999999999999999-1-2019", msg.invalidDate}}) {
        // Caught by hand because the message matters as well as the throw. ADD_FAILURE does not
        // end the test, so the remaining rows still run.
        try {
            ParseIntDateFieldText(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const TBiTextError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
        }
    }
    EXPECT_EQ(msg.invalidDate.Text(true), "قيمة التاريخ غير صحيحة.");
    EXPECT_EQ(msg.invalidHijriDate.Text(false), "Invalid Hijri date.");
}
