/*
 * Reads a PDF back as text: the quoted path goes into a pdftotext command, its output is collected
 * in blocks, the direction marks are filtered out byte by byte, and form feeds part the pages.
 */
#include "testing/ReadBack.h"

#include <cstdio>

namespace tallyra::testing {

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        // append takes the count fread gives, so zero bytes in binary output are kept; a read of
        // 0, at the end or on an error, stops the loop.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string ShellQuoted(const std::filesystem::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string PdfText(const std::filesystem::path& pdf) {
    std::string text = CommandOutput("pdftotext -enc UTF-8 " + ShellQuoted(pdf) + " -");
    // U+202A to U+202E: three bytes each in UTF-8, E2 80 AA to E2 80 AE.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound keeps the look-ahead inside the text, so a cut-off sequence at the end is
        // copied as it is.
        if (i + 2 < text.size() && (unsigned char)text[i] == 0xE2 && (unsigned char)text[i + 1] == 0x80 &&
            (unsigned char)text[i + 2] >= 0xAA && (unsigned char)text[i + 2] <= 0xAE) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> PdfPages(const std::filesystem::path& pdf) {
    const std::string text = PdfText(pdf);
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1)
        pages.push_back(text.substr(from, ff - from));
    // pdftotext ends every page, the last one too, with a form feed.
    if (from < text.size() && text.find_first_not_of("\n", from) != std::string::npos)
        pages.push_back(text.substr(from));
    return pages;
}

}  // namespace tallyra::testing
