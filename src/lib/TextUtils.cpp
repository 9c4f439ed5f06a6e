/*
 * Helpers for text, numbers, settings and simple encodings. Most readers are lenient: a number
 * that cannot be read becomes 0 and text other than "true" becomes false, while Replace aborts on
 * lists of unequal length and Base64Decode throws on a wrong length. The token functions eat a
 * string from its front, and NextTokenInt and NextTokenBool pass what they take to those lenient
 * readers. Delimiters and Arabic letters are tested on UTF-16 units, whereas replacement works on
 * UTF-8 bytes.
 */
#include "lib/TextUtils.h"

#include <charconv>
#include <stdexcept>

#include "lib/IntegerText.h"
#include "lib/LibraryDialogs.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"

namespace tallyra {

std::string VarToSqlText(const Variant& v) {
    if (v.kind() == Variant::Kind::Bool) return v.AsBool() ? "TRUE" : "FALSE";
    return v.AsString();
}

// Fixed to left-to-right, so PickByDirection gives the English text and new dialog forms start
// left-to-right.
bool ApplicationRightToLeft() { return false; }

std::string PickByDirection(std::string_view arabic, std::string_view english) {
    return std::string(ApplicationRightToLeft() ? arabic : english);
}

// Both values are evaluated before the call, unlike with the ?: operator, so neither may rely on
// the flag being checked first.
Variant IIfVar(bool flag, const Variant& a, const Variant& b) { return flag ? a : b; }

bool IsTrueText(std::string_view s) { return SameText(s, "TRUE"); }

std::string BoolToText(bool b) { return b ? "True" : "False"; }

// A run of delimiters separates once and those at the ends add nothing: "a,,b" split at commas
// counts 2. That agrees with NextTokenSkip; NextToken finds an empty token between the two commas.
int CountTokens(std::string_view s, const TDelimiters& delimiters) {
    std::u16string u = Utf8ToUtf16(s);
    int count = 0;
    for (size_t i = 0; i < u.size();) {
        if (delimiters.Contains(u[i])) { ++i; continue; }
        while (i < u.size() && !delimiters.Contains(u[i])) ++i;
        ++count;
    }
    return count;
}

namespace {
// Drops one leading delimiter, or the whole run with skipRun, then cuts the token off the caller's
// string. The delimiter after the token stays for the next call to drop: "a,b" gives "a" and
// leaves ",b". An exhausted string gives "" again and again, so loop on the remaining text, not on
// the token.
std::string TakeToken(std::string& s, const TDelimiters& delimiters, bool skipRun) {
    std::u16string u = Utf8ToUtf16(s);
    size_t i = 0;
    if (skipRun) {
        while (i < u.size() && delimiters.Contains(u[i])) ++i;
    } else if (i < u.size() && delimiters.Contains(u[i])) {
        ++i;
    }
    size_t start = i;
    while (i < u.size() && !delimiters.Contains(u[i])) ++i;
    std::string token = Utf16ToUtf8(u.substr(start, i - start));
    s = Utf16ToUtf8(u.substr(i));
    return token;
}
}  // namespace

std::string NextToken(std::string& s, const TDelimiters& delimiters) { return TakeToken(s, delimiters, false); }
std::string NextTokenSkip(std::string& s, const TDelimiters& delimiters) { return TakeToken(s, delimiters, true); }
int NextTokenInt(std::string& s, const TDelimiters& delimiters) { return StrToIntDef0(NextToken(s, delimiters)); }
bool NextTokenBool(std::string& s, const TDelimiters& delimiters) { return IsTrueText(NextToken(s, delimiters)); }

bool IsBlank(std::string_view s) { return TrimCopy(s).empty(); }

bool IsFieldBlank(const TField& field) { return IsBlank(field.Text()); }

// ReadInteger32 accepts no blanks, hence the trim. Text outside the 32-bit range also gives 0, so
// a result of 0 does not prove that a zero was typed.
int32_t StrToIntDef0(std::string_view s) { return ReadInteger32(TrimCopy(s)).value_or(0); }

double StrToFloatDef0(std::string_view s) {
    std::string t = TrimCopy(LatinDigits(s));
    std::string_view v = t;
    // from_chars takes a minus sign but no plus. It also stops quietly at the first character it
    // cannot use, so the end pointer is compared below: "1.5x" gives 0, not 1.5.
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    double out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return (ec == std::errc() && p == v.data() + v.size() && !v.empty()) ? out : 0.0;
}

std::string IntToStrPad(int width, int64_t value) {
    std::string s = std::to_string(value);
    if (width > 0) {
        // Only the low four bits of the width count, so padding reaches 15 characters at most.
        // Longer numbers are not cut: width 3 turns 7 into "007" and leaves 1234 as it is.
        size_t w = size_t(width & 15);
        if (s.size() < w) s.insert(0, w - s.size(), '0');
    }
    return s;
}

std::string ReplaceWithFlags(std::string_view s, std::string_view oldText, std::string_view newText, unsigned flags) {
    // An empty pattern would be found at the same position forever.
    if (oldText.empty()) return std::string(s);
    std::string haystack = (flags & rfIgnoreCase) ? LowerAscii(s) : std::string(s);
    std::string needle = (flags & rfIgnoreCase) ? LowerAscii(oldText) : std::string(oldText);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = haystack.find(needle, pos);
        if (hit == std::string::npos) break;
        // Copies from the original text at positions found in the haystack, so the lowered copy
        // must keep every byte in its place. Inserted text is not searched again.
        out.append(s.substr(pos, hit - pos)).append(newText);
        pos = hit + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s.substr(pos));
    return out;
}

