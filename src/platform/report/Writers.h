#pragma once
// The prepared report as a file: PDF (cairo and pango: shaped Arabic, right-to-left text,
// numbers kept left to right, text that can be searched and copied) or a spreadsheet
// (libxlsxwriter: the boxes on a grid of rows and columns, numbers as numbers, PNG and
// JPEG pictures at their cells, a right-to-left sheet for Arabic, one block of rows per
// page with a page break after it).
// Both throw std::runtime_error when the file cannot be written.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/report/PageModel.h"

namespace tallyra::report {

void WritePdf(const PreparedReport& report, const std::filesystem::path& file);
void WriteXlsx(const PreparedReport& report, const std::filesystem::path& file);

// A PDF written a page at a time, as the band engine lays the pages out (Report::
// PrepareReport with a sink): each page is drawn and let go, so the file grows while the
// memory stays that of one page. Finish completes the file; a writer destroyed without it
// leaves a file that is no PDF, for the caller to delete.
class PdfPages {
public:
    PdfPages(const std::filesystem::path& file, const std::string& title);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;
    void Add(const PageOut& page);
    void Finish();
    int Count() const { return count_; }

private:
    std::filesystem::path file_;
    struct Cairo;
    std::unique_ptr<Cairo> cairo_;
    int count_ = 0;
};

}  // namespace tallyra::report
