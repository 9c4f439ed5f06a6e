/*
 * Runs pdftotext through the shell, takes its standard output, drops the bidi controls and cuts
 * the text at form feeds into pages.
 */
#include "testing/PdfText.h"

#include <cstdio>

namespace tallyra::testing {

std::string CommandOutput(const std::string& command) {
    std::string out;
    // A null pipe leaves the text empty; the command's exit status is not looked at.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string ShellQuoted(const std::filesystem::path& path) {
    std::string out = "'";
    // A quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string PdfText(const std::filesystem::path& pdf) {
    std::string text = CommandOutput("pdftotext -enc UTF-8 " + ShellQuoted(pdf) + " - 2>/dev/null");
    // Each mark is three bytes in UTF-8, hence the erase of 3.
    for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
    return text;
}

std::vector<std::string> PdfPages(const std::filesystem::path& pdf) {
    const std::string text = PdfText(pdf);
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1)
        pages.push_back(text.substr(from, ff - from));
    // pdftotext ends every page, the last one too, with a form feed.
    if (text.find_first_not_of("\n", from) != std::string::npos) pages.push_back(text.substr(from));
    return pages;
}

}  // namespace tallyra::testing