std::string Replace(std::string_view s, const std::vector<std::string>& patterns, const std::vector<std::string>& values,
                    unsigned flags) {
    if (patterns.size() != values.size())
        ShowErrorThenAbort("Replace: number of patterns doesn't match number of data elements.");
    std::string out(s);
    // Each pair works on the result of the one before: a to b, then b to c, turns "a" into "c".
    // The order of the patterns therefore matters.
    for (size_t i = 0; i < patterns.size(); ++i) out = ReplaceWithFlags(out, patterns[i], values[i], flags);
    return out;
}

std::string ReadIni(std::string_view section, std::string_view key, const Variant& def) {
    return IniFile(Folders().iniFile).Read(section, key, def.AsString());
}

void WriteIni(std::string_view section, std::string_view key, const Variant& value) {
    IniFile(Folders().iniFile).Write(section, key, value.AsString());
}

namespace {
bool InArabicLetterRange(char16_t c) { return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0640 && c <= 0x064A); }
}  // namespace

bool HasArabicChars(std::string_view s) {
    for (char16_t c : Utf8ToUtf16(s))
        if (InArabicLetterRange(c) || c == 0x00D7) return true;
    return false;
}

std::string NormalizeArabicName(std::string_view s) {
    std::string t = TrimCopy(s);
    if (t.empty()) return {};
    std::u16string kept;
    for (char16_t c : Utf8ToUtf16(t))
        if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || InArabicLetterRange(c)) kept.push_back(c);
    // Blanks are collapsed only after the filter, because a dropped character can leave two side
    // by side: "Ali 3 Omar" becomes "Ali  Omar", then "Ali Omar". One pass turns four blanks into
    // two, hence the loop.
    std::string r = Utf16ToUtf8(kept);
    while (r.find("  ") != std::string::npos) r = ReplaceWithFlags(r, "  ", " ", rfReplaceAll);
    r = ReplaceWithFlags(r, "أ", "ا", rfReplaceAll);
    r = ReplaceWithFlags(r, "آ", "ا", rfReplaceAll);
    r = ReplaceWithFlags(r, "إ", "ا", rfReplaceAll);
    // Relies on the single blanks and bare alefs made above, so "عبد أل" is joined as well.
    r = ReplaceWithFlags(r, "عبد ال", "عبدال", rfReplaceAll);
    r = ReplaceWithFlags(r, "ة", "ه", rfReplaceAll);
    r = ReplaceWithFlags(r, "ـ", "", rfReplaceAll);
    r = ReplaceWithFlags(r, " آل ", " ال ", rfReplaceAll);
    return r;
}

