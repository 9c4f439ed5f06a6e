/*
 * Checks the scaled-integer amounts through texts, rounding and the ends of the 64-bit range. The
 * parsing cases state the raw value in ten-thousandths beside the text, so a parsing error is not
 * hidden by a matching one in printing. The printing test compares ToFixed with a second
 * computation in 128 bits, and the range cases pair accepted limits with the nearest refused ones.
 */
#include "platform/rtl/Currency.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

using tallyra::Currency;

TEST(Currency, ParseAndPrint) {
    struct Case { const char* text; int64_t raw; const char* shortest; };
    // The fifth decimal decides the rounding: 3.14159 gives 31416, and 0.00005 gives 1, half away
    // from zero.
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
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4.
    EXPECT_EQ(Currency::FromRaw(25000).Round(), 2);
    EXPECT_EQ(Currency::FromRaw(35000).Round(), 4);
    EXPECT_EQ(Currency::FromRaw(-12345).ToFixed(2), "-1.23");
    // (5 + 50) / 100 is 0, and a zero result drops its minus sign.
    EXPECT_EQ(Currency::FromRaw(-5).ToFixed(2), "0.00");
    EXPECT_THROW(Currency::FromRaw(INT64_MAX) + Currency::FromRaw(1), std::overflow_error);
    EXPECT_THROW(Currency(1) / Currency(), std::domain_error);
}

// An amount written with 0 to 4 decimals, rounded half away from zero, against the digits
// printf writes for the amount's whole and fraction taken apart in 128 bits.
TEST(Currency, FixedTextsAgreeWithPrintfAcrossTheRange) {
    const auto expected = [](int64_t raw, int decimals) {
        const int d = decimals < 0 ? 0 : decimals > 4 ? 4 : decimals;
        // For 2 decimals unit and denom are both 100: raw 12345 rounds to 123, then splits into 1
        // and 23.
        __int128 unit = 1, denom = 1;
        for (int k = d; k < 4; ++k) unit *= 10;
        for (int k = 0; k < d; ++k) denom *= 10;
        // Widened before the negation, since INT64_MIN has no opposite in 64 bits.
        const __int128 magnitude = raw < 0 ? -__int128(raw) : __int128(raw);
        const __int128 rounded = (magnitude + unit / 2) / unit;
        char text[64];
        // The sign is written apart from the digits: -5000 at one decimal has the whole part 0,
        // which could not carry it.
        std::snprintf(text, sizeof text, "%s%llu", raw < 0 && rounded != 0 ? "-" : "",
                      static_cast<unsigned long long>(rounded / denom));
        std::string out = text;
        if (d > 0) {
            // Padded to d digits: 10500 at 2 decimals leaves 5, which must read .05.
            std::snprintf(text, sizeof text, ".%0*llu", d, static_cast<unsigned long long>(rounded % denom));
            out += text;
        }
        return out;
    };
    // Values on and just beside the halves (4999 and 5000 at no decimals, 49 and 50 at two) and at
    // both ends of the range; decimals -1 and 5 exercise the clamp to 0 and 4.
    for (int64_t raw : {int64_t(0), int64_t(1), int64_t(-1), int64_t(4), int64_t(5), int64_t(-5), int64_t(49),
                        int64_t(50), int64_t(-50), int64_t(4999), int64_t(5000), int64_t(-5000), int64_t(9999),
                        int64_t(-9999), int64_t(10000), int64_t(-15000), int64_t(25000), int64_t(99995),
                        int64_t(-99995), int64_t(123456789012345), int64_t(-987654321098765), INT64_MAX,
                        INT64_MAX - 4999, INT64_MIN, INT64_MIN + 1, INT64_MIN + 5000})
        for (int decimals = -1; decimals <= 5; ++decimals)
            EXPECT_EQ(Currency::FromRaw(raw).ToFixed(decimals), expected(raw, decimals)) << raw << " " << decimals;
    EXPECT_EQ(Currency::FromRaw(INT64_MIN).ToString(), "-922337203685477.5808");
    EXPECT_EQ(Currency::FromRaw(-120000).ToString(), "-12");
}

// Texts at the edges of the range and of the rounding, with the amount each reads as (or none).
TEST(Currency, ParsesTheWholeRangeAndNothingBeyond) {
    struct Case { const char* text; std::optional<int64_t> raw; };
    // One digit moves the outcome at the limits: 922337203685477.58075 rounds up past the highest
    // amount and is refused, while with a minus it lands on the lowest, which is one further from
    // zero. In 1.234549 the fifth decimal is 4, so the 9 after it changes nothing.
    for (const Case& c : {Case{"922337203685477.5807", INT64_MAX}, Case{"-922337203685477.5808", INT64_MIN},
                          Case{"922337203685477.5808", std::nullopt}, Case{"-922337203685477.5809", std::nullopt},
                          Case{"922337203685477.58074", INT64_MAX}, Case{"922337203685477.58075", std::nullopt},
                          Case{"-922337203685477.58075", INT64_MIN}, Case{"-922337203685477.58079", INT64_MIN},
                          Case{"922337203685478", std::nullopt}, Case{"-922337203685478", std::nullopt},
                          Case{"99999999999999999999999", std::nullopt}, Case{"0000000000000000000000012.30", 123000},
                          Case{"-0", 0}, Case{"-0.00004", 0}, Case{"-0.00005", -1}, Case{"1.234549", 12345},
                          Case{"1.23455", 12346}, Case{".5", 5000}, Case{"5.", 50000}, Case{"\t-7.25 ", -72500},
                          Case{".", std::nullopt}, Case{"- 1", std::nullopt}, Case{"1 000", std::nullopt},
                          Case{"--1", std::nullopt}}) {
        const std::optional<Currency> v = Currency::Parse(c.text);
        ASSERT_EQ(v.has_value(), c.raw.has_value()) << c.text;
        if (v) {
            EXPECT_EQ(v->Raw(), *c.raw) << c.text;
        }
    }
}
