/*
 * Keeps a report value as a kind tag plus one storage slot and converts it on request. The
 * factories set the tag and fill the matching slot; the readers switch on the tag to decide how to
 * interpret it. Integers, flags, dates and money share int_, so its number means nothing without
 * kind_. Unused slots stay at their defaults, which the memberwise equality relies on: Integer(1)
 * and Flag(true) hold the same int_ but differ by kind.
 */
#include "platform/report/Value.h"

namespace tallyra::report {

Value Value::Text(std::string text) {
    Value v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(text);
    return v;
}
Value Value::Integer(int64_t value) {
    Value v;
    v.kind_ = Kind::Integer;
    v.int_ = value;
    return v;
}
Value Value::Money(Currency value) {
    Value v;
    v.kind_ = Kind::Money;
    // Stores the raw representation, not whole units, so every reader must go back through
    // Currency::FromRaw.
    v.int_ = value.Raw();
    return v;
}
Value Value::Float(double value) {
    Value v;
    v.kind_ = Kind::Float;
    v.float_ = value;
    return v;
}
Value Value::Flag(bool value) {
    Value v;
    v.kind_ = Kind::Flag;
    v.int_ = value ? 1 : 0;
    return v;
}
Value Value::Date(int32_t yyyymmdd) {
    Value v;
    v.kind_ = Kind::Date;
    v.int_ = yyyymmdd;
    return v;
}

Value Value::FromVariant(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Bool:
            return Flag(v.AsBool());
        case Variant::Kind::Int:
        case Variant::Kind::Int64:
            return Integer(v.AsInt64());
        case Variant::Kind::Float:
            return Float(v.AsFloat());
        case Variant::Kind::Money:
            return Money(v.AsCurrency());
        case Variant::Kind::Text:
            return Text(std::string(v.AsText()));
        // Any variant kind without a case above also becomes empty and prints as "".
        default:
            return Value();
    }
}

int64_t Value::AsInteger() const {
    switch (kind_) {
        case Kind::Integer:
        case Kind::Flag:
        case Kind::Date:
            return int_;
        case Kind::Money:
            // Drops the fraction: money of 12.75 reads as 12.
            return Currency::FromRaw(int_).Trunc();
        case Kind::Float:
            return int64_t(float_);
        case Kind::Text:
            return Variant(text_).AsInt64();
        case Kind::Empty:
            break;
    }
    return 0;
}

Currency Value::AsMoney() const {
    switch (kind_) {
        case Kind::Money:
            return Currency::FromRaw(int_);
        case Kind::Integer:
        case Kind::Flag:
        case Kind::Date:
            // int_ holds whole units here, so FromInt64 and not FromRaw: Integer(5) becomes an
            // amount of 5.
            return Currency::FromInt64(int_);
        case Kind::Float:
            return Currency::FromDouble(float_);
        case Kind::Text:
            // Text that does not parse counts as zero instead of raising an error.
            return Currency::Parse(text_).value_or(Currency());
        case Kind::Empty:
            break;
    }
    return Currency();
}

double Value::AsFloat() const {
    switch (kind_) {
        case Kind::Float:
            return float_;
        case Kind::Money:
            return Currency::FromRaw(int_).ToDouble();
        case Kind::Text:
            return Variant(text_).AsFloat();
        // Integer, Flag and Date widen from int_; Empty arrives as 0.
        default:
            return double(AsInteger());
    }
}

bool Value::AsFlag() const {
    switch (kind_) {
        case Kind::Text:
            // "False" matches what ToText writes for a false flag; the comparison is
            // case-sensitive.
            return !text_.empty() && text_ != "0" && text_ != "False";
        case Kind::Float:
            return float_ != 0;
        case Kind::Empty:
            return false;
        default:
            // Tests raw money, so 0.50 is true although AsInteger gives 0.
            return int_ != 0;
    }
}

std::string Value::ToText() const {
    switch (kind_) {
        case Kind::Empty:
            return {};
        case Kind::Text:
            return text_;
        case Kind::Integer:
        case Kind::Date:
            return std::to_string(int_);
        case Kind::Money:
            return Currency::FromRaw(int_).ToString();
        case Kind::Float:
            return FloatToText(float_);
        case Kind::Flag:
            return int_ ? "True" : "False";
    }
    return {};
}

}  // namespace tallyra::report