namespace {
constexpr char kLetters[] = "ABCDEFGHIJKLMNOP";
int LetterValue(char c) { return (c >= 'A' && c <= 'P') ? c - 'A' : -1; }
}  // namespace

// Writes a unit below 256 as two letters, low half first: "A" (0x41) becomes "BE". Any other unit
// becomes "Q" and four letters, high half first: alef (U+0627) becomes "QAGCH". Q lies outside the
// sixteen digit letters A to P, so DecodeLetterPairs can tell the two forms apart.
std::string EncodeLetterPairs(std::string_view s) {
    std::string out;
    for (char16_t c : Utf8ToUtf16(s)) {
        if (c < 256) {
            out += kLetters[c % 16];
            out += kLetters[c / 16];
        } else {
            out += 'Q';
            for (int shift = 12; shift >= 0; shift -= 4) out += kLetters[(c >> shift) & 15];
        }
    }
    return out;
}

std::string DecodeLetterPairs(std::string_view p) {
    std::u16string out;
    size_t i = 0;
    while (i < p.size()) {
        if (p[i] == 'Q') {
            // A group cut off at the end of the text is dropped, and decoding stops there.
            if (i + 4 >= p.size()) break;
            int v = 0;
            bool ok = true;
            for (int k = 1; k <= 4; ++k) {
                int d = LetterValue(p[i + k]);
                ok &= d >= 0;
                v = v * 16 + (d < 0 ? 0 : d);
            }
            // A group with a letter outside A to P yields nothing, but its five letters are still
            // consumed so that the next group starts in the right place.
            if (ok) out.push_back(char16_t(v));
            i += 5;
            continue;
        }
        if (i + 1 >= p.size()) break;
        int lo = LetterValue(p[i]), hi = LetterValue(p[i + 1]);
        if (lo >= 0 && hi >= 0) out.push_back(char16_t(lo + hi * 16));
        i += 2;
    }
    return Utf16ToUtf8(out);
}

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    return 63;
}
}  // namespace

std::string Base64Encode(std::string_view s) {
    std::string out;
    out.reserve((s.size() + 2) / 3 * 4);
    for (size_t i = 0; i < s.size(); i += 3) {
        uint32_t n = uint32_t((unsigned char)s[i]) << 16;
        if (i + 1 < s.size()) n |= uint32_t((unsigned char)s[i + 1]) << 8;
        if (i + 2 < s.size()) n |= uint32_t((unsigned char)s[i + 2]);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < s.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < s.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

std::string Base64Decode(std::string_view b) {
    if (b.size() % 4 != 0) throw std::invalid_argument("Base64: Incorrect string format");
    std::string out;
    out.reserve(b.size() / 4 * 3);
    for (size_t i = 0; i < b.size(); i += 4) {
        uint32_t n = 0;
        for (int k = 0; k < 4; ++k) n = (n << 6) | uint32_t(b[i + k] == '=' ? 0 : Base64Value(b[i + k]));
        // Two "=" mean one byte in the group, one means two: "TQ==" decodes to "M".
        int pad = (b[i + 3] == '=') + (b[i + 2] == '=' && b[i + 3] == '=');
        out += char((n >> 16) & 255);
        if (pad < 2) out += char((n >> 8) & 255);
        if (pad < 1) out += char(n & 255);
    }
    return out;
}

// Adds the amount to each of the three channels, the lowest byte being red, and holds each within
// 0 to 255 so that none spills into its neighbour. For 0x0000F0 and 32, red stops at 255 and the
// others become 32, giving 0x2020FF. A negative amount darkens.
int32_t LightenColor(int32_t color, int amount) {
    auto channel = [amount](int v) { v += amount; return v < 0 ? 0 : (v > 255 ? 255 : v); };
    int r = channel(color & 255), g = channel((color >> 8) & 255), bl = channel((color >> 16) & 255);
    return r + g * 256 + bl * 65536;
}

}  // namespace tallyra
