/*
 * Checks the wording functions against exact texts, blanks included, so a change of spacing in the
 * joins shows up as a failure. Two currencies are used: the one InitReyalCurrency fills, and a
 * dinar whose number of fraction digits each test chooses. The Arabic and English helpers go
 * through AmountToWordsWithCurrency, while some cases also call the Currency functions and the
 * single-group function directly. The last test covers the netting of two amounts.
 */
#include "common/AmountsInWords.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tallyra;

namespace {

TCurrency Reyal() {
    TCurrency c;
    InitReyalCurrency(c);
    return c;
}

// The dinar's mnwan forms differ from its single forms, so a test can tell which one was chosen;
// for the reyal both are the same text. The other English forms stay empty because the English
// words use only the single ones.
TCurrency Dinar(int decimals) {
    TCurrency c;
    c.Curr_ID = 2;
    c.ArbCurrencySingle = "دينار";
    c.ArbCurrencyDual = "ديناران";
    c.ArbCurrencyPlural = "دنانير";
    c.ArbCurrencyMnwan = "ديناراً";
    c.ArbFractionSingle = "فلس";
    c.ArbFractionDual = "فلسان";
    c.ArbFractionPlural = "فلوس";
    c.ArbFractionMnwan = "فلساً";
    c.EngCurrencySingle = "Dinar";
    c.EngFractionSingle = "Fils";
    c.Decm = decimals;
    return c;
}

// The implicit conversion to Variant lets a test pass an int, a double or a text and so reach the
// different ways of reading an amount.
std::string Arabic(const Variant& amount, const TCurrency& c = Reyal()) {
    return AmountToWordsWithCurrency(amount, true, c);
}
std::string English(const Variant& amount, const TCurrency& c = Reyal()) {
    return AmountToWordsWithCurrency(amount, false, c);
}

}  // namespace

TEST(AmountsInWords, DefaultCurrency) {
    const TCurrency c = Reyal();
    EXPECT_EQ(c.Curr_ID, 1);
    EXPECT_EQ(c.KIND, "ريال");
    EXPECT_EQ(c.KINDE, "Reyal");
    EXPECT_TRUE(c.ArbFractionSex);
    EXPECT_FALSE(c.ArbCurrencySex);
    EXPECT_EQ(c.ArbFractionDual, "هللتان");
    EXPECT_EQ(c.EngFractionPlural, "Halalas");
    EXPECT_EQ(c.Decm, 2);
}

