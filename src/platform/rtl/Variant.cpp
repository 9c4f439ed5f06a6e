/*
 * Converts, copies and compares the values a Variant can hold. kind_ tells how the payload is to
 * be read: Visit turns it into the matching C++ type and hands it to a set of lambdas, on which
 * the conversions rest. Long texts and blobs lie in heap blocks that each value owns alone, so
 * copies duplicate the block and FreeBlock releases it. Conversions answer zero, false or empty
 * text for what they cannot read instead of reporting an error.
 */
#include "platform/rtl/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace tallyra {
namespace {

// Joins lambdas into one callable with an overload per kind; the const auto& lambda takes the
// kinds no other one names.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (unsigned char)s.front() <= ' ') s.remove_prefix(1);
    while (!s.empty() && (unsigned char)s.back() <= ' ') s.remove_suffix(1);
    return s;
}

bool TextToDouble(std::string_view s, double& out) {
    s = Trimmed(s);
    // from_chars accepts a minus sign but no plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Infinity and NaN give 0. The bounds are tested first because casting a double outside the
// int64_t range is undefined; the upper one is 2^63 itself, which no longer fits, hence >=.
int64_t ClampToInt64(double d) {
    if (!std::isfinite(d)) return 0;
    double r = std::nearbyint(d);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r < -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

}  // namespace

// Without a precision, to_chars writes the shortest text that reads back as the same double.
std::string FloatToText(double d) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

template <class F>
decltype(auto) Variant::Visit(F&& f) const {
    switch (kind_) {
        case Kind::Bool: return f(Payload<bool>());
        case Kind::Int: return f(Payload<int32_t>());
        case Kind::Int64: return f(Payload<int64_t>());
        case Kind::Float: return f(Payload<double>());
        case Kind::Money: return f(Currency::FromRaw(Payload<int64_t>()));
        case Kind::Text: return f(AsText());
        case Kind::Bytes: return f(*AsBlob());
        case Kind::Null: return f(NullValue{});
        case Kind::Empty: break;
    }
    return f(EmptyValue{});
}

void Variant::SetLongText(std::string_view text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("Text too long for a value");
    // The block belongs to the value from here on: FreeBlock gives it back.
    LongText t{new char[text.size()], uint32_t(text.size()), uint32_t(text.size())};
    std::memcpy(t.data, text.data(), text.size());
    shortSize_ = kInBlock;
    SetPayload(Kind::Text, t);
}

// The current value must hold a block if it is text, as its payload is read as a LongText.
void Variant::AssignTextOverBlock(std::string_view text) {
    if (kind_ == Kind::Text && text.size() > kShortText) {
        LongText t = Payload<LongText>();
        // The block is reused when the text fits and would not leave most of it idle: one of 1000
        // bytes serves texts of 234 to 1000 bytes, as 4 * 234 + 64 is 1000.
        if (text.size() <= t.capacity && t.capacity <= 4 * text.size() + 64) {
            // memmove, since the text may be a piece of this same block.
            std::memmove(t.data, text.data(), text.size());
            t.size = uint32_t(text.size());
            SetPayload(Kind::Text, t);
            return;
        }
    }
    // Made before the block goes, as the text may lie in it.
    Variant fresh(text);
    *this = std::move(fresh);
}

void Variant::SetBlob(Blob blob) {
    shortSize_ = kInBlock;
    SetPayload(Kind::Bytes, std::make_unique<Blob>(std::move(blob)).release());
}

// Call it only while the value holds a block: a kind other than Bytes is taken for a long text.
void Variant::FreeBlock() {
    if (kind_ == Kind::Bytes) delete Payload<Blob*>();
    else delete[] Payload<LongText>().data;
}

// A plain byte copy serves the values that own no block; with one it would leave two values
// freeing the same memory.
void Variant::CopyFrom(const Variant& other) {
    if (other.kind_ == Kind::Bytes) SetBlob(*other.AsBlob());
    else if (other.HoldsBlock()) SetText(other.AsText());
    else std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Variant));
}

Variant& Variant::operator=(const Variant& other) {
    // Without this test Reset would drop the very value about to be copied.
    if (this == &other) return *this;
    if (other.kind_ == Kind::Text) {
        AssignText(other.AsText());
        return *this;
    }
    Reset();
    CopyFrom(other);
    return *this;
}

