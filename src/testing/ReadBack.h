#pragma once
// Reading back what a print or an export wrote, as a user's viewer would see it:
//
//     const std::string text = tallyra::testing::PdfText(pdf);
//     EXPECT_NE(text.find("1,250.75"), std::string::npos) << text;
//
// pdftotext (poppler-utils) gives the text in reading order, Arabic in its logical order,
// and wraps the left-to-right runs inside right-to-left lines in bidi controls; PdfText
// drops them, so words and numbers compare as written.
#include <filesystem>
#include <string>
#include <vector>

namespace tallyra::testing {

// The standard output of a shell command; empty when it cannot run.
std::string CommandOutput(const std::string& command);
// A path quoted for the shell.
std::string ShellQuoted(const std::filesystem::path& path);

// The PDF's text, pages separated by form feeds, without bidi controls.
std::string PdfText(const std::filesystem::path& pdf);
// The same, one text per page.
std::vector<std::string> PdfPages(const std::filesystem::path& pdf);

}  // namespace tallyra::testing
