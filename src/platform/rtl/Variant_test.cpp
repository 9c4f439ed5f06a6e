#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <string>

using tallyra::Blob;
using tallyra::Variant;

// A value becomes the text whatever it held before; a held text's room is reused unless it
// is far larger than the new text, which then gives it back.
TEST(Variant, AssignTextOverAnyValue) {
    const std::string longText(40, 'x');
    for (const Variant& before : {Variant(), Variant::Null(), Variant(7), Variant(2.5), Variant(Blob{1, 2}),
                                  Variant("short"), Variant(longText)}) {
        for (const std::string& text : {std::string(), std::string("ab"), longText + "y"}) {
            Variant v = before;
            v.AssignText(text);
            EXPECT_EQ(v, Variant(text)) << before.AsString() << " <- " << text;
        }
    }
    Variant big(std::string(100000, 'z'));
    big.AssignText("ab");
    EXPECT_EQ(big, Variant("ab"));
    EXPECT_LT(big.AsText()->capacity(), 100u);
}
