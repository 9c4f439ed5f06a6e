#pragma once
// The text of a PDF as a reader copies it (pdftotext, from poppler-utils), for tests that
// check what a report printed:
//
//     EXPECT_NE(PdfText(DataFrTools().LastFile()).find("Bank details"), std::string::npos);
//
// pdftotext marks embedded runs of the other direction with bidi controls (U+202A to
// U+202E); they are dropped, so words compare as typed. Empty when the file cannot be read.
#include <filesystem>
#include <string>

namespace tallyra::testing {

std::string PdfText(const std::filesystem::path& pdf);

}  // namespace tallyra::testing
