#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <string>

using tallyra::Blob;
using tallyra::Currency;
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
    big.AssignText(longText);
    EXPECT_EQ(big, Variant(longText));
    EXPECT_LT(big.HeldBytes(), 100u);
    big.AssignText("ab");
    EXPECT_EQ(big, Variant("ab"));
    EXPECT_EQ(big.HeldBytes(), 0u);
}

// What every kind converts to; the texts are the ones settings, criteria and reports show.
TEST(Variant, Conversions) {
    struct Case {
        Variant v;
        bool b;
        int32_t i;
        int64_t l;
        double d;
        int64_t moneyRaw;
        std::string s;
    };
    const std::string arabic = "صنف رقم ١٢ للبيع بالجملة والتجزئة";
    const Case cases[] = {
        {Variant(), false, 0, 0, 0.0, 0, ""},
        {Variant::Null(), false, 0, 0, 0.0, 0, ""},
        {Variant(true), true, 1, 1, 1.0, 10000, "True"},
        {Variant(false), false, 0, 0, 0.0, 0, "False"},
        {Variant(-7), true, -7, -7, -7.0, -70000, "-7"},
        {Variant(int64_t(5000000000)), true, 2147483647, 5000000000, 5e9, 50000000000000, "5000000000"},
        {Variant(2.5), true, 2, 2, 2.5, 25000, "2.5"},
        {Variant(0.1), true, 0, 0, 0.1, 1000, "0.1"},
        {Variant(Currency::FromRaw(123456)), true, 12, 12, 12.3456, 123456, "12.3456"},
        {Variant(" 42 "), true, 42, 42, 42.0, 420000, " 42 "},
        {Variant("true"), true, 0, 0, 0.0, 0, "true"},
        {Variant("12.75"), true, 13, 13, 12.75, 127500, "12.75"},
        {Variant("abc"), false, 0, 0, 0.0, 0, "abc"},
        {Variant(""), false, 0, 0, 0.0, 0, ""},
        {Variant(arabic), false, 0, 0, 0.0, 0, arabic},
        {Variant(Blob{'a', 'b'}), false, 0, 0, 0.0, 0, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(c.v.AsBool(), c.b);
        EXPECT_EQ(c.v.AsInt(), c.i);
        EXPECT_EQ(c.v.AsInt64(), c.l);
        EXPECT_DOUBLE_EQ(c.v.AsFloat(), c.d);
        EXPECT_EQ(c.v.AsCurrency().Raw(), c.moneyRaw);
        EXPECT_EQ(c.v.AsString(), c.s);
    }
}

// Empty and Null stay apart; equal values are those of one kind and one value; a copy owns
// its text and a moved-from value is left empty.
TEST(Variant, KindsEqualityAndCopies) {
    EXPECT_NE(Variant(), Variant::Null());
    EXPECT_TRUE(Variant().IsEmpty());
    EXPECT_TRUE(Variant::Null().IsNull() && Variant::Null().IsNothing());
    EXPECT_NE(Variant(1), Variant(int64_t(1)));
    EXPECT_NE(Variant(1), Variant("1"));
    EXPECT_NE(Variant("abc"), Variant(Blob{'a', 'b', 'c'}));
    EXPECT_EQ(Variant(Blob{1, 2}), Variant(Blob{1, 2}));
    EXPECT_EQ(Variant(std::string(40, 'q')), Variant(std::string(40, 'q')));
    EXPECT_NE(Variant(std::string(40, 'q')), Variant(std::string(39, 'q')));
    EXPECT_EQ(Variant(std::string("a\0b", 3)).AsString(), std::string("a\0b", 3));

    for (const std::string& text : {std::string("short"), std::string(70, 'w')}) {
        Variant original(text);
        Variant copy = original;
        original.AssignText("changed");
        EXPECT_EQ(copy.AsString(), text);
        Variant moved = std::move(copy);
        EXPECT_EQ(moved.AsString(), text);
        Variant assigned;
        assigned = moved;
        assigned = assigned;  // NOLINT: self-assignment keeps the value
        EXPECT_EQ(assigned, moved);
    }
    EXPECT_EQ(*Variant(Blob{9}).AsBlob(), Blob{9});
    EXPECT_EQ(Variant(7).AsBlob(), nullptr);
    EXPECT_TRUE(Variant(2.5).IsNumeric() && Variant(Currency::FromRaw(1)).IsNumeric());
    EXPECT_FALSE(Variant("2").IsNumeric());
}

// A value made a part of its own text, short or long, in its room or in its block.
TEST(Variant, AssignsPartOfItsOwnText) {
    const std::string longText = "Wholesale carton of item no. 12345 (blue)";
    struct Case {
        std::string before;
        size_t from, count;
    };
    for (const Case& c : {Case{"short text", 2, 4}, Case{longText, 3, 30}, Case{longText, 1, 5},
                          Case{longText + longText + longText, 0, 100}}) {
        Variant v(c.before);
        v.AssignText(v.AsText().substr(c.from, c.count));
        EXPECT_EQ(v.AsString(), c.before.substr(c.from, c.count));
    }
    Variant blob(Blob{'a', 'b', 'c', 'd'});
    const Blob& bytes = *blob.AsBlob();
    blob.AssignText(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 1, 2));
    EXPECT_EQ(blob, Variant("bc"));
}
