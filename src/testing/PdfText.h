#pragma once
// The text of a PDF as a reader copies it (pdftotext, from poppler-utils), for tests that
// check what a report printed:
//
//     EXPECT_NE(PdfText(DataFrTools().LastFile()).find("Bank details"), std::string::npos);
//
// pdftotext gives Arabic in its logical order and marks embedded runs of the other
// direction with bidi controls (U+202A to U+202E); they are dropped, so words and numbers
// compare as typed. Empty when the file cannot be read.
#include <filesystem>
#include <string>
#include <vector>

namespace tallyra::testing {

std::string PdfText(const std::filesystem::path& pdf);
// The same, one text per page.
std::vector<std::string> PdfPages(const std::filesystem::path& pdf);

// The standard output of a shell command (other read-back tools: pdfimages, unzip); empty
// when it cannot run.
std::string CommandOutput(const std::string& command);
// A path quoted for the shell.
std::string ShellQuoted(const std::filesystem::path& path);

}  // namespace tallyra::testing
