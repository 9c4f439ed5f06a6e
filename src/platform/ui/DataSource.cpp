/*
 * Keeps a table of Variant values in memory for data-bound widgets and turns numbers into display
 * text. Rows are found by position, fields by position or name, and current_ is -1 while there are
 * no rows. Changes to fields, rows or values raise stamp_, which tells widgets their copy is
 * stale; moving the current row does not. Reads outside the table give an empty Variant, while
 * writes there throw. The formatting functions keep no state.
 */
#include "platform/ui/DataSource.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/rtl/Text.h"

namespace tallyra::ui {

TMemoryDataSource::TMemoryDataSource(std::vector<std::string> fieldNames) : fields_(std::move(fieldNames)) {}

void TMemoryDataSource::SetFields(std::vector<std::string> fieldNames) {
    fields_ = std::move(fieldNames);
    // The old rows are as wide as the old field list, so they go with it.
    rows_.clear();
    current_ = -1;
    ++stamp_;
}

void TMemoryDataSource::AppendRow(std::vector<Variant> values) {
    // A short row is padded with empty Variants and a long one cut, so Get and Value can check a
    // field against fields_ alone.
    values.resize(fields_.size());
    rows_.push_back(std::move(values));
    if (current_ < 0) current_ = 0;
    ++stamp_;
}

void TMemoryDataSource::Clear() {
    rows_.clear();
    current_ = -1;
    ++stamp_;
}

void TMemoryDataSource::Put(int row, int field, Variant value) {
    // at() throws std::out_of_range before the stamp is raised; a negative index turns into a huge
    // size_t and is caught too.
    rows_.at(size_t(row)).at(size_t(field)) = std::move(value);
    ++stamp_;
}

Variant TMemoryDataSource::Get(int row, std::string_view fieldName) const {
    int f = FieldIndex(fieldName);
    if (f < 0 || row < 0 || row >= RecordCount()) return {};
    return rows_[size_t(row)][size_t(f)];
}

int TMemoryDataSource::FieldIndex(std::string_view fieldName) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (SameText(fields_[i], fieldName)) return int(i);
    return -1;
}

Variant TMemoryDataSource::Value(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= int(fields_.size())) return {};
    return rows_[size_t(row)][size_t(field)];
}

void TMemoryDataSource::SetCurrentRow(int row) {
    if (row >= 0 && row < RecordCount()) current_ = row;
}

// A typed text replaces the value; a number stays a number when the text is one.
void TMemoryDataSource::SetValue(int row, int field, std::string_view text) {
    if (readOnly_) throw std::runtime_error("The data cannot be changed.");
    Variant& v = rows_.at(size_t(row)).at(size_t(field));
    if (v.IsNumeric()) {
        // strtod needs a terminated string, which a view does not promise. Blank text is refused
        // below, as strtod would stop at the terminator at once and it would pass for 0.
        std::string t = TrimCopy(text);
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        if (!t.empty() && end && *end == '\0') {
            // An Int stays Int for whole numbers within int's range: "12" keeps the kind, "12.5"
            // makes the value a double.
            if (v.kind() == Variant::Kind::Int && d == std::floor(d) && std::fabs(d) < 2e9)
                v = Variant(int(d));
            else if (v.kind() == Variant::Kind::Money)
                v = Variant(Currency::FromDouble(d));
            else
                v = Variant(d);
            ++stamp_;
            return;
        }
    }
    v = Variant(std::string(text));
    ++stamp_;
}

// ---- display formats ---------------------------------------------------------------------

std::string FormatFloat(std::string_view format, double value) {
    size_t point = format.find('.');
    std::string_view intPart = format.substr(0, point);
    std::string_view decPart = point == std::string_view::npos ? std::string_view() : format.substr(point + 1);
    int minDec = 0, maxDec = 0;
    // A "0" demands a decimal and a "#" allows one: "0.0##" gives minDec 1 and maxDec 3, so 2.5 is
    // printed as "2.500" and trimmed to "2.5".
    for (char c : decPart) {
        if (c == '0') ++minDec, ++maxDec;
        else if (c == '#') ++maxDec;
    }
    bool thousands = intPart.find(',') != std::string_view::npos;
    int minInt = 0;
    for (char c : intPart)
        if (c == '0') ++minInt;

    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", maxDec, std::fabs(value));
    std::string digits = buf, decimals;
    if (size_t p = digits.find('.'); p != std::string::npos) {
        decimals = digits.substr(p + 1);
        digits.resize(p);
    }
    while (int(decimals.size()) > minDec && !decimals.empty() && decimals.back() == '0') decimals.pop_back();
    // Under "#.##" the value 0.5 becomes ".5".
    if (digits == "0" && minInt == 0) digits.clear();
    while (int(digits.size()) < minInt) digits.insert(digits.begin(), '0');
    // The sign is judged on the rounded digits, so -0.001 under "0.00" shows "0.00" without a
    // minus.
    bool negative = value < 0 && (digits.find_first_not_of('0') != std::string::npos ||
                                  decimals.find_first_not_of('0') != std::string::npos);

    // Literal characters of the integer part ("####-##-##") are placed between digits from
    // the right; a thousands separator goes in every three digits instead.
    std::string out;
    bool hasLiterals = false;
    for (char c : intPart)
        if (c != '#' && c != '0' && c != ',') hasLiterals = true;
    if (hasLiterals && !thousands) {
        // 20240131 under "####-##-##" gives "2024-01-31". Literals stop when the digits run out,
        // so 131 gives "1-31"; digits beyond the placeholders are put in front after the loop.
        int d = int(digits.size()) - 1;
        for (int i = int(intPart.size()) - 1; i >= 0; --i) {
            char c = intPart[size_t(i)];
            if (c == '#' || c == '0') {
                if (d >= 0) out.insert(out.begin(), digits[size_t(d--)]);
            } else if (d >= 0) {
                out.insert(out.begin(), c);
            }
        }
        while (d >= 0) out.insert(out.begin(), digits[size_t(d--)]);
    } else {
        for (size_t i = 0; i < digits.size(); ++i) {
            // For 1234567 the commas fall at i = 1 and i = 4, where six and three digits remain:
            // "1,234,567".
            if (thousands && i > 0 && (digits.size() - i) % 3 == 0) out += ',';
            out += digits[i];
        }
    }
    if (!decimals.empty()) out += "." + decimals;
    // As the classic formatter: a zero under a format without "0" placeholders is empty.
    return negative ? "-" + out : out;
}

std::string DisplayText(const Variant& value, std::string_view displayFormat) {
    if (!displayFormat.empty() && value.IsNumeric()) return FormatFloat(displayFormat, value.AsFloat());
    return value.AsString();
}

}  // namespace tallyra::ui