// The amounts cover the separate branches: zero, one, two, three to ten, eleven to nineteen, tens,
// hundreds and the scales. The two blanks after 11 to 19 are part of the expected text.
TEST(AmountsInWords, ArabicNumbers) {
    struct Case {
        long long amount;
        const char* words;
    };
    for (const Case& c : {
             Case{0, " ريال"},
             Case{1, "ريال واحد"},
             Case{2, "ريالان"},
             Case{3, "ثلاثة ريالات"},
             Case{4, "أربعة ريالات"},
             Case{5, "خمسة ريالات"},
             Case{6, "ستة ريالات"},
             Case{7, "سبعة ريالات"},
             Case{8, "ثمانية ريالات"},
             Case{9, "تسعة ريالات"},
             Case{10, "عشرة ريالات"},
             Case{11, "أحد عشر  ريال"},
             Case{12, "إثنا عشر  ريال"},
             Case{13, "ثلاثة عشر  ريال"},
             Case{14, "أربعة عشر  ريال"},
             Case{15, "خمسة عشر  ريال"},
             Case{16, "ستة عشر  ريال"},
             Case{17, "سبعة عشر  ريال"},
             Case{18, "ثمانية عشر  ريال"},
             Case{19, "تسعة عشر  ريال"},
             Case{20, "عشرون ريال"},
             Case{21, "واحد وعشرون ريال"},
             Case{25, "خمسة وعشرون ريال"},
             Case{30, "ثلاثون ريال"},
             Case{40, "أربعون ريال"},
             Case{50, "خمسون ريال"},
             Case{60, "ستون ريال"},
             Case{70, "سبعون ريال"},
             Case{80, "ثمانون ريال"},
             Case{92, "إثنان وتسعون ريال"},
             Case{99, "تسعة وتسعون ريال"},
             Case{100, "مائة ريال"},
             Case{101, "مائة وريال واحد"},
             Case{123, "مائة وثلاثة وعشرون ريال"},
             Case{200, "مائتان ريال"},
             Case{250, "مائتان وخمسون ريال"},
             Case{300, "ثلاثمائة ريال"},
             Case{415, "أربعمائة وخمسة عشر  ريال"},
             Case{900, "تسعمائة ريال"},
             Case{1000, "ألف ريال"},
             Case{1500, "ألف وخمسمائة ريال"},
             Case{2000, "ألفان ريال"},
             Case{2500, "ألفان وخمسمائة ريال"},
             Case{3000, "ثلاثة آلاف ريال"},
             Case{3001, "ثلاثة آلاف وريال واحد"},
             Case{10000, "عشرة آلاف ريال"},
             Case{11000, "أحد عشر  ألف ريال"},
             Case{20500, "عشرون ألفاً وخمسمائة ريال"},
             Case{100000, "مائة ألف ريال"},
             Case{1000000, "مليون ريال"},
             Case{1000001, "مليون وريال واحد"},
             Case{1500000, "مليون وخمسمائة ألف ريال"},
             Case{2000000, "مليونان ريال"},
             Case{5000000, "خمسة ملايين ريال"},
             Case{111000000, "مائة وأحد عشر  مليون ريال"},
             Case{1000000000, "مليار ريال"},
             Case{3000000000, "ثلاثة مليارات ريال"},
             Case{12000000000, "إثنا عشر  مليار ريال"},
         }) {
        EXPECT_EQ(Arabic(Variant(int64_t(c.amount))), c.words) << c.amount;
        // The same words must come from the Currency function, which does no text parsing; whole
        // amounts leave no fraction for the two to differ in.
        EXPECT_EQ(AmountToArabicWords(Currency::FromInt64(c.amount), ArabicCurrencyForms(Reyal())), c.words)
            << c.amount;
    }
}

TEST(AmountsInWords, ArabicFeminineNameAndFractions) {
    TCurrency lira = Reyal();
    // Only the single form is changed: it is the one searched for "ة", and the one that 1 and 101
    // use.
    lira.ArbCurrencySingle = "ليرة";
    EXPECT_EQ(Arabic(1, lira), "ليرة واحدة");
    EXPECT_EQ(Arabic(101, lira), "مائة وليرة واحدة");

    // Two blanks stand before "و": one is added ahead of the joining text, which starts with its
    // own.
    EXPECT_EQ(Arabic(12.5), "إثنا عشر  ريال  و خمسون هلله");
    EXPECT_EQ(Arabic("12.5"), "إثنا عشر  ريال  و خمسون هلله");
    EXPECT_EQ(Arabic("0.01"), " ريال  و هلله واحد");
    EXPECT_EQ(Arabic("1.02"), "ريال واحد  و هللتان");
    EXPECT_EQ(Arabic("3.11"), "ثلاثة ريالات  و أحد عشر  هلله");
    EXPECT_EQ(Arabic("12.00"), "إثنا عشر  ريال");                       // a zero fraction is not named
    EXPECT_EQ(Arabic("12.999"), "إثنا عشر  ريال  و تسعة وتسعون هلله");  // cut, never rounded up
    // With three decimals "5" is padded to 500, a round hundred, so the single fraction form
    // follows.
    EXPECT_EQ(Arabic("1.5", Dinar(3)), "دينار واحد  و خمسمائة فلس");
    // The fraction "012" is worded as 12, which takes the mnwan form.
    EXPECT_EQ(Arabic("2.012", Dinar(3)), "ديناران  و إثنا عشر  فلساً");
}

