#include "platform/rtl/Text.h"

#include <gtest/gtest.h>

using namespace tallyra;

// A number or date typed on an Arabic or Persian keyboard reads as the one typed in 0-9; a
// number pasted as the system shows it loses its thousands separators, and only where they
// group the whole part as numbers are shown.
TEST(TypedNumbers, ReadAsTypedWhateverTheDigits) {
    struct Case {
        const char* typed;
        const char* digits;  // LatinDigits
        const char* number;  // TypedNumberText
    } cases[] = {
        {"١٢", "12", "12"},
        {"٠١٢٣٤٥٦٧٨٩", "0123456789", "0123456789"},
        {"۰۱۲۳۴۵۶۷۸۹", "0123456789", "0123456789"},  // Persian
        {"۶۴", "64", "64"},
        {"٢٫٥", "2.5", "2.5"},                   // the Arabic decimal separator
        {"١٬٢٠٠", "1,200", "1200"},              // and its thousands separator
        {"١٤-١٢-٢٠٢٦", "14-12-2026", "14-12-2026"},
        {"1,200", "1,200", "1200"},
        {"1,234,567.50", "1,234,567.50", "1234567.50"},
        {"-1,200.5", "-1,200.5", "-1200.5"},
        {" 12 ", " 12 ", "12"},
        {"1,2", "1,2", "1,2"},          // no thousands group: left to be refused
        {"12,00", "12,00", "12,00"},
        {"1,2000", "1,2000", "1,2000"},
        {",200", ",200", ",200"},
        {"1234,567", "1234,567", "1234,567"},
        {"1,200,5", "1,200,5", "1,200,5"},
        {"1.200,5", "1.200,5", "1.200,5"},  // a separator after the point stays
        {"2.5", "2.5", "2.5"},
        {"١٢ قطعة", "12 قطعة", "12 قطعة"},  // other Arabic letters are left as they are
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LatinDigits(c.typed), c.digits) << c.typed;
        EXPECT_EQ(TypedNumberText(c.typed), c.number) << c.typed;
    }
}
