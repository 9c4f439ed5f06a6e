/*
 * Checks the date and time texts against fixed inputs in both calendars, both languages and both
 * clock styles. Most cases start from 20190705, a Friday, or from the Hijri day 14400101, which is
 * 11 September 2018. Settings are built inside each test, so the tests share nothing and run in
 * any order. Today's date is checked only for being valid, because its value changes.
 */
#include "common/DateTexts.h"

#include <gtest/gtest.h>

using namespace tallyra;

TEST(DateTexts, ShortForms) {
    EXPECT_EQ(IntDateToText(20190705, true), "2019-07-05");
    EXPECT_EQ(IntDateToText(20190705, false), "05-07-2019");
    EXPECT_EQ(IntDateToText(14400101, true), "1440-01-01");
    EXPECT_EQ(IntDateToTextByBiDi(20190705), "05-07-2019");
    EXPECT_EQ(IntDateToDMYText(20190705), "05/07/2019");
    // 50101 splits into year 5, month 1 and day 1, which shows the year padded to four digits.
    EXPECT_EQ(IntDateToDMYText(50101), "01/01/0005");
}

TEST(DateTexts, ReadingTypedDates) {
    for (const char* text : {"5.7.2019", "5-7-2019", "5/7/2019", "5 7 2019", "5:7\\2019", " 5/7/2019"})
        EXPECT_EQ(DMYTextToIntDate(text), 20190705) << text;
    EXPECT_EQ(DMYTextToIntDate("5/7/19"), 190705);
    // With the year missing the sum is 0 * 10000 + 7 * 100 + 5.
    EXPECT_EQ(DMYTextToIntDate("5/7"), 705);
    // A month that is no number counts as 0 but still uses up its place, so 2019 is read as the
    // year.
    EXPECT_EQ(DMYTextToIntDate("5/x/2019"), 20190005);
    EXPECT_EQ(ParseDMYToIntDate("30.12.1440"), 14401230);
}

TEST(DateTexts, DateValues) {
    // 31 February names no day, so the value is 0.
    EXPECT_EQ(IntDateToDateTime(20190231), 0);
    EXPECT_EQ(IntDateToDateTime(20180911), *EncodeDate(2018, 9, 11));
    EXPECT_EQ(IntDateToDateTime(14400101), *EncodeDate(2018, 9, 11));
    EXPECT_EQ(YearOfIntDate(20190705), 2019);
    EXPECT_EQ(MonthOfIntDate(20190705), 7);
    // The half day puts the value at noon, to show that a time part does not disturb the date
    // parts.
    const TDateTime x = *EncodeDate(2019, 7, 5) + 0.5;
    EXPECT_EQ(YearOfDate(x), 2019);
    EXPECT_EQ(MonthOfDate(x), 7);
    // 5 July plus 27 days is 1 August.
    EXPECT_EQ(DayOfDate(AddDays(27, x)), 1);
    // A stand-alone type with just the two methods the field templates call. Its old value is held
    // as text, so the conversion to a number is exercised too.
    struct Field {
        Variant value, old;
        int32_t AsInteger() const { return value.AsInt(); }
        const Variant& OldValue() const { return old; }
    };
    const Field edited{20190705, "14400101"};
    EXPECT_EQ(YearOfDateField(edited, false), 2019);
    EXPECT_EQ(YearOfDateField(edited, true), 1440);
    EXPECT_EQ(MonthOfDateField(edited, false), 7);
    EXPECT_EQ(MonthOfDateField(edited, true), 1);
    EXPECT_EQ(TimeToIntHMS(*EncodeDate(2019, 7, 5) + *EncodeTime(14, 35, 50)), 143550);
    // So many days lie outside what can be decoded, which gives the 0 fallback.
    EXPECT_EQ(TimeToIntHMS(1e12), 0);
    EXPECT_TRUE(IsValidIntDate(TodayIntDate()));
}