// The blanks after the number vary by design of the expected texts: 20 gives "Twenty", a blank for
// the empty unit word and one for the empty scale name, then the currency.
TEST(AmountsInWords, EnglishNumbers) {
    struct Case {
        Variant amount;
        const char* words;
    };
    for (const Case& c : {
             Case{0, "Reyal"},
             Case{1, "One Reyal"},
             Case{12, "Twelve Reyal"},
             Case{20, "Twenty  Reyal"},
             Case{25, "Twenty Five Reyal"},
             Case{40, "Forty  Reyal"},
             Case{500, "Five Hundreds  Reyal"},
             Case{250, "Two Hundreds And Fifty  Reyal"},
             Case{1000, "One Thousand Reyal"},
             Case{1001, "One Thousand And One Reyal"},
             Case{12000, "Twelve Thousands Reyal"},
             Case{1000005, "One Million  Five Reyal"},
             Case{1234567,
                  "One Million And Two Hundreds And Thirty Four Thousands And Five Hundreds And Sixty Seven Reyal"},
             Case{int64_t(2000000000), "Two Billions   Reyal"},
             Case{"12.5", "Twelve Reyal and Fifty   Halala"},
             Case{Currency::FromRaw(9999), "Reyal and Ninety Nine  Halala"},
         }) {
        EXPECT_EQ(English(c.amount), c.words) << c.amount.AsString();
    }
    EXPECT_EQ(English("1.5", Dinar(4)), "One Dinar and Five Thousands  Fils");  // four fraction digits: 5000
    EXPECT_EQ(EnglishGroupToWords("500", 0), "Five Hundreds  ");
    EXPECT_EQ(EnglishGroupToWords("012", 1), "Twelve Thousands");
    EXPECT_EQ(EnglishGroupToWords("000", 2), "");
    // Raw 10009999 is 1000.9999. The blank at the end remains because no currency name follows.
    EXPECT_EQ(AmountToEnglishWords(Currency::FromRaw(10009999)), "One Thousand ");  // the fraction is cut off
}

TEST(AmountsInWords, OutsideTheUsualRange) {
    // Negative amounts read as their size after a minus word.
    EXPECT_EQ(Arabic(-25), "سالب خمسة وعشرون ريال");
    EXPECT_EQ(English(-25), "Minus Twenty Five Reyal");
    // The minus stays although the whole part is zero, because 50 of the fraction remains; "-0.00"
    // below has nothing left.
    EXPECT_EQ(English("-0.5"), "Minus Reyal and Fifty   Halala");
    EXPECT_EQ(English("-0.00"), "Reyal");
    EXPECT_EQ(AmountToEnglishWords(Currency(-3)), "Minus Three ");
    // Trillions continue the same pattern, up to the largest Currency value.
    EXPECT_EQ(Arabic(int64_t(1000000000000)), "تريليون ريال");
    EXPECT_EQ(Arabic(int64_t(2000000000001)), "تريليونان وريال واحد");
    EXPECT_EQ(English(int64_t(1000000000000)), "One Trillion    Reyal");
    // The largest value's whole part is 922337203685477; only the words of its top group, 922, are
    // compared, 29 characters with the last blank.
    EXPECT_EQ(AmountToEnglishWords(Currency::FromRaw(INT64_MAX)).substr(0, 29), "Nine Hundreds And Twenty Two ");
    EXPECT_NO_THROW(AmountToArabicWords(Currency::FromRaw(INT64_MIN), ArabicCurrencyForms(Reyal())));
    // Sixteen digits, one more than the five groups hold.
    EXPECT_THROW(English("1234567890123456"), std::out_of_range);
    // The refusals have different causes: letters, an exponent, a comma, no digit on either side
    // of the dot, an empty text, Null and an unset Variant.
    for (const Variant& bad :
         {Variant("abc"), Variant("1e3"), Variant("1,500"), Variant("."), Variant(""), Variant::Null(), Variant()})
        EXPECT_THROW(English(bad), std::invalid_argument) << bad.AsString();
}

TEST(AmountsInWords, NetDebitsCredits) {
    Currency sideB, sideA;
    NetDebitsCredits(sideB, sideA, Currency(30), Currency(50));
    EXPECT_EQ(sideB, Currency(20));
    EXPECT_EQ(sideA, Currency(0));
    NetDebitsCredits(sideB, sideA, Currency(50), Currency(30));
    EXPECT_EQ(sideB, Currency(0));
    EXPECT_EQ(sideA, Currency(20));
    // sideA still holds 20 from the call before, so this also shows that both outputs are
    // overwritten when the amounts are equal.
    NetDebitsCredits(sideB, sideA, Currency(7), Currency(7));
    EXPECT_EQ(sideB, Currency(0));
    EXPECT_EQ(sideA, Currency(0));
}
