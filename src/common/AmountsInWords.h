#pragma once
// Amounts in words for printed vouchers: Arabic with the grammatical forms of the
// currency name that Arabic counting needs, or English. The currency names come from the
// caller (the session's settings or a currency record); nothing here is process-wide.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

struct TCurrency {
    int32_t Curr_ID = 0;
    std::string KIND;   // Arabic short name
    std::string KINDE;  // English short name
    bool ArbFractionSex = false;
    bool ArbCurrencySex = false;
    std::string ArbCurrencySingle, ArbCurrencyDual, ArbCurrencyPlural, ArbCurrencyMnwan;
    std::string ArbFractionSingle, ArbFractionDual, ArbFractionPlural, ArbFractionMnwan;
    std::string EngCurrencySingle, EngCurrencyDual, EngCurrencyPlural, EngCurrencyMnwan;
    std::string EngFractionSingle, EngFractionDual, EngFractionPlural, EngFractionMnwan;
    int32_t Decm = 0;  // fraction digits
};

// The riyal of 100 halalas.
void InitReyalCurrency(TCurrency& currency);

// The four Arabic forms of a counted name: one, two, three to ten, and after eleven to
// ninety-nine.
struct TArabicNameForms {
    std::string single, dual, plural, mnwan;
};
TArabicNameForms ArabicCurrencyForms(const TCurrency& currency);
TArabicNameForms ArabicFractionForms(const TCurrency& currency);

// The words of the amount's integer part (the fraction is cut off, never rounded in). The
// groups run up to trillions, which covers every Currency value; a negative amount is
// read as its size after "سالب " or "Minus ".
std::string AmountToArabicWords(Currency amount, const TArabicNameForms& names);
std::string AmountToEnglishWords(Currency amount);

// The words of the integer part with the currency name and, when the amount has a
// non-zero fraction of Decm digits, " و "/" and " with the words of the fraction and the
// fraction name. Amount is a number or a decimal text; anything else throws
// std::invalid_argument, and more than 15 integer digits throw std::out_of_range.
std::string AmountToWordsWithCurrency(const Variant& amount, bool arabic, const TCurrency& currency);

// One group of three digits (a text of three characters "0".."9"). Scale 0 units,
// 1 thousands, 2 millions, 3 milliards, 4 trillions.
std::string ArabicGroupToWords(std::string_view digits, int scale, const TArabicNameForms& names, int& lastTwo);
std::string EnglishGroupToWords(std::string_view digits, int scale);

// Appends Word after one blank when Text is not blank (also when Word is empty).
void AppendWord(std::string_view word, std::string& text);

// SideB := B - A when B > A, else 0; SideA := A - B when A > B, else 0.
void NetDebitsCredits(Currency& sideB, Currency& sideA, Currency a, Currency b);

}  // namespace tallyra
