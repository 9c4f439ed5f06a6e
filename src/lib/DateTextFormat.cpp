/*
 * Turns whole-number dates into text and typed text back into such numbers, following a pattern
 * and separator that the session can supply. Formatting and parsing both take the order of day,
 * month and year from the same pattern reader, so a date is read in the order it is shown. Typed
 * text is split into three numbers, put in order and then range-checked. Text that cannot be a
 * date is refused by throwing a bilingual error. The session's format source has to be installed
 * before it is asked for, or the default format applies.
 */
#include "lib/DateTextFormat.h"

#include <mutex>
#include <optional>
#include <vector>

#include "lib/IntDates.h"
#include "lib/IntegerText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

// Installed once at start-up, read by every session's thread afterwards.
std::function<TDateTextFormat()>& Source() {
    static std::function<TDateTextFormat()> source;
    return source;
}
std::once_flag installed;

// Any of these parts a typed date, whatever separator the format shows. The space is one of them,
// so the parser trims the ends first: an outer space would otherwise add an empty piece.
constexpr std::string_view kSeparators = "-./:\\ ";

enum class Part { Day, Month, Year };

// The parts in the pattern's order, and whether the year is written with two digits.
std::vector<Part> OrderOf(const std::string& pattern, bool& shortYear) {
    std::vector<Part> order;
    shortYear = false;
    for (size_t i = 0; i < pattern.size();) {
        const char c = char(std::tolower(static_cast<unsigned char>(pattern[i])));
        // A run is one letter repeated in either case: "dd/mm/yy" gives a day, a month and a year
        // of two letters, hence a short year.
        size_t run = 1;
        while (i + run < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + run])) == c) ++run;
        if (c == 'd') order.push_back(Part::Day);
        if (c == 'm') order.push_back(Part::Month);
        if (c == 'y') {
            order.push_back(Part::Year);
            shortYear = run <= 2;
        }
        i += run;
    }
    // A pattern without exactly three parts falls back to day, month and a full year, so callers
    // can index three entries.
    if (order.size() != 3) {
        shortYear = false;
        return {Part::Day, Part::Month, Part::Year};
    }
    return order;
}

std::string Padded(int value, int width) {
    std::string text = std::to_string(value);
    return text.size() < size_t(width) ? std::string(size_t(width) - text.size(), '0') + text : text;
}

// The year alone picks the calendar, as the two ranges do not overlap. The numbers stay 64-bit
// until the ranges are checked, so a huge one is refused before it is narrowed to int.
int32_t Checked(int64_t day, int64_t month, int64_t year, const TDateTextFormat& format) {
    const bool gregorian = year >= 1900 && year <= 2100;
    const bool hijri = year >= 1300 && year <= 1500;
    if (day < 1 || day > 31 || month < 1 || month > 12 || (!gregorian && !hijri) ||
        (gregorian && !EncodeDate(int(year), int(month), int(day))))
        throw TBiTextError(DateTextRefusal(format));
    // 31-12-1440 passes the general test above and is refused here with the Hijri message.
    if (hijri && day > 30) throw TBiTextError(IntDateFieldMessages().invalidHijriDate);
    return EncodeIntDate(int(year), int(month), int(day));
}

}  // namespace

std::string TDateTextFormat::Shown() const {
    std::string shown = pattern;
    for (char& c : shown)
        if (c == '/') c = separator;
    return shown;
}

void SetSessionDateTextFormatSource(std::function<TDateTextFormat()> source) {
    // The first source installed stays; later calls change nothing.
    std::call_once(installed, [&] { Source() = std::move(source); });
}

TDateTextFormat SessionDateTextFormat() { return Source() ? Source()() : TDateTextFormat{}; }

std::string FormatDateText(int32_t value, const TDateTextFormat& format) {
    // Zero stands for no date and shows as empty text.
    if (value == 0) return {};
    int y, m, d;
    DecodeIntDate(value, y, m, d);
    bool shortYear = false;
    std::string text;
    for (Part p : OrderOf(format.pattern, shortYear)) {
        if (!text.empty()) text += format.separator;
        // With pattern dd/mm/yy and separator '-', 20190703 becomes 03-07-19.
        text += p == Part::Day ? Padded(d, 2) : p == Part::Month ? Padded(m, 2) : Padded(shortYear ? y % 100 : y, shortYear ? 2 : 4);
    }
    return text;
}

int32_t ParseDateText(std::string_view text, const TDateTextFormat& format) {
    // A date typed on an Arabic keyboard (١٤-١٢-٢٠٢٦) is the same date.
    std::string typed = LatinDigits(text);
    while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    // yyyymmdd, as the database keeps it.
    if (typed.size() == 8 && typed.find_first_not_of("0123456789") == std::string::npos)
        return Checked(std::stoi(typed.substr(6, 2)), std::stoi(typed.substr(4, 2)), std::stoi(typed.substr(0, 4)),
                       format);
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : typed) {
        if (kSeparators.find(c) != std::string_view::npos) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
    if (pieces.size() != 3) throw TBiTextError(DateTextRefusal(format));
    int64_t numbers[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<int64_t> n = ReadInteger(pieces[size_t(i)]);
        // Digits only, so a piece with a sign or other mark is refused even if it reads as a
        // number.
        if (!n || pieces[size_t(i)].find_first_not_of("0123456789") != std::string::npos)
            throw TBiTextError(DateTextRefusal(format));
        numbers[i] = *n;
    }
    bool shortYear = false;
    std::vector<Part> order = OrderOf(format.pattern, shortYear);
    // A year of four digits typed first is read year, month, day whatever the format.
    if (pieces[0].size() == 4 && order[0] != Part::Year) order = {Part::Year, Part::Month, Part::Day};
    int64_t day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[size_t(i)] == Part::Day) day = numbers[i];
        if (order[size_t(i)] == Part::Month) month = numbers[i];
        // The typed length decides, not the pattern: 19 becomes 2019, while 140 stays 140 and
        // fails the year check.
        if (order[size_t(i)] == Part::Year) year = pieces[size_t(i)].size() <= 2 ? 2000 + numbers[i] : numbers[i];
    }
    return Checked(day, month, year, format);
}

TBiText DateTextRefusal(const TDateTextFormat& format) {
    const std::string shown = format.Shown();
    return {"قيمة التاريخ غير صحيحة. اكتبه بالشكل " + shown + ".",
            "Invalid date value. Type it as " + shown + "."};
}

std::string SessionDateText(int32_t value) { return FormatDateText(value, SessionDateTextFormat()); }

}  // namespace tallyra
