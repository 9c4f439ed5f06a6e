#include "testing/PdfText.h"

#include <cstdio>

namespace tallyra::testing {

std::string PdfText(const std::filesystem::path& pdf) {
    std::string text;
    const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
        pclose(p);
    }
    for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
    return text;
}

}  // namespace tallyra::testing
