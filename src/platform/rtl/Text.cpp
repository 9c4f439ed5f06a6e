/*
 * Compares, trims, splits and converts UTF-8 texts. Case rules touch ASCII letters only, so other
 * bytes must match exactly and results do not depend on the locale. Utf8ToUtf16 is the common
 * decoder: Utf16Length counts its output and HasHiddenControls scans it. Typed numbers pass
 * through LatinDigits, then TrimCopy, then the grouping check in TypedNumberText, which leaves the
 * separators in place when the grouping is wrong.
 */
#include "platform/rtl/Text.h"

#include <algorithm>

namespace tallyra {

namespace {
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpperChar(c);
    return r;
}

std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerChar(c);
    return r;
}

// The cast matters where char is signed: bytes of 128 and above would be negative there, pass the
// test of at most 32 and be cut off as blanks.
std::string TrimLeftCopy(std::string_view s) {
    while (!s.empty() && (unsigned char)s.front() <= 32) s.remove_prefix(1);
    return std::string(s);
}

std::string TrimRightCopy(std::string_view s) {
    while (!s.empty() && (unsigned char)s.back() <= 32) s.remove_suffix(1);
    return std::string(s);
}

std::string TrimCopy(std::string_view s) { return TrimLeftCopy(TrimRightCopy(s)); }

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool ContainsText(std::string_view s, std::string_view part) {
    // Compared in place: set-up asks this of every control's name on every form it builds.
    const auto same = [](char a, char b) { return UpperChar(a) == UpperChar(b); };
    // An empty part is answered first, as searching for it in an empty s returns s.end(), which
    // would read as not found.
    return part.empty() || std::search(s.begin(), s.end(), part.begin(), part.end(), same) != s.end();
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
    // The length test comes first because s.size() - suffix.size() would wrap round for a longer
    // suffix.
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only the lead byte is given up, so decoding resumes at the very next byte: E2 82 41
        // gives U+FFFD for E2, U+FFFD for the stray 82, then "A".
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        i += extra + 1;
        if (cp >= 0x10000) {
            // Beyond the BMP a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // The reverse of Utf8ToUtf16: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
            // U+1F600; the extra step of i passes over the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) out.push_back(char(cp));
        else if (cp < 0x800) { out.push_back(char(0xC0 | (cp >> 6))); out.push_back(char(0x80 | (cp & 0x3F))); }
        else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

size_t Utf16Length(std::string_view s) { return Utf8ToUtf16(s).size(); }

// Counts the bytes that do not continue a character (10xxxxxx), so U+1F600 counts once here and
// twice in Utf16Length.
size_t CharacterCount(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

// Embeddings, overrides and isolates reorder what follows them: no text may hold them.
bool ReordersText(char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// Marks that show nothing themselves: the direction marks, the zero-width spaces, joiners
// and word joiner, the invisible operators, the soft hyphen and the byte order mark. Running
// text may need them; a name or a code holding one looks like another that does not.
bool ShowsNothing(char16_t c) {
    return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x206A && c <= 0x206F) || c == 0xFEFF;
}

}  // namespace

bool HasHiddenControls(std::string_view s, bool lineBreaks) {
    // Single bytes suffice for this check, since every byte of a multi-byte UTF-8 character is
    // 0x80 or above.
    for (const char byte : s) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 && !(lineBreaks && (c == '\n' || c == '\r' || c == '\t'))) return true;
    }
    // Every character looked for lies in the BMP; none is ASCII.
    if (std::all_of(s.begin(), s.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) return false;
    for (const char16_t c : Utf8ToUtf16(s))
        if (ReordersText(c) || (!lineBreaks && ShowsNothing(c))) return true;
    return false;
}

std::vector<std::string> SplitText(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    // Running i up to s.size() itself closes the last part, so an empty text gives one empty part
    // and "a,,b" split at a comma gives "a", "" and "b".
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

std::string LatinDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+0660..U+066C are D9 A0..AC, U+06F0..U+06F9 are DB B0..B9 in UTF-8.
        if ((c == 0xD9 || c == 0xDB) && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xD9 && d >= 0xA0 && d <= 0xA9) {
                out += char('0' + (d - 0xA0));
                ++i;
                continue;
            }
            if (c == 0xD9 && (d == 0xAB || d == 0xAC)) {
                out += d == 0xAB ? kDecimalPoint : kThousandsSeparator;
                ++i;
                continue;
            }
            if (c == 0xDB && d >= 0xB0 && d <= 0xB9) {
                out += char('0' + (d - 0xB0));
                ++i;
                continue;
            }
        }
        // A lead byte whose follower is no digit or separator is copied alone; the follower is
        // copied in the next round.
        out += text[i];
    }
    return out;
}

std::string TypedNumberText(std::string_view text) {
    const std::string t = TrimCopy(LatinDigits(text));
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t start = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    const size_t end = std::min(t.find(kDecimalPoint, start), t.size());
    const size_t first = t.find(kThousandsSeparator, start);
    // With no separator in the whole part, first is npos or lies past the point, so the text
    // returns here. The first group must hold one to three digits.
    if (first >= end || first == start || first - start > 3) return t;
    for (size_t k = start; k < first; ++k)
        if (!digit(t[k])) return t;
    // Every group after the first holds three digits, up to the point or the end.
    for (size_t i = first; i < end; i += 4) {
        if (t[i] != kThousandsSeparator || i + 4 > end) return t;
        for (size_t k = i + 1; k < i + 4; ++k)
            if (!digit(t[k])) return t;
    }
    std::string out;
    out.reserve(t.size());
    // For "1,234,567.50" end is 9 and the commas at 1 and 5 are dropped, giving "1234567.50";
    // commas from end onwards stay.
    for (size_t i = 0; i < t.size(); ++i)
        if (i >= end || t[i] != kThousandsSeparator) out += t[i];
    return out;
}

}  // namespace tallyra
