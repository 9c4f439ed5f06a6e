/*
 * Reads a whole text as one signed integer, giving no value for blanks, stray characters or
 * overflow; the 32-bit reader narrows the 64-bit result after a range check.
 */
#include "lib/IntegerText.h"

#include <charconv>
#include <limits>
#include <string>

#include "platform/rtl/Text.h"

namespace tallyra {

std::optional<int64_t> ReadInteger(std::string_view typed) {
    // Digits typed on an Arabic keyboard are the same digits.
    const std::string latin = LatinDigits(typed);
    std::string_view text = latin;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Requiring a digit here refuses a lone sign and a second one, as in "+-5".
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    uint64_t magnitude = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    // The negative side reaches one further, to -9223372036854775808. Negating while still
    // unsigned keeps that value from overflowing.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) return std::nullopt;
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

std::optional<int32_t> ReadInteger32(std::string_view text) {
    std::optional<int64_t> value = ReadInteger(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*value);
}

}  // namespace tallyra
