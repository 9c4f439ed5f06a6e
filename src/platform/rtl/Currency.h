#pragma once
// Money and quantities: a 64-bit integer scaled by 10,000 (four decimals), the same
// range and rounding as the money columns of the database. Arithmetic is exact and
// checked: a result outside the range throws std::overflow_error instead of wrapping.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyra {

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole units: Currency(5) is 5.0000.
    constexpr Currency(int whole) : raw_(int64_t(whole) * Scale) {}
    static constexpr Currency FromRaw(int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static Currency FromInt64(int64_t whole);
    // Rounds to the nearest 1/10,000; exact halves go to the even neighbour, as the
    // processor's default rounding did for the stored values.
    static Currency FromDouble(double value);
    // Exact decimal text ("-12.3456", "7", "1e3" is refused); more than four decimals are
    // rounded half away from zero. std::nullopt for anything that is not a number.
    static std::optional<Currency> Parse(std::string_view text);

    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return double(raw_) / Scale; }
    // Truncated toward zero, like an integer cast.
    int64_t Trunc() const { return raw_ / Scale; }
    // Rounded to whole units, halves to even.
    int64_t Round() const;
    // Shortest text: "12.5", "3", "-0.0001".
    std::string ToString() const;
    // Fixed number of decimals (0 to 4), rounded half away from zero.
    std::string ToFixed(int decimals) const;

    constexpr auto operator<=>(const Currency&) const = default;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    // Products and quotients are rounded to four decimals, halves to even.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);  // throws std::domain_error on zero
    // a x b / c computed exactly and rounded once, halves to even (a product and then a
    // quotient would round twice); throws std::domain_error when c is zero.
    friend Currency MulDiv(Currency a, Currency b, Currency c);

private:
    int64_t raw_ = 0;
};

}  // namespace tallyra
