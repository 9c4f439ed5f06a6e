#pragma once
// The prepared report as a file: PDF (cairo and pango: shaped Arabic, right-to-left text,
// numbers kept left to right, text that can be searched and copied) or a spreadsheet
// (libxlsxwriter: the boxes on a grid of rows and columns, numbers as numbers, PNG and
// JPEG pictures at their cells, a right-to-left sheet for Arabic, one block of rows per
// page with a page break after it).
// Both throw std::runtime_error when the file cannot be written.
#include <filesystem>

#include "platform/report/PageModel.h"

namespace tallyra::report {

void WritePdf(const PreparedReport& report, const std::filesystem::path& file);
void WriteXlsx(const PreparedReport& report, const std::filesystem::path& file);

}  // namespace tallyra::report
