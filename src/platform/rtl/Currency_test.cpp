#include "platform/rtl/Currency.h"

#include <gtest/gtest.h>

#include <stdexcept>

using tallyra::Currency;

TEST(Currency, ParseAndPrint) {
    struct Case { const char* text; int64_t raw; const char* shortest; };
    for (const Case& c : {Case{"12.5", 125000, "12.5"}, Case{"-0.0001", -1, "-0.0001"}, Case{"7", 70000, "7"},
                          Case{" 3.14159 ", 31416, "3.1416"}, Case{"0.00005", 1, "0.0001"},
                          Case{"922337203685477.5807", INT64_MAX, "922337203685477.5807"}, Case{"+4.", 40000, "4"}}) {
        auto v = Currency::Parse(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->Raw(), c.raw) << c.text;
        EXPECT_EQ(v->ToString(), c.shortest) << c.text;
    }
    for (const char* bad : {"", "-", "1e3", "abc", "1.2.3", "922337203685477.5808"})
        EXPECT_FALSE(Currency::Parse(bad)) << bad;
}

TEST(Currency, RoundingAndArithmetic) {
    EXPECT_EQ(Currency::FromDouble(0.1).Raw(), 1000);
    EXPECT_EQ(Currency::FromDouble(-2.00005).Raw(), -20000);  // 2.00005 is stored just below the half
    EXPECT_EQ((Currency(3) / Currency(7)).ToFixed(4), "0.4286");
    EXPECT_EQ((Currency::FromRaw(15000) * Currency::FromRaw(10001)).Raw(), 15002);  // 1.50015 -> even
    EXPECT_EQ(Currency::FromRaw(25000).Round(), 2);
    EXPECT_EQ(Currency::FromRaw(35000).Round(), 4);
    EXPECT_EQ(Currency::FromRaw(-12345).ToFixed(2), "-1.23");
    EXPECT_EQ(Currency::FromRaw(-5).ToFixed(2), "0.00");
    EXPECT_THROW(Currency::FromRaw(INT64_MAX) + Currency::FromRaw(1), std::overflow_error);
    EXPECT_THROW(Currency(1) / Currency(), std::domain_error);
}
