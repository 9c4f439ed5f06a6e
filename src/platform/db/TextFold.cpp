/*
 * Changes the case of UTF-8 text one code point at a time, whatever locale the process runs in.
 * FoldCase and UpperCase give MapLetters a mapping bound to the shared C.UTF-8 tables, and it
 * decodes, maps and encodes each character in turn. Bytes that Decode refuses are copied as they
 * are, so malformed text raises no error, while a missing locale does.
 */
#include "platform/db/TextFold.h"

#include <locale.h>
#include <wctype.h>

#include <stdexcept>

namespace tallyra::db {
namespace {

// The Unicode case tables of the C library, as the server's libc collations read them.
locale_t UnicodeCaseTables() {
    // Made once, at the first call, and kept for the process's life. A failure is kept too: later
    // calls throw again without another try.
    static const locale_t tables = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!tables) throw std::runtime_error("The C.UTF-8 locale is missing: letters cannot be folded");
    return tables;
}

// The code point that starts at text[at] and its length in bytes; length 0 when the bytes
// there are no UTF-8.
char32_t Decode(std::string_view text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong forms, and
    // from 0xF5 on the value would pass U+10FFFF.
    length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return length = 0, 0;
    // Keeps the lead's value bits: for É (C3 89) the mask is 0x1F, leaving 3, and the loop makes
    // (3 << 6) | 9 = 0xC9.
    char32_t cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return length = 0, 0;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return length = 0, 0;
    return cp;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

template <typename Map>
std::string MapLetters(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // ASCII must be handled here, since Decode answers length 0 for it.
        if (c < 0x80) {
            out += char(map(c));
            ++at;
            continue;
        }
        size_t length = 0;
        const char32_t cp = Decode(text, at, length);
        if (length == 0) {
            // Steps over one byte only, so a good character right after a stray lead byte is still
            // read.
            out += text[at++];
            continue;
        }
        // The mapped letter may take another number of bytes than its source, so the step below
        // uses the source's length.
        Encode(char32_t(map(wint_t(cp))), out);
        at += length;
    }
    return out;
}

}  // namespace

std::string FoldCase(std::string_view text) {
    const locale_t tables = UnicodeCaseTables();
    return MapLetters(text, [tables](wint_t c) { return towlower_l(c, tables); });
}

std::string UpperCase(std::string_view text) {
    const locale_t tables = UnicodeCaseTables();
    return MapLetters(text, [tables](wint_t c) { return towupper_l(c, tables); });
}

}  // namespace tallyra::db
