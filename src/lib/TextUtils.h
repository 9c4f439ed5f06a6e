#pragma once
// Plain routines without state that every layer uses: SQL text of values, bilingual
// choice by the application direction, tokens, blanks, lenient numbers, padding, the
// program ini file, placeholders, Arabic detection and name normalisation, the
// letter-pair code and Base64.
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Variant.h"

namespace tallyra {

class TField;

// A set of character codes 0 to 255; a character above 255 is never in a set.
class TDelimiters {
public:
    TDelimiters() = default;
    TDelimiters(std::initializer_list<char> chars) {
        for (char c : chars) bits_.set((unsigned char)c);
    }
    bool Contains(char16_t c) const { return c < 256 && bits_.test(c); }
    TDelimiters& Add(char c) { bits_.set((unsigned char)c); return *this; }

private:
    std::bitset<256> bits_;
};

// Booleans "TRUE"/"FALSE", anything else in its plain text form; Null and Empty give "".
// No quotes are added.
std::string VarToSqlText(const Variant& v);

// The application-wide text direction never changes from left to right, so the routines
// that follow it pick the English text; sessions choose by their own language flag.
bool ApplicationRightToLeft();
std::string PickByDirection(std::string_view arabic, std::string_view english);

Variant IIfVar(bool flag, const Variant& a, const Variant& b);
bool IsTrueText(std::string_view s);
std::string BoolToText(bool b);

int CountTokens(std::string_view s, const TDelimiters& delimiters);
std::string NextToken(std::string& s, const TDelimiters& delimiters);
std::string NextTokenSkip(std::string& s, const TDelimiters& delimiters);
int NextTokenInt(std::string& s, const TDelimiters& delimiters);
bool NextTokenBool(std::string& s, const TDelimiters& delimiters);

bool IsBlank(std::string_view s);
// IsBlank of the field's text (a field of a dataset without a current record is blank).
bool IsFieldBlank(const TField& field);
int32_t StrToIntDef0(std::string_view s);
// Accepts "." as the decimal separator; 0 when the text is no number.
double StrToFloatDef0(std::string_view s);
std::string IntToStrPad(int width, int64_t value);

enum ReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string ReplaceWithFlags(std::string_view s, std::string_view oldText, std::string_view newText,
                             unsigned flags = rfNone);
// Each pattern replaced by its value in order. Mismatched arrays: the library's error
// dialog, then the silent abort.
std::string Replace(std::string_view s, const std::vector<std::string>& patterns,
                    const std::vector<std::string>& values, unsigned flags = rfNone);

// The program ini file ("TallyraWeb.ini" in the program folder).
std::string ReadIni(std::string_view section, std::string_view key, const Variant& def);
void WriteIni(std::string_view section, std::string_view key, const Variant& value);

bool HasArabicChars(std::string_view s);
std::string NormalizeArabicName(std::string_view s);

// Each UTF-16 code unit c of 0..255 becomes two letters of "ABCDEFGHIJKLMNOP", c mod 16
// first. A code unit above 255 becomes "Q" and four letters, high half first, so every
// text survives the round trip; existing stored codes (all below 256) are unchanged.
std::string EncodeLetterPairs(std::string_view s);
// An odd trailing letter and letters outside the alphabet are ignored.
std::string DecodeLetterPairs(std::string_view p);

// RFC 4648 Base64 of the text's UTF-8 bytes.
std::string Base64Encode(std::string_view s);
// Throws std::invalid_argument("Base64: Incorrect string format") for a length that is
// not a multiple of 4.
std::string Base64Decode(std::string_view b);

// Colour as red + green*256 + blue*65536.
int32_t LightenColor(int32_t color, int amount);

}  // namespace tallyra
