#include "platform/rtl/Currency.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tallyra {
namespace {

[[noreturn]] void Overflow() { throw std::overflow_error("Currency overflow"); }

int64_t CheckedRaw(__int128 v) {
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        Overflow();
    return int64_t(v);
}

// Divides and rounds half to even.
__int128 DivRoundEven(__int128 num, __int128 den) {
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den, r = num % den;
    if (r < 0) { r = -r; }
    __int128 twice = r * 2;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += (num < 0) ? -1 : 1;
    return q;
}

}  // namespace

Currency Currency::FromInt64(int64_t whole) {
    return FromRaw(CheckedRaw(__int128(whole) * Scale));
}

Currency Currency::FromDouble(double value) {
    if (!std::isfinite(value)) Overflow();
    double scaled = std::nearbyint(value * Scale);
    if (scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18) Overflow();
    return FromRaw(int64_t(scaled));
}

std::optional<Currency> Currency::Parse(std::string_view text) {
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Every amount read from the server's rows comes through here, so the digits are taken in
    // 64 bits: a whole part above this is out of range whatever follows, and below it the
    // amount in ten-thousandths stays under 2^64.
    constexpr uint64_t kMostWhole = uint64_t(std::numeric_limits<int64_t>::max()) / uint64_t(Scale);
    uint64_t whole = 0;
    int digits = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = whole * 10 + uint64_t(text[i] - '0');
        if (whole > kMostWhole) return std::nullopt;
    }
    uint64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && text[i] == '.') {
        for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            if (fracDigits < 4) { frac = frac * 10 + uint64_t(text[i] - '0'); ++fracDigits; }
            else if (fracDigits == 4) { roundUp = text[i] >= '5'; ++fracDigits; }
        }
    }
    if (i != n || digits == 0) return std::nullopt;
    for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
    const uint64_t magnitude = whole * uint64_t(Scale) + frac + (roundUp ? 1 : 0);
    // The lowest amount is one further from zero than the highest.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) return std::nullopt;
    return FromRaw(negative ? int64_t(0 - magnitude) : int64_t(magnitude));
}

int64_t Currency::Round() const { return int64_t(DivRoundEven(raw_, Scale)); }

std::string Currency::ToString() const {
    std::string s = ToFixed(4);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::string Currency::ToFixed(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    // Grids and edits write every amount they show through here, so the digits are taken in
    // 64 bits and written once. The magnitude is unsigned: the lowest amount has no opposite.
    static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000};
    const bool negative = raw_ < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(raw_) : uint64_t(raw_);
    const uint64_t unit = kPowers[4 - decimals];
    const uint64_t rounded = (magnitude + unit / 2) / unit;  // half away from zero; at most 2^63 + 5000
    char text[32];
    char* const end = text + sizeof text;
    char* at = end;
    uint64_t rest = rounded;
    for (int k = 0; k < decimals; ++k, rest /= 10) *--at = char('0' + rest % 10);
    if (decimals > 0) *--at = '.';
    do *--at = char('0' + rest % 10);
    while ((rest /= 10) > 0);
    if (negative && rounded != 0) *--at = '-';
    return std::string(at, end);
}

Currency Currency::operator-() const {
    if (raw_ == std::numeric_limits<int64_t>::min()) Overflow();
    return FromRaw(-raw_);
}

Currency& Currency::operator+=(Currency other) {
    if (__builtin_add_overflow(raw_, other.raw_, &raw_)) Overflow();
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    if (__builtin_sub_overflow(raw_, other.raw_, &raw_)) Overflow();
    return *this;
}

Currency operator*(Currency a, Currency b) {
    return Currency::FromRaw(CheckedRaw(DivRoundEven(__int128(a.raw_) * b.raw_, Currency::Scale)));
}

Currency MulDiv(Currency a, Currency b, Currency c) {
    if (c.raw_ == 0) throw std::domain_error("Division by zero");
    return Currency::FromRaw(CheckedRaw(DivRoundEven(__int128(a.raw_) * b.raw_, c.raw_)));
}

Currency operator/(Currency a, Currency b) {
    if (b.raw_ == 0) throw std::domain_error("Division by zero");
    return Currency::FromRaw(CheckedRaw(DivRoundEven(__int128(a.raw_) * Currency::Scale, b.raw_)));
}

}  // namespace tallyra
