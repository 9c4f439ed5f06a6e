#pragma once
// Text helpers of the run-time layer. Texts are UTF-8 std::string; where a rule counts or
// steps characters it does so on UTF-16 code units, so Utf8ToUtf16/Utf16ToUtf8 are here.
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

// Equal without regard to ASCII case (names of sections, keys, fields, commands).
bool SameText(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);

// Removes every character with a code of at most 32 from both ends.
std::string TrimCopy(std::string_view s);
std::string TrimLeftCopy(std::string_view s);
std::string TrimRightCopy(std::string_view s);

bool StartsWithText(std::string_view s, std::string_view prefix);  // without regard to case
bool EndsWithText(std::string_view s, std::string_view suffix);
// Whether part occurs in s, ASCII letters compared without regard to case.
bool ContainsText(std::string_view s, std::string_view part);

// Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
// Number of UTF-16 code units of a UTF-8 text.
size_t Utf16Length(std::string_view s);
// Number of characters (code points) of a UTF-8 text, as a database column's width counts.
size_t CharacterCount(std::string_view s);

std::vector<std::string> SplitText(std::string_view s, char sep);

// True when a text holds a C0 control character (but for line breaks and tabs when
// lineBreaks is set) or a bidirectional embedding, override or isolate (U+202A to U+202E,
// U+2066 to U+2069): characters that make a name show as something it is not. A text of one
// line (a name, a code, a number: lineBreaks not set) may not hold the marks that show
// nothing either (the direction marks U+200E, U+200F and U+061C, the zero-width characters
// U+200B to U+200D, U+2060 and U+FEFF, the soft hyphen and the invisible operators), which
// would let two names that read the same differ.
bool HasHiddenControls(std::string_view s, bool lineBreaks);

// Typed numbers and dates. An Arabic or Persian keyboard types the digits U+0660..U+0669 and
// U+06F0..U+06F9, and the Arabic decimal and thousands separators U+066B and U+066C: read
// as 0-9, "." and ",", so that a number or a date reads the same whichever digits it was
// typed in. The rest of the text is left as it is.
std::string LatinDigits(std::string_view text);
// The separators numbers are shown with ("1,234.50"); a typed or pasted number may hold them.
inline constexpr char kThousandsSeparator = ',';
inline constexpr char kDecimalPoint = '.';
// A typed number as it is to be read: LatinDigits, blanks around it dropped, and thousands
// separators dropped when they group the whole part correctly ("1,200" is 1200; "1,2" and
// "12,00" stay as they are, to be refused as no number).
std::string TypedNumberText(std::string_view text);

}  // namespace tallyra
