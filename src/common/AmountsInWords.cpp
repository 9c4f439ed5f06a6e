/*
 * Spells amounts out in Arabic or English by cutting the whole number into five groups of three
 * digits, wording each group with its scale and joining the results. The Arabic path builds from
 * the units upwards and puts each larger group in front, since the form of the currency name
 * depends on the lowest group that is not zero. The English path runs from the top group down and
 * appends. AmountToWordsWithCurrency parses decimal text itself and words the whole part and the
 * fraction as two separate numbers, while the plain Currency functions word only the whole part.
 */
#include "common/AmountsInWords.h"

#include <array>
#include <stdexcept>

#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// Tied to kLimit and to the 15-digit padding in SplitGroups: five groups of three digits are 15
// digits, so a further group needs all three changed and a new entry in each scale table.
constexpr int kGroups = 5;  // units, thousands, millions, milliards, trillions
constexpr uint64_t kLimit = 1000000000000000ULL;

// Scales 1 to 4; index 0 is the currency's own form, taken from the name forms.
const char* const kArabicScaleOne[kGroups] = {"", "ألف", "مليون", "مليار", "تريليون"};
const char* const kArabicScaleTwo[kGroups] = {"", "ألفان", "مليونان", "ملياران", "تريليونان"};
const char* const kArabicScalePlural[kGroups] = {"", "آلاف", "ملايين", "مليارات", "تريليونات"};
const char* const kArabicScaleAccusative[kGroups] = {"", "ألفاً", "مليوناً", "ملياراً", "تريليوناً"};

