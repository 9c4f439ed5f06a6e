/*
 * Turns a printed PDF back into figures that tests can compare. pdftotext's layout lines go into a
 * TPrintedPage, which keeps each line as read and folded; its searches fold the wanted text the
 * same way and match it against the folded lines. Figure picks an amount by its distance from the
 * caption, and PrintedAmount decides what counts as one. AmountNamedInWords works on plain text
 * instead: it folds and splits it, looks each word up in the English or Arabic table and adds up
 * riyals and halalas. AmountAsPrinted and DateAsPrinted go the other way, from value to expected
 * text.
 */
#include "testing/PrintedFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "testing/PdfText.h"

namespace tallyra::testing {

namespace {

// The text without the alefs, the lam and the short vowels: pdftotext gives the lam-alef
// ligature's two letters in either order ("الأصناف" may read back as "األصناف"), so the
// captions and number words are compared without them.
std::string Folded(std::string_view text) {
    std::string out;
    // The scan goes byte by byte, yet cannot take the middle of a character for its start: D8 and
    // D9 are never continuation bytes in UTF-8.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size() && (lead == 0xD8 || lead == 0xD9)) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            const bool alef = lead == 0xD8 && (next == 0xA2 || next == 0xA3 || next == 0xA5 || next == 0xA7);
            const bool lamOrVowel = lead == 0xD9 && (next == 0x84 || (next >= 0x8B && next <= 0x92));
            if (alef || lamOrVowel) {
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> Split(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Where the text stands in the line as whole words (npos when it does not).
size_t FindWords(const std::string& line, std::string_view text) {
    // A hit inside a longer word is passed over and the search goes on one byte later: "Net" is
    // found in "Network Net" at 8, not at 0. Only a blank or the line's edge bounds a word.
    for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
        const size_t end = at + text.size();
        if ((at == 0 || line[at - 1] == ' ') && (end == line.size() || line[end] == ' ')) return at;
    }
    return std::string::npos;
}

// Characters (not bytes) before a place in a UTF-8 text.
size_t Column(const std::string& line, size_t at) {
    size_t column = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte Arabic
    // letter is one column.
    for (size_t i = 0; i < at && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

}  // namespace

std::vector<std::string> PdfLayoutLines(const std::filesystem::path& pdf) {
    std::string text = CommandOutput("pdftotext -layout -enc UTF-8 " + ShellQuoted(pdf) + " - 2>/dev/null");
    for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u200E", "\u200F"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, std::string(mark).size());
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A page's first line starts with the form feed that ended the page before; as a blank it
        // no longer hides the first word from FindWords.
        for (char& c : line)
            if (c == '\f' || c == '\t') c = ' ';
        lines.push_back(line);
    }
    return lines;
}

std::optional<Currency> PrintedAmount(std::string_view text) {
    // "1,250.75" and "-20.00" pass, "1250.75" and "5.5" do not. The whole word must match, so
    // dates and plain counts are not taken for amounts.
    static const std::regex amount(R"(^-?[0-9]{1,3}(,[0-9]{3})*\.[0-9]{2}$)");
    const std::string t(text);
    if (!std::regex_match(t, amount)) return std::nullopt;
    std::string plain;
    for (char c : t)
        if (c != ',') plain += c;
    return Currency::Parse(plain);
}

std::string AmountAsPrinted(Currency amount) {
    const bool negative = amount < Currency();
    const std::string digits = (negative ? -amount : amount).ToFixed(2);  // "1234567.80"
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point), grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where a multiple of three digits is still to come: in 1234567 before the
        // 2 and the 5, giving 1,234,567. The test on i keeps 123 from starting with a comma.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + digits.substr(point);
}

TPrintedPage::TPrintedPage(std::vector<std::string> lines) : lines_(std::move(lines)) {
    for (const std::string& line : lines_) folded_.push_back(Folded(line));
}

std::optional<Currency> TPrintedPage::Figure(std::string_view wanted) const {
    const std::string caption = Folded(wanted);
    std::optional<Currency> found;
    for (const std::string& line : folded_) {
        const size_t at = FindWords(line, caption);
        if (at == std::string::npos) continue;
        // Caption and amounts are measured in the same folded line, in characters, as bytes would
        // count an Arabic letter twice.
        const double middle = double(Column(line, at) + Column(line, at + caption.size())) / 2;
        std::optional<Currency> nearest;
        double distance = 0;
        for (size_t start = line.find_first_not_of(' '); start != std::string::npos;
             start = line.find_first_not_of(' ', start)) {
            const size_t end = std::min(line.find(' ', start), line.size());
            if (const auto amount = PrintedAmount(std::string_view(line).substr(start, end - start))) {
                const double d = std::abs(double(Column(line, start) + Column(line, end)) / 2 - middle);
                // Centres are compared: in "Total 10.00 Net 5.00" the middle of Net is 13.5 and
                // those of the amounts 8.5 and 18, so 5.00 wins with 4.5 against 5. At equal
                // distance the first on the line stays.
                if (!nearest || d < distance) nearest = amount, distance = d;
            }
            start = end;
        }
        // A later line replaces an earlier one, but a caption line without an amount leaves the
        // earlier find.
        if (nearest) found = nearest;
    }
    return found;
}

bool TPrintedPage::Shows(std::string_view text) const {
    return std::any_of(folded_.begin(), folded_.end(),
                       [&](const std::string& line) { return FindWords(line, Folded(text)) != std::string::npos; });
}

// Each text is looked for by itself, so two texts may be met by the same words, and an empty list
// holds on any page that has a line.
bool TPrintedPage::ShowsTogether(const std::vector<std::string>& texts) const {
    return std::any_of(folded_.begin(), folded_.end(), [&](const std::string& line) {
        return std::all_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return FindWords(line, Folded(t)) != std::string::npos; });
    });
}

bool TPrintedPage::ShowsCount(std::string_view caption, int count) const {
    // Applied to both sides: "Bills: 2" and "2 :Bills" become "Bills2" and "2Bills", the two forms
    // searched for below.
    const auto bare = [](std::string_view text) {
        std::string out;
        for (char c : text)
            if (c != ' ' && c != ':') out += c;
        return out;
    };
    const std::string name = bare(Folded(caption)), number = std::to_string(count);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (const std::string& line : folded_) {
        const std::string text = bare(line);
        // The number is whole where it meets no other digit: after the caption, or before it.
        for (size_t at = text.find(name + number); at != std::string::npos; at = text.find(name + number, at + 1)) {
            const size_t end = at + name.size() + number.size();
            // With count 2, "Bills21" is refused here and the search goes on, as "12Bills" is in
            // the loop below.
            if (end == text.size() || !isDigit(text[end])) return true;
        }
        for (size_t at = text.find(number + name); at != std::string::npos; at = text.find(number + name, at + 1))
            if (at == 0 || !isDigit(text[at - 1])) return true;
    }
    return false;
}

std::string DateAsPrinted(int32_t day, bool rightToLeft) {
    char text[16];
    // 20241231 gives 2024, then 202412 % 100 = 12, then 31.
    const int year = day / 10000, month = day / 100 % 100, dayOfMonth = day % 100;
    if (rightToLeft)
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, dayOfMonth);
    else
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", dayOfMonth, month, year);
    return text;
}