TEST(DateTexts, LongAndDisplayForms) {
    EXPECT_EQ(IntDateToLongText(20190705, true, false), "Fri. 5 July, 2019");
    EXPECT_EQ(IntDateToLongText(20190705, false, false), " 5 July, 2019");
    EXPECT_EQ(IntDateToLongText(14401101, true, true), "الأربعاء 1 ذوالقعدة, 1440");
    EXPECT_EQ(IntDateToLongText(14401101, false, true), " 1 ذوالقعدة, 1440");

    TDateFormatSettings off;
    // The Arabic flag is true here, yet the text is English: with Hijri off the flag is not passed
    // on.
    EXPECT_EQ(IntDateToDisplayText(20190705, 0, false, true, off), "Fri. 5 July, 2019");
    TDateFormatSettings hijri;
    hijri.useHijri = true;
    EXPECT_EQ(IntDateToDisplayText(20190705, 0, false, false, hijri), "Fri 5 July 2019");
    EXPECT_EQ(IntDateToDisplayText(20190705, 0, false, true, hijri), "الجمعة 5 July 2019");
    EXPECT_EQ(IntDateToDisplayText(20190705, 1, false, false, hijri), "Thu 5 July 2019");
    // A Hijri date is shown with its Hijri month.
    EXPECT_EQ(IntDateToDisplayText(14401101, 0, false, false, hijri), "Wed 1 Dul-Quida 1440");
    // An integer date carries no time of day, so the time shown is midnight.
    EXPECT_EQ(IntDateToDisplayText(14401101, 0, true, false, hijri), "Wed 1 Dul-Quida 1440 (00:00)");
}

TEST(DateTexts, Times) {
    TDateFormatSettings h24, h12;
    h12.timeAmPm = true;
    h12.timeAmString = "AM";
    h12.timePmString = "PM";
    struct Case {
        int32_t time;
        const char* text24;
        const char* text12;
    };
    // The cases cover the edges of the 12-hour clock: just after midnight, noon, and 2460, which
    // is no time of day and reads as 0:00.
    for (const Case& c : {Case{1305, "13:05", "1:05 PM"}, Case{5, "0:05", "12:05 AM"}, Case{1200, "12:00", "12:00 PM"},
                          Case{905, "9:05", "9:05 AM"}, Case{2460, "0:00", "12:00 AM"}}) {
        EXPECT_EQ(IntTimeToText(c.time, h24), c.text24) << c.time;
        EXPECT_EQ(IntTimeToText(c.time, h12), c.text12) << c.time;
    }
    // The designator comes from the struct's defaults, as the initializer sets nothing but the
    // clock style.
    EXPECT_EQ(IntTimeToText(1305, TDateFormatSettings{.timeAmPm = true}), "1:05 م");

    EXPECT_EQ(IntTimeToAmPmText(1305, true, h12), "01:05p");
    EXPECT_EQ(IntTimeToAmPmText(1200, true, h12), "12:00p");
    // In this form the hour after midnight stays 00, where IntTimeToText would show 12.
    EXPECT_EQ(IntTimeToAmPmText(15, true, h12), "00:15a");
    EXPECT_EQ(IntTimeToAmPmText(1305, false, h12), "13:05");
    EXPECT_EQ(IntTimeToAmPmText(1305, true, h24), "01:05");  // twelve-hour without the setting: no suffix
    EXPECT_EQ(IntTimeToAmPmText(0, true, h12), "");
    EXPECT_EQ(IntTimeToAmPmText(-5, true, h12), "");

    EXPECT_EQ(ReportTimeText(0, h12), "");
    EXPECT_EQ(ReportTimeText(1305, h24), "13:05");
    EXPECT_EQ(ReportTimeText(1305, h12), "01:05p");
}

TEST(DateTexts, PickerFormats) {
    TDateFormatSettings s;
    s.dateFormat = "yyyy/mm/dd";
    s.dateSeparator = ".";
    TPickerFormat date = DateTimePickerFormat(true, s);
    EXPECT_TRUE(date.asDate);
    EXPECT_EQ(date.dateFormat, "yyyy.mm.dd");
    EXPECT_EQ(date.timeFormat, "HH:mm");
    s.timeAmPm = true;
    EXPECT_EQ(DateTimePickerFormat(false, s).timeFormat, "HH:mm AM");
    EXPECT_FALSE(DateTimePickerFormat(false, s).asDate);
    // Before the settings record is loaded both are empty.
    EXPECT_EQ(DateTimePickerFormat(true, TDateFormatSettings{.dateFormat = "", .dateSeparator = ""}).dateFormat,
              "dd/mm/yyyy");
}
