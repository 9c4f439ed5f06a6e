#pragma once
// A loosely typed value, for the places where a value of any column type travels: a
// lookup's result, a setting, an ini value. Empty (never assigned) and Null (the
// database's NULL) are distinct, as callers test them apart.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rtl/Currency.h"

namespace tallyra {

struct NullValue {
    bool operator==(const NullValue&) const = default;
};
struct EmptyValue {
    bool operator==(const EmptyValue&) const = default;
};
using Blob = std::vector<uint8_t>;

class Variant {
public:
    enum class Kind { Empty, Null, Bool, Int, Int64, Float, Money, Text, Bytes };

    Variant() = default;
    Variant(NullValue) : v_(NullValue{}) {}
    Variant(bool b) : v_(b) {}
    Variant(int i) : v_(int32_t(i)) {}
    Variant(int64_t i) : v_(i) {}
    Variant(long long i) : v_(int64_t(i)) {}
    Variant(double d) : v_(d) {}
    Variant(Currency c) : v_(c) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(Blob b) : v_(std::move(b)) {}

    static Variant Null() { return Variant(NullValue{}); }

    Kind kind() const { return Kind(v_.index()); }
    bool IsEmpty() const { return kind() == Kind::Empty; }
    bool IsNull() const { return kind() == Kind::Null; }
    // Empty or Null: no value at all.
    bool IsNothing() const { return IsEmpty() || IsNull(); }
    bool IsNumeric() const;

    // Conversions never throw: a value that does not convert gives the neutral value
    // (0, 0.0, "", false). A text converts when it holds a number in invariant form.
    bool AsBool() const;
    // The kinds a column of that type holds are read inline: reports and pickers read
    // thousands of values through these.
    int32_t AsInt() const {
        if (const int32_t* i = std::get_if<int32_t>(&v_)) return *i;
        return ConvertToInt();
    }
    int64_t AsInt64() const {
        if (const int64_t* i = std::get_if<int64_t>(&v_)) return *i;
        if (const int32_t* i = std::get_if<int32_t>(&v_)) return *i;
        return ConvertToInt64();
    }
    double AsFloat() const {
        if (const double* d = std::get_if<double>(&v_)) return *d;
        if (const Currency* c = std::get_if<Currency>(&v_)) return c->ToDouble();
        return ConvertToFloat();
    }
    Currency AsCurrency() const {
        if (const Currency* c = std::get_if<Currency>(&v_)) return *c;
        return ConvertToCurrency();
    }
    // Integers in decimal, floats in the shortest round-trip form with a "." decimal,
    // money as Currency::ToString, booleans "True"/"False", Empty and Null as "".
    std::string AsString() const;
    const Blob* AsBlob() const { return std::get_if<Blob>(&v_); }
    // The held text without a copy; nullptr when the value is not a text.
    const std::string* AsText() const { return std::get_if<std::string>(&v_); }

    // Makes the value that text, in the room of the text it held before when it held one:
    // a buffer of values read again and again keeps its texts' heap blocks. Room far larger
    // than the text is given back, so a buffer never holds much more than its texts.
    void AssignText(std::string_view text) {
        std::string* held = std::get_if<std::string>(&v_);
        if (!held) v_.emplace<std::string>(text);
        else if (held->capacity() <= 4 * text.size() + 64) held->assign(text.data(), text.size());
        else std::string(text).swap(*held);  // an assignment would keep the large room
    }

    bool operator==(const Variant& other) const = default;

private:
    int32_t ConvertToInt() const;
    int64_t ConvertToInt64() const;
    double ConvertToFloat() const;
    Currency ConvertToCurrency() const;

    std::variant<EmptyValue, NullValue, bool, int32_t, int64_t, double, Currency, std::string, Blob> v_;
};

// Shortest text that reads back as the same double ("0.1", "12", "1e+20").
std::string FloatToText(double d);

}  // namespace tallyra