const char* const kArabicUnits[10] = {"", "واحد", "إثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"};
const char* const kArabicTeens[10] = {"", "أحد", "إثنا", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"};
const char* const kArabicTens[10] = {"",      "عشرة", "عشرون", "ثلاثون", "أربعون",
                                     "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
const char* const kArabicHundreds[10] = {"",        "مائة",   "مائتان",  "ثلاثمائة", "أربعمائة",
                                         "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};

const char* const kEnglishUnits[20] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                                       "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                                       "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kEnglishTens[10] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                      "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
const char* const kEnglishScales[kGroups] = {"", "Thousand", "Million", "Billion", "Trillion"};

const char kArabicMinus[] = "سالب ";
const char kEnglishMinus[] = "Minus ";

// The integer part as groups of three digits, units first.
std::array<std::string, kGroups> SplitGroups(uint64_t magnitude) {
    // Must come first: a longer number would not pad to exactly 15 characters, and the fixed
    // positions below would cut the wrong digits.
    if (magnitude >= kLimit) throw std::out_of_range("Amount too large for words");
    const std::string digits = IntToStrPad(15, int64_t(magnitude));
    std::array<std::string, kGroups> groups;
    // The groups start at 12, 9, 6, 3 and 0. For 1234567 the padded text is 000000001234567,
    // giving "567", "234", "001", "000", "000".
    for (int i = 0; i < kGroups; ++i) groups[i] = digits.substr(size_t(12 - 3 * i), 3);
    return groups;
}

std::string ArabicWords(uint64_t magnitude, const TArabicNameForms& names) {
    const std::array<std::string, kGroups> digits = SplitGroups(magnitude);
    std::array<std::string, kGroups> words;
    std::array<int, kGroups> lastTwo{};
    for (int i = 0; i < kGroups; ++i) words[i] = ArabicGroupToWords(digits[i], i, names, lastTwo[i]);

    std::string text = words[0];
    bool allEmpty = words[0].empty();
    for (int scale = 1; scale < kGroups; ++scale) {
        const std::string& g = words[scale];
        if (!text.empty()) {
            // A last pair above 10 means the group's words end without the scale name, so it is
            // added here in the accusative: 20500 joins the words of 20, this form of thousand,
            // and "و" before the 500. Other groups already carry their scale name.
            if (lastTwo[scale] > 10)
                text = g + " " + kArabicScaleAccusative[scale] + " " + "و" + text;
            else if (!g.empty())
                text = g + " " + "و" + text;
        } else if (lastTwo[scale] < 11) {
            text = g + " " + names.single;
        } else {
            text = g + " " + kArabicScaleOne[scale] + " " + names.mnwan;
        }
        // While all groups so far are zero, the text built above is only a blank and the name.
        // Clearing it lets 1000000 reach the millions with an empty text and take the currency
        // name there, once.
        allEmpty = allEmpty && g.empty();
        // Below the top scale an amount of nothing so far stays empty; the top scale
        // leaves the bare currency name, so 0 reads " " + the name.
        if (allEmpty && scale < kGroups - 1) text.clear();
    }
    return text;
}

std::string EnglishWords(uint64_t magnitude) {
    const std::array<std::string, kGroups> digits = SplitGroups(magnitude);
    std::string text = EnglishGroupToWords(digits[kGroups - 1], kGroups - 1);
    for (int scale = kGroups - 2; scale >= 0; --scale) {
        // "And" joins only two neighbouring groups that are both non-zero: 1001 gets it, 1000005
        // does not, as its thousands are "000".
        if (digits[scale + 1] != "000" && digits[scale] != "000") text += " And";
        // AppendWord adds its blank for an empty group too, so the words of any non-zero number
        // end in a blank; AmountToWordsWithCurrency relies on it when it adds the currency name.
        AppendWord(EnglishGroupToWords(digits[scale], scale), text);
    }
    return text;
}

uint64_t IntegerMagnitude(Currency amount) {
    const int64_t whole = amount.Trunc();
    // Negating as unsigned gives the right size even for the smallest int64_t, whose positive
    // counterpart does not fit in int64_t.
    return whole < 0 ? uint64_t(0) - uint64_t(whole) : uint64_t(whole);
}

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The amount as decimal text, the way it is read for words.
std::string AmountText(const Variant& amount) {
    switch (amount.kind()) {
        case Variant::Kind::Int:
        case Variant::Kind::Int64:
            return std::to_string(amount.AsInt64());
        case Variant::Kind::Float:
            return Currency::FromDouble(amount.AsFloat()).ToString();
        case Variant::Kind::Money:
            return amount.AsCurrency().ToString();
        case Variant::Kind::Text:
            return TrimCopy(amount.AsString());
        default:
            throw std::invalid_argument("Amount in words: the amount is not a number");
    }
}

}  // namespace

void InitReyalCurrency(TCurrency& c) {
    c.Curr_ID = 1;
    c.KIND = "ريال";
    c.KINDE = "Reyal";
    c.ArbFractionSex = true;
    c.ArbCurrencySex = false;
    c.ArbCurrencySingle = "ريال";
    c.ArbCurrencyDual = "ريالان";
    c.ArbCurrencyPlural = "ريالات";
    c.ArbCurrencyMnwan = "ريال";
    c.ArbFractionSingle = "هلله";
    c.ArbFractionDual = "هللتان";
    c.ArbFractionPlural = "هللات";
    c.ArbFractionMnwan = "هلله";
    c.EngCurrencySingle = "Reyal";
    c.EngCurrencyDual = "Reyals";
    c.EngCurrencyPlural = "Reyals";
    c.EngCurrencyMnwan = "Reyals";
    c.EngFractionSingle = "Halala";
    c.EngFractionDual = "Halalas";
    c.EngFractionPlural = "Halalas";
    c.EngFractionMnwan = "Halala";
    c.Decm = 2;
}

TArabicNameForms ArabicCurrencyForms(const TCurrency& c) {
    return {c.ArbCurrencySingle, c.ArbCurrencyDual, c.ArbCurrencyPlural, c.ArbCurrencyMnwan};
}

TArabicNameForms ArabicFractionForms(const TCurrency& c) {
    return {c.ArbFractionSingle, c.ArbFractionDual, c.ArbFractionPlural, c.ArbFractionMnwan};
}

std::string ArabicGroupToWords(std::string_view digits, int scale, const TArabicNameForms& names, int& lastTwo) {
    const int h = digits[0] - '0', t = digits[1] - '0', u = digits[2] - '0';
    // Set before the early return, because ArabicWords reads it for empty groups too, where it
    // must be 0.
    lastTwo = 10 * t + u;
    if (h == 0 && t == 0 && u == 0) return {};
    const bool units = scale == 0;
    const std::string plural = units ? names.plural : kArabicScalePlural[scale];
    const std::string after11 = units ? " " + names.mnwan : "";
    std::string rest;
    if (t == 0) {
        if (u == 1) {
            rest = units ? names.single + " " + "واحد" : kArabicScaleOne[scale];
            // A name containing "ة" is treated as feminine and turns the word for one into its
            // feminine form. "هلله" ends in another letter and keeps the masculine.
            if (units && names.single.find("ة") != std::string::npos) rest += "ة";
        } else if (u == 2) {
            rest = units ? names.dual : kArabicScaleTwo[scale];
        } else if (u >= 3) {
            rest = std::string(kArabicUnits[u]) + " " + plural;
        }
    } else if (u == 0) {
        rest = t == 1 ? std::string(kArabicTens[1]) + " " + plural : kArabicTens[t] + after11;
    } else if (t == 1) {
        rest = std::string(kArabicTeens[u]) + " " + "عشر" + " " + after11;
    } else {
        rest = std::string(kArabicUnits[u]) + " " + "و" + kArabicTens[t] + after11;
    }
    if (h == 0) return rest;
    if (!rest.empty()) return std::string(kArabicHundreds[h]) + " " + "و" + rest;
    return std::string(kArabicHundreds[h]) + " " + (units ? names.single : kArabicScaleOne[scale]);
}

std::string EnglishGroupToWords(std::string_view digits, int scale) {
    const int h = digits[0] - '0', t = digits[1] - '0', u = digits[2] - '0';
    const int value = 100 * h + 10 * t + u;
    if (value == 0) return {};
    std::string text;
    if (h > 0) {
        text = std::string(kEnglishUnits[h]) + " Hundred";
        if (h > 1) text += "s";
        if (t != 0 || u != 0) text += " And";
    }
    // With both digits zero an empty word is appended, which still adds a blank: "500" at scale 0
    // gives "Five Hundreds" and two blanks, one from here and one from the empty scale name.
    if (t == 0) {
        AppendWord(kEnglishUnits[u], text);
    } else if (t == 1) {
        AppendWord(kEnglishUnits[10 + u], text);
    } else {
        AppendWord(kEnglishTens[t], text);
        AppendWord(kEnglishUnits[u], text);
    }
    AppendWord(kEnglishScales[scale], text);
    if (scale > 0 && value > 1) text += "s";
    return text;
}

void AppendWord(std::string_view word, std::string& text) {
    if (!IsBlank(text)) text += " ";
    text += word;
}

std::string AmountToArabicWords(Currency amount, const TArabicNameForms& names) {
    const uint64_t magnitude = IntegerMagnitude(amount);
    return (amount.Trunc() < 0 ? kArabicMinus : "") + ArabicWords(magnitude, names);
}

std::string AmountToEnglishWords(Currency amount) {
    const uint64_t magnitude = IntegerMagnitude(amount);
    return (amount.Trunc() < 0 ? kEnglishMinus : "") + EnglishWords(magnitude);
}

std::string AmountToWordsWithCurrency(const Variant& amount, bool arabic, const TCurrency& currency) {
    std::string text = AmountText(amount);
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
    const size_t dot = text.find('.');
    const std::string wholeText = text.substr(0, dot);
    const std::string fractionText = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // One empty side is allowed, so ".5" and "5." are read; "." and "" are not. A second sign, a
    // second dot, an exponent or a comma fails the digit check.
    if ((wholeText.empty() && fractionText.empty()) || !AllDigits(wholeText) || !AllDigits(fractionText))
        throw std::invalid_argument("Amount in words: \"" + AmountText(amount) + "\" is not a number");
    // Counts digits, leading zeros included. Up to 15 digits fit in int64_t, so the ReadInteger
    // results can be dereferenced.
    if (wholeText.size() > 15) throw std::out_of_range("Amount too large for words");
    const uint64_t whole = wholeText.empty() ? 0 : uint64_t(*ReadInteger(wholeText));

    // The fraction's first Decm digits, padded with zeros; a fraction of nothing but
    // zeros is not named.
    std::string fraction;
    if (currency.Decm > 0 && dot != std::string::npos) {
        // With Decm 2, "5" is padded to "50" and "999" is cut to "99".
        fraction = fractionText.substr(0, size_t(currency.Decm));
        fraction.append(size_t(currency.Decm) - fraction.size(), '0');
        // Keeps the fraction within the 15 digits SplitGroups accepts, however large Decm is.
        if (fraction.size() > 15) fraction.resize(15);
        if (fraction.find_first_not_of('0') == std::string::npos) fraction.clear();
    }
    const uint64_t fractionValue = fraction.empty() ? 0 : uint64_t(*ReadInteger(fraction));
    // Decided on the digits that remain, so "-0.00", or "-0.001" with two decimals, gets no minus.
    const bool minus = negative && (whole != 0 || fractionValue != 0);

    if (arabic) {
        std::string words = (minus ? kArabicMinus : "") + ArabicWords(whole, ArabicCurrencyForms(currency));
        if (!fraction.empty())
            words += " " + std::string(" و ") + ArabicWords(fractionValue, ArabicFractionForms(currency));
        return words;
    }
    std::string words = (minus ? kEnglishMinus : "") + EnglishWords(whole) + currency.EngCurrencySingle;
    if (!fraction.empty()) words += " and " + EnglishWords(fractionValue) + " " + currency.EngFractionSingle;
    return words;
}

// The inputs are copies, so a caller may pass the same variables as outputs. At most one side is
// non-zero; equal amounts clear both.
void NetDebitsCredits(Currency& sideB, Currency& sideA, Currency a, Currency b) {
    sideB = b > a ? b - a : Currency();
    sideA = a > b ? a - b : Currency();
}

}  // namespace tallyra
