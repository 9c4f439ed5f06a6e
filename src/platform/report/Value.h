#pragma once
// A typed value of a report: what a caller's variable, a field or a layout expression
// gives. Callers set variables by name with one of these; the value is printed as given,
// never parsed or evaluated (a firm called O'Hara prints as O'Hara).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra::report {

class Value {
public:
    enum class Kind { Empty, Text, Integer, Money, Float, Flag, Date };

    Value() = default;
    static Value Text(std::string text);
    static Value Integer(int64_t value);
    static Value Money(Currency value);
    static Value Float(double value);
    static Value Flag(bool value);
    // An integer date yyyymmdd, Gregorian or Hijri as the caller keeps it; 0 for none.
    static Value Date(int32_t yyyymmdd);
    // A database value: integers, money, floats, flags and texts keep their type; Null
    // and Empty give the empty value.
    static Value FromVariant(const Variant& v);

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Money || kind_ == Kind::Float; }

    const std::string& AsText() const { return text_; }  // the text of a Text value
    int64_t AsInteger() const;
    Currency AsMoney() const;  // throws std::overflow_error beyond the money range
    double AsFloat() const;
    bool AsFlag() const;
    // Plain text without a format: integers and money in invariant form, floats shortest,
    // flags "True"/"False", dates as their digits, empty as "".
    std::string ToText() const;

    bool operator==(const Value&) const = default;

private:
    Kind kind_ = Kind::Empty;
    std::string text_;
    int64_t int_ = 0;  // Integer, Flag, Date; Money raw
    double float_ = 0;
};

}  // namespace tallyra::report
