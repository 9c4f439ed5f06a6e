#pragma once
// The figures a print states, read back from its PDF as a reader sees them, for tests that
// check a print against itself: the amount beside a caption ("Net 122.31") and the amount
// that an "ONLY ..." line names in words. Both are read their own way here (the printed
// lines from pdftotext, number words counted up by this reader), never through the code
// that printed them:
//
//     const TPrintedPage page = ReadPrintedPage(pdf);
//     EXPECT_EQ(page.Figure("Items total") - page.Figure("Discounts") + ..., page.Figure("Net"));
//     EXPECT_EQ(AmountNamedInWords(PdfText(pdf)), Currency(2345) + ...);
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Currency.h"

namespace tallyra::testing {

// The lines of a PDF as pdftotext lays them out (-layout: each printed line one text line,
// its parts in their places, Arabic in its logical order), bidi marks dropped.
std::vector<std::string> PdfLayoutLines(const std::filesystem::path& pdf);

class TPrintedPage {
public:
    explicit TPrintedPage(std::vector<std::string> lines);
    // The amount printed nearest to the caption on the caption's line ("1,250.75",
    // "-20.00": two decimals, thousands separated), on the last line of the document that
    // holds the caption as whole words and an amount. nullopt when there is no such line.
    std::optional<Currency> Figure(std::string_view caption) const;
    // Whether the text is printed, as whole words, on one line.
    bool Shows(std::string_view text) const;
    // Whether one line holds every one of the texts as whole words, in any order (a list's
    // row: its number, name, date and quantities, wherever the layout sets them).
    bool ShowsTogether(const std::vector<std::string>& texts) const;
    // Whether a line states the count after its caption ("Bills: 2"); blanks and the colon
    // are left out of the comparison, as a right-to-left line comes out of the PDF with the
    // number set against the caption's other end.
    bool ShowsCount(std::string_view caption, int count) const;
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_, folded_;
};

TPrintedPage ReadPrintedPage(const std::filesystem::path& pdf);

// An amount as a print writes it: two decimals, thousands separated ("1,250.75").
std::optional<Currency> PrintedAmount(std::string_view text);
// And the other way: the text a reader expects printed for an amount, written here, not
// borrowed from the formatter the prints use.
std::string AmountAsPrinted(Currency amount);

// A day (yyyymmdd) as a print writes it: "31/12/2024", year first on a right-to-left
// page ("2024/12/31").
std::string DateAsPrinted(int32_t day, bool rightToLeft);

// The amount named in words after the first "ONLY" (Arabic "فقط") of the text, in English
// or Arabic: the whole units with or without the riyal's name and, after it, the halalas
// with theirs. nullopt when the text has no "ONLY", or the words after it name no number.
std::optional<Currency> AmountNamedInWords(std::string_view text);

}  // namespace tallyra::testing
