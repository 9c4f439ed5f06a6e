/*
 * Turns a report value into the text that is printed, choosing by the format string and the
 * value's kind. FormatValue is the entry: it sends dates, times and number patterns to a helper
 * each, and whatever a helper can't use comes back as plain text. Number patterns are read into
 * decimals and grouping first, then applied to digits whose sign has been set aside. Nothing here
 * keeps state between calls.
 */
#include "platform/report/Format.h"

#include <cmath>
#include <cstdio>

namespace tallyra::report {
namespace {

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Expects digits only. A comma follows a digit when the count of digits after it is a multiple of
// three and not zero: 1234567 has 6 left after the 1 and 3 after the 4, giving 1,234,567.
std::string GroupThousands(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        if ((n - i - 1) % 3 == 0 && i + 1 < n) out += ',';
    }
    return out;
}

struct NumberPattern {
    int decimals = 0;
    int minDecimals = 0;  // "0.00#": two always, up to three
    bool thousands = false;
};

// Only a comma before the point asks for grouping. After the point '0' raises both counts and '#'
// only the upper one, so "0.00#" gives minDecimals 2 and decimals 3.
NumberPattern ReadPattern(std::string_view format) {
    NumberPattern p;
    const size_t dot = format.find('.');
    p.thousands = format.substr(0, dot).find(',') != std::string_view::npos;
    if (dot != std::string_view::npos) {
        for (char c : format.substr(dot + 1)) {
            if (c == '0')
                ++p.minDecimals, ++p.decimals;
            else if (c == '#')
                ++p.decimals;
        }
    }
    return p;
}

std::string FormatNumber(const Value& value, std::string_view format) {
    const NumberPattern p = ReadPattern(format);
    std::string text;
    // The double is printed directly when it needs more than four decimals or is too large for the
    // money path below.
    if (value.kind() == Value::Kind::Float && (p.decimals > 4 || std::fabs(value.AsFloat()) >= 9e14)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", p.decimals, value.AsFloat());
        text = buf;
    } else {
        text = value.AsMoney().ToFixed(std::min(p.decimals, 4));
    }
    // The sign is taken off before grouping, which would otherwise count it as a digit and turn
    // -150 into -,150.
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    std::string whole = text, fraction;
    if (const size_t dot = text.find('.'); dot != std::string::npos) {
        whole = text.substr(0, dot);
        fraction = text.substr(dot + 1);
    }
    while (int(fraction.size()) > p.minDecimals && !fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (p.thousands) whole = GroupThousands(whole);
    // The minus returns only if a digit other than zero is left, so -0.001 under "0.00" prints
    // 0.00.
    if (negative &&
        (whole.find_first_not_of("0,") != std::string::npos || fraction.find_first_not_of('0') != std::string::npos))
        whole = "-" + whole;
    return fraction.empty() ? whole : whole + "." + fraction;
}

std::string FormatDate(const Value& value, bool arabic) {
    const int64_t d = value.AsInteger();
    // Eight digits with a four-digit year are required; 123 falls back to its plain text.
    if (d < 10000101 || d > 99991231) return value.ToText();
    const int y = int(d / 10000), m = int(d / 100 % 100), day = int(d % 100);
    if (m < 1 || m > 12 || day < 1 || day > 31) return value.ToText();
    return arabic ? std::to_string(y) + "/" + TwoDigits(m) + "/" + TwoDigits(day)
                  : TwoDigits(day) + "/" + TwoDigits(m) + "/" + std::to_string(y);
}

std::string FormatTime(const Value& value) {
    const int64_t t = value.AsInteger();
    // 905 splits into 9 and 5 and prints 09:05; 2460 is above 2359 and 1275 has 75 minutes, so
    // both stay plain.
    if (t < 0 || t > 2359 || t % 100 > 59) return value.ToText();
    return TwoDigits(int(t / 100)) + ":" + TwoDigits(int(t % 100));
}

}  // namespace

bool IsNumberFormat(std::string_view format) {
    return !format.empty() && format.find_first_not_of("#,0.") == std::string_view::npos;
}

std::string FormatValue(const Value& value, std::string_view format, bool arabic) {
    const bool numeric = value.IsNumber() || value.kind() == Value::Kind::Date;
    if (format.empty()) {
        if (value.kind() == Value::Kind::Date) return FormatDate(value, arabic);
        return value.ToText();
    }
    // Empty values leave here, before the number patterns, so they print as nothing and not as a
    // zero.
    if (format == "text" || value.IsEmpty()) return value.ToText();
    if (format == "date") return numeric ? FormatDate(value, arabic) : value.ToText();
    if (format == "time") return numeric ? FormatTime(value) : value.ToText();
    if (IsNumberFormat(format) && value.IsNumber()) {
        try {
            return FormatNumber(value, format);
        } catch (const std::exception&) {
            return value.ToText();  // beyond the money range
        }
    }
    return value.ToText();
}

}  // namespace tallyra::report