TPrintedPage ReadPrintedPage(const std::filesystem::path& pdf) { return TPrintedPage(PdfLayoutLines(pdf)); }

namespace {

// What a number word does to the count: add to the group being read, multiply the
// group (hundreds), close the group at a scale, or end the riyals or the halalas.
enum class TWordRole { Add, Hundreds, Scale, Riyals, Halalas, Skip, Minus, Split };
// A table entry. Riyals and Halalas carry 0 for the plain name and 2 for the Arabic dual, which
// has its count in the word; for Skip, Minus and Split the value has no effect.
struct TNumberWord {
    TWordRole role;
    int64_t value = 0;  // what it adds, or the scale, or the units it names of its own
};

// Built once, on the first call, and kept for the rest of the run, so Lookup can hand out pointers
// into it. The keys are matched with their case: "one" is not a number word here.
const std::map<std::string, TNumberWord>& EnglishWords() {
    static const std::map<std::string, TNumberWord> words = [] {
        std::map<std::string, TNumberWord> m;
        const char* units[] = {"One",     "Two",     "Three",     "Four",     "Five",    "Six",      "Seven",
                               "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen", "Fourteen",
                               "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
        for (int i = 0; i < 19; ++i) m[units[i]] = {TWordRole::Add, i + 1};
        const char* tens[] = {"Twenty", "Thirty", "Fourty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
        for (int i = 0; i < 8; ++i) m[tens[i]] = {TWordRole::Add, 20 + 10 * i};
        m["Forty"] = {TWordRole::Add, 40};
        m["Hundred"] = m["Hundreds"] = {TWordRole::Hundreds, 100};
        m["Thousand"] = m["Thousands"] = {TWordRole::Scale, 1000};
        m["Million"] = m["Millions"] = {TWordRole::Scale, 1000000};
        m["Billion"] = m["Billions"] = {TWordRole::Scale, 1000000000};
        m["Trillion"] = m["Trillions"] = {TWordRole::Scale, 1000000000000};
        m["Reyal"] = m["Reyals"] = {TWordRole::Riyals, 0};
        m["Halala"] = m["Halalas"] = {TWordRole::Halalas, 0};
        m["And"] = m["and"] = m["ONLY"] = {TWordRole::Skip};
        m["Minus"] = {TWordRole::Minus};
        return m;
    }();
    return words;
}

const std::map<std::string, TNumberWord>& ArabicWords() {
    static const std::map<std::string, TNumberWord> words = [] {
        std::map<std::string, TNumberWord> m;
        const char* units[] = {"واحد", "إثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"};
        for (int i = 0; i < 9; ++i) m[units[i]] = {TWordRole::Add, i + 1};
        // Eleven and twelve come as two words that add up: "أحد عشر" is 1 + 10, "إثنا عشر" is 2 +
        // 10.
        m["أحد"] = {TWordRole::Add, 1};
        m["إثنا"] = {TWordRole::Add, 2};
        m["عشر"] = {TWordRole::Add, 10};
        const char* tens[] = {"عشرة", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
        for (int i = 0; i < 9; ++i) m[tens[i]] = {TWordRole::Add, 10 * (i + 1)};
        // The Arabic hundreds are single words with their count inside, so they add 100 to 900 and
        // the Hundreds role is not used in this table.
        const char* hundreds[] = {"مائة",   "مائتان",  "ثلاثمائة", "أربعمائة", "خمسمائة",
                                  "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};
        for (int i = 0; i < 9; ++i) m[hundreds[i]] = {TWordRole::Add, 100 * (i + 1)};
        // A scale after a count multiplies it; alone it is one (or two) of its kind.
        for (const auto& [name, scale] :
             std::initializer_list<std::pair<const char*, int64_t>>{{"ألف", 1000},
                                                                    {"ألفاً", 1000},
                                                                    {"آلاف", 1000},
                                                                    {"مليون", 1000000},
                                                                    {"مليوناً", 1000000},
                                                                    {"ملايين", 1000000},
                                                                    {"مليار", 1000000000},
                                                                    {"ملياراً", 1000000000},
                                                                    {"مليارات", 1000000000},
                                                                    {"تريليون", 1000000000000},
                                                                    {"تريليوناً", 1000000000000},
                                                                    {"تريليونات", 1000000000000}})
            m[name] = {TWordRole::Scale, scale};
        m["ألفان"] = {TWordRole::Add, 2000};
        m["مليونان"] = {TWordRole::Add, 2000000};
        m["ملياران"] = {TWordRole::Add, 2000000000};
        m["تريليونان"] = {TWordRole::Add, 2000000000000};
        for (const char* riyal : {"ريال", "ريالات", "ريالاً"}) m[riyal] = {TWordRole::Riyals, 0};
        m["ريالان"] = {TWordRole::Riyals, 2};
        for (const char* halala : {"هلله", "هللات"}) m[halala] = {TWordRole::Halalas, 0};
        m["هللتان"] = {TWordRole::Halalas, 2};
        m["فقط"] = {TWordRole::Skip};
        m["سالب"] = {TWordRole::Minus};
        m["و"] = {TWordRole::Split};
        std::map<std::string, TNumberWord> folded;
        // The tokens come folded, so the keys must be too. Spellings may fall together, as "ألف",
        // "ألفاً" and "آلاف" do, each with the scale 1000.
        for (const auto& [word, meaning] : m) folded[Folded(word)] = meaning;
        return folded;
    }();
    return words;
}

// The word as a number word: as it is, or after the "و" that joins it to the one before.
const TNumberWord* Lookup(const std::map<std::string, TNumberWord>& words, const std::string& token) {
    // The whole word goes first, since some, like "واحد", begin with that letter themselves.
    if (auto it = words.find(token); it != words.end()) return &it->second;
    const std::string waw = "و";
    if (token.size() > waw.size() && token.compare(0, waw.size(), waw) == 0)
        if (auto it = words.find(token.substr(waw.size())); it != words.end()) return &it->second;
    return nullptr;
}

}  // namespace

std::optional<Currency> AmountNamedInWords(std::string_view text) {
    std::vector<std::string> tokens = Split(Folded(text));
    auto only =
        std::find_if(tokens.begin(), tokens.end(), [](const std::string& t) { return t == "ONLY" || t == "فقط"; });
    if (only == tokens.end()) return std::nullopt;
    const bool arabic = *only == "فقط";
    const auto& words = arabic ? ArabicWords() : EnglishWords();
    // total holds the closed scales and group the part still being read: in "Two Thousand Three
    // Hundred Forty Five Reyals" the 2 closes to total 2000, group goes 3, 300, 340, 345, and
    // riyals becomes 2345.
    int64_t total = 0, group = 0, riyals = 0, halalas = 0;
    bool minus = false, named = false, inHalalas = false, afterName = false;
    for (auto it = only + 1; it != tokens.end(); ++it) {
        const TNumberWord* w = Lookup(words, *it);
        // The first word that is no number word ends the amount, so text printed after it is not
        // read.
        if (!w) break;
        // "ريال واحد": the one named after the riyal's name.
        if (afterName && w->role == TWordRole::Add && w->value == 1) {
            (inHalalas ? halalas : riyals) += 1;
            // The bare name stored 0, so the one makes it 1; clearing the flag keeps this to the
            // word straight after the name.
            afterName = false;
            continue;
        }
        afterName = false;
        switch (w->role) {
            case TWordRole::Add:
                group += w->value;
                break;
            case TWordRole::Hundreds:
                group = (group == 0 ? 1 : group) * 100;
                break;
            case TWordRole::Scale:
                total += (group == 0 ? 1 : group) * w->value;
                group = 0;
                break;
            case TWordRole::Riyals:
            case TWordRole::Halalas:
                (w->role == TWordRole::Riyals ? riyals : halalas) = total + group + w->value;
                inHalalas = w->role == TWordRole::Halalas;
                // The next currency starts from zero; what stands here after the loop is a number
                // with no name after it.
                total = group = 0;
                named = afterName = true;
                break;
            case TWordRole::Split:
                inHalalas = true;
                break;
            case TWordRole::Minus:
                minus = true;
                break;
            case TWordRole::Skip:
                break;
        }
    }
    // Words that end without the currency's name count whole units.
    if (total + group != 0) {
        // "Five Reyals And Fifty" leaves 50 with no name, so the whole text is refused rather than
        // guessed at.
        if (named) return std::nullopt;
        riyals = total + group;
    } else if (!named && riyals == 0 && tokens.end() - only == 1) {
        return std::nullopt;
    }
    // A halala is a hundredth of a riyal and goes in as 100 raw units: 50 halalas are 5000 raw.
    const Currency amount = Currency::FromInt64(riyals) + Currency::FromRaw(halalas * 100);
    // The sign covers riyals and halalas together, wherever the minus word stood among those read.
    return minus ? -amount : amount;
}

}  // namespace tallyra::testing
