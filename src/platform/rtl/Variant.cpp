#include "platform/rtl/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tallyra {
namespace {

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (unsigned char)s.front() <= ' ') s.remove_prefix(1);
    while (!s.empty() && (unsigned char)s.back() <= ' ') s.remove_suffix(1);
    return s;
}

bool TextToDouble(std::string_view s, double& out) {
    s = Trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int64_t ClampToInt64(double d) {
    if (!std::isfinite(d)) return 0;
    double r = std::nearbyint(d);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r < -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

}  // namespace

std::string FloatToText(double d) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

bool Variant::IsNumeric() const {
    switch (kind()) {
        case Kind::Int: case Kind::Int64: case Kind::Float: case Kind::Money: return true;
        default: return false;
    }
}

bool Variant::AsBool() const {
    return std::visit(Overloaded{
        [](bool b) { return b; },
        [](int32_t i) { return i != 0; },
        [](int64_t i) { return i != 0; },
        [](double d) { return d != 0.0; },
        [](Currency c) { return c.Raw() != 0; },
        [](const std::string& s) {
            std::string_view t = Trimmed(s);
            if (t.size() == 4 && (t[0] | 32) == 't' && (t[1] | 32) == 'r' && (t[2] | 32) == 'u' && (t[3] | 32) == 'e')
                return true;
            double d;
            return TextToDouble(t, d) && d != 0.0;
        },
        [](const auto&) { return false; }}, v_);
}

int64_t Variant::ConvertToInt64() const {
    return std::visit(Overloaded{
        [](bool b) -> int64_t { return b ? 1 : 0; },
        [](int32_t i) -> int64_t { return i; },
        [](int64_t i) -> int64_t { return i; },
        [](double d) -> int64_t { return ClampToInt64(d); },
        [](Currency c) -> int64_t { return c.Round(); },
        [](const std::string& s) -> int64_t {
            std::string_view t = Trimmed(s);
            int64_t i = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
            if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return i;
            double d;
            return TextToDouble(t, d) ? ClampToInt64(d) : 0;
        },
        [](const auto&) -> int64_t { return 0; }}, v_);
}

int32_t Variant::ConvertToInt() const {
    int64_t v = AsInt64();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

double Variant::ConvertToFloat() const {
    return std::visit(Overloaded{
        [](bool b) { return b ? 1.0 : 0.0; },
        [](int32_t i) { return double(i); },
        [](int64_t i) { return double(i); },
        [](double d) { return d; },
        [](Currency c) { return c.ToDouble(); },
        [](const std::string& s) { double d = 0; return TextToDouble(s, d) ? d : 0.0; },
        [](const auto&) { return 0.0; }}, v_);
}

Currency Variant::ConvertToCurrency() const {
    try {
        return std::visit(Overloaded{
            [](bool b) { return Currency(b ? 1 : 0); },
            [](int32_t i) { return Currency(i); },
            [](int64_t i) { return Currency::FromInt64(i); },
            [](double d) { return Currency::FromDouble(d); },
            [](Currency c) { return c; },
            [](const std::string& s) {
                if (auto c = Currency::Parse(s)) return *c;
                double d = 0;
                return TextToDouble(s, d) ? Currency::FromDouble(d) : Currency();
            },
            [](const auto&) { return Currency(); }}, v_);
    } catch (const std::exception&) {
        return Currency();
    }
}

std::string Variant::AsString() const {
    return std::visit(Overloaded{
        [](bool b) { return std::string(b ? "True" : "False"); },
        [](int32_t i) { return std::to_string(i); },
        [](int64_t i) { return std::to_string(i); },
        [](double d) { return FloatToText(d); },
        [](Currency c) { return c.ToString(); },
        [](const std::string& s) { return s; },
        [](const Blob& b) { return std::string(b.begin(), b.end()); },
        [](const auto&) { return std::string(); }}, v_);
}

}  // namespace tallyra