bool Variant::operator==(const Variant& other) const {
    // Kinds are not converted for the comparison: an Int 1 and a Float 1.0 are unequal.
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case Kind::Empty: case Kind::Null: return true;
        case Kind::Bool: return Payload<bool>() == other.Payload<bool>();
        case Kind::Int: return Payload<int32_t>() == other.Payload<int32_t>();
        case Kind::Int64: case Kind::Money: return Payload<int64_t>() == other.Payload<int64_t>();
        case Kind::Float: return Payload<double>() == other.Payload<double>();
        case Kind::Text: return AsText() == other.AsText();
        case Kind::Bytes: return *AsBlob() == *other.AsBlob();
    }
    return false;
}

size_t Variant::HeldBytes() const {
    if (kind_ == Kind::Bytes) return AsBlob()->capacity();
    if (kind_ == Kind::Text && shortSize_ == kInBlock) return Payload<LongText>().capacity;
    return 0;
}

bool Variant::IsNumeric() const {
    switch (kind()) {
        case Kind::Int: case Kind::Int64: case Kind::Float: case Kind::Money: return true;
        default: return false;
    }
}

// Text is true when it reads "true" in either case or is a number other than zero, so "2" is true
// while "0" and "yes" are false.
bool Variant::AsBool() const {
    return Visit(Overloaded{
        [](bool b) { return b; },
        [](int32_t i) { return i != 0; },
        [](int64_t i) { return i != 0; },
        [](double d) { return d != 0.0; },
        [](Currency c) { return c.Raw() != 0; },
        [](std::string_view s) {
            std::string_view t = Trimmed(s);
            if (t.size() == 4 && (t[0] | 32) == 't' && (t[1] | 32) == 'r' && (t[2] | 32) == 'u' && (t[3] | 32) == 'e')
                return true;
            double d;
            return TextToDouble(t, d) && d != 0.0;
        },
        [](const auto&) { return false; }});
}

int64_t Variant::ConvertToInt64() const {
    return Visit(Overloaded{
        [](bool b) -> int64_t { return b ? 1 : 0; },
        [](int32_t i) -> int64_t { return i; },
        [](int64_t i) -> int64_t { return i; },
        [](double d) -> int64_t { return ClampToInt64(d); },
        [](Currency c) -> int64_t { return c.Round(); },
        [](std::string_view s) -> int64_t {
            std::string_view t = Trimmed(s);
            int64_t i = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
            // Integers are tried first to keep every digit: 9007199254740993 has no exact double.
            // Text such as "2.5", or an integer too large for int64_t, goes on to the double and
            // is rounded or clamped.
            if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return i;
            double d;
            return TextToDouble(t, d) ? ClampToInt64(d) : 0;
        },
        [](const auto&) -> int64_t { return 0; }});
}

int32_t Variant::ConvertToInt() const {
    int64_t v = AsInt64();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

double Variant::ConvertToFloat() const {
    return Visit(Overloaded{
        [](bool b) { return b ? 1.0 : 0.0; },
        [](int32_t i) { return double(i); },
        [](int64_t i) { return double(i); },
        [](double d) { return d; },
        [](Currency c) { return c.ToDouble(); },
        [](std::string_view s) { double d = 0; return TextToDouble(s, d) ? d : 0.0; },
        [](const auto&) { return 0.0; }});
}

Currency Variant::ConvertToCurrency() const {
    try {
        return Visit(Overloaded{
            [](bool b) { return Currency(b ? 1 : 0); },
            [](int32_t i) { return Currency(i); },
            [](int64_t i) { return Currency::FromInt64(i); },
            [](double d) { return Currency::FromDouble(d); },
            [](Currency c) { return c; },
            [](std::string_view s) {
                // Parse comes first so that plain decimal text need not pass through a binary
                // double.
                if (auto c = Currency::Parse(s)) return *c;
                double d = 0;
                return TextToDouble(s, d) ? Currency::FromDouble(d) : Currency();
            },
            [](const auto&) { return Currency(); }});
    } catch (const std::exception&) {
        return Currency();
    }
}

// "True" and "False" read back through AsBool as they were; bytes are copied unchanged, and Null
// and Empty both give empty text.
std::string Variant::AsString() const {
    return Visit(Overloaded{
        [](bool b) { return std::string(b ? "True" : "False"); },
        [](int32_t i) { return std::to_string(i); },
        [](int64_t i) { return std::to_string(i); },
        [](double d) { return FloatToText(d); },
        [](Currency c) { return c.ToString(); },
        [](std::string_view s) { return std::string(s); },
        [](const Blob& b) { return std::string(b.begin(), b.end()); },
        [](const auto&) { return std::string(); }});
}

}  // namespace tallyra
