#include "platform/rtl/BidiText.h"

#include <gtest/gtest.h>

namespace tallyra {
namespace {

TEST(BidiText, NumbersWithSeparatorsAreIsolatedForRightToLeftParagraphs) {
    const std::string lri = "\u2066", pdi = "\u2069";
    const struct {
        const char* typed;
        std::string shown;
    } cases[] = {
        {"التاريخ غير صحيح: 01-12-2026", "التاريخ غير صحيح: " + lri + "01-12-2026" + pdi},
        {"من 1/7/2019 إلى 31.7.2019.", "من " + lri + "1/7/2019" + pdi + " إلى " + lri + "31.7.2019" + pdi + "."},
        {"الكمية 12.5 والمخازن 1,3-5", "الكمية " + lri + "12.5" + pdi + " والمخازن " + lri + "1,3-5" + pdi},
        // Plain numbers, a separator that joins nothing and Latin words keep their text.
        {"الكمية 48 - المخزن 2, 3", "الكمية 48 - المخزن 2, 3"},
        {"اكتبه بالشكل dd-mm-yyyy.", "اكتبه بالشكل dd-mm-yyyy."},
        {"الصنف A1-12-2026 و 7-8B", "الصنف A1-12-2026 و 7-8B"},
        // Already isolated: left as it is, so a text passed twice stays the same.
        {"\u20661-2\u2069", "\u20661-2\u2069"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsolateNumberRuns(c.typed), c.shown) << c.typed;
        EXPECT_EQ(IsolateNumberRuns(IsolateNumberRuns(c.typed)), c.shown) << c.typed;
    }
}

}  // namespace
}  // namespace tallyra
