/*
 * Turns a prepared report into a workbook of one sheet by laying its positioned boxes onto a grid.
 * WriteXlsx builds a SheetWriter and calls Write once: Columns first goes through the whole report
 * to fix column edges shared by the sheet, then each page gets rows of its own from the tops of
 * its boxes, below those of the page before. Cell and Picture fill the grid position found that
 * way. The file itself is written when the book is closed, so a failure to write it shows up at
 * the end of Write.
 */
#include <xlsxwriter.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/image/Image.h"
#include "platform/report/Format.h"
#include "platform/report/Writers.h"

namespace tallyra::report {
namespace {

// Excel's number format for one of ours.
std::string ExcelNumberFormat(const std::string& format, const Value& v) {
    if (IsNumberFormat(format)) return format;
    return v.kind() == Value::Kind::Integer ? "0" : "General";
}

// A date the sheet can hold as a date (yyyymmdd from 1900 on; Hijri years stay below).
std::optional<lxw_datetime> SheetDate(const Value& v) {
    if (!v.IsNumber() && v.kind() != Value::Kind::Date) return std::nullopt;
    const int64_t d = v.AsInteger();
    // 20251231 splits into 2025, 12 and 31; a Hijri 14470615 gives the year 1447 and is refused by
    // the next check.
    const int y = int(d / 10000), m = int(d / 100 % 100), day = int(d % 100);
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || day < 1) return std::nullopt;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table gives February 29 days, so other years need the leap test: 20240229 passes,
    // 20230229 does not. The month must be checked before it indexes the table.
    if (day > kDays[m - 1] || (m == 2 && day == 29 && !leap)) return std::nullopt;
    return lxw_datetime{y, m, day, 0, 0, 0};
}

// Owns the open workbook until workbook_close, which writes the file and frees the book with its
// sheet and formats, so one object serves one Write. The destructor closes the book when Write
// throws midway.
class SheetWriter {
public:
    SheetWriter(const PreparedReport& report, const std::filesystem::path& file) : report_(report) {
        book_ = workbook_new(file.c_str());
        if (!book_) throw std::runtime_error("Can't write " + file.string());
        sheet_ = workbook_add_worksheet(book_, nullptr);
        if (report.rtl) worksheet_right_to_left(sheet_);
    }
    ~SheetWriter() {
        if (book_) workbook_close(book_);
    }

    void Write(const std::filesystem::path& file) {
        Columns();
        uint32_t row = 0;
        std::vector<lxw_row_t> breaks;
        for (const PageOut& page : report_.pages) {
            std::map<long, uint32_t> rows;  // a row for every distinct top of a text
            for (const Box& b : page.boxes)
                if (OnGrid(b)) rows.emplace(std::lround(b.bounds.top), 0);
            uint32_t r = row;
            // The map is sorted by top, so rows run down the page: tops 12 and 40 on a page
            // starting at row 10 become rows 10 and 11.
            for (auto& [top, index] : rows) index = r++;
            std::map<uint32_t, double> heights;
            for (const Box& b : page.boxes) {
                if (!OnGrid(b) || b.text.empty()) continue;
                const uint32_t at = rows[std::lround(b.bounds.top)];
                if (b.kind == BoxKind::Picture) {
                    Picture(at, ColumnOf(b, page), b);
                    continue;
                }
                // Pixels to points at 96 to the inch: a box 20 high asks for 15 points, and the
                // tallest in the row decides. Pictures do not stretch their row.
                heights[at] = std::max(heights[at], b.bounds.height * 0.75);
                Cell(at, ColumnOf(b, page), b);
            }
            for (auto& [at, h] : heights) worksheet_set_row(sheet_, at, h, nullptr);
            row = r;
            if (row > 0) breaks.push_back(lxw_row_t(row));
        }
        // Pages ending before rows 12, 25 and 40 leave 12, 25, 0: no page follows the last one,
        // and libxlsxwriter reads the list up to a zero.
        if (breaks.size() > 1) {
            breaks.pop_back();
            breaks.push_back(0);
            worksheet_set_h_pagebreaks(sheet_, breaks.data());
        }
        lxw_error rc = workbook_close(book_);
        // The close frees the book even when it fails, so the pointer is cleared before the throw
        // to keep the destructor from closing it again.
        book_ = nullptr;
        if (rc != LXW_NO_ERROR) throw std::runtime_error("Can't write " + file.string() + ": " + lxw_strerror(rc));
    }

private:
    static bool OnGrid(const Box& b) {
        return b.kind == BoxKind::Text || b.kind == BoxKind::Barcode || b.kind == BoxKind::Picture;
    }
    // A picture at its cell, scaled to its box as the PDF shows it.
    void Picture(uint32_t row, lxw_col_t col, const Box& b) {
        image::Bitmap bitmap;
        try {
            bitmap = image::LoadFile(b.text);
        } catch (const image::ImageError&) {
            return;
        }
        const image::Format format = image::DetectFormat(image::ReadFileBytes(b.text));
        if (format != image::Format::Png && format != image::Format::Jpeg) return;  // what the sheet format takes
        lxw_image_options options{};
        // The smaller ratio keeps the proportions inside the box: a 200 by 100 bitmap in a box of
        // 100 by 100 is scaled by 0.5.
        options.x_scale = options.y_scale = std::min(b.bounds.width / bitmap.width, b.bounds.height / bitmap.height);
        worksheet_insert_image_opt(sheet_, row, col, b.text.c_str(), &options);
    }
    // Column edges: the left edge of a left-to-right text, the right edge (counted from
    // the page's right side) of a right-to-left one, since a right-to-left sheet starts
    // at the right.
    long EdgeOf(const Box& b, const PageOut& page) const {
        return report_.rtl ? std::lround(page.width - b.bounds.Right()) : std::lround(b.bounds.left);
    }
    void Columns() {
        std::set<long> edges;
        for (const PageOut& page : report_.pages)
            for (const Box& b : page.boxes)
                if (OnGrid(b)) edges.insert(EdgeOf(b, page));
        long previous = -1000;
        for (long e : edges) {
            // The distance is taken from the edge before, not from the column's start, so near
            // edges chain: 10, 13 and 16 share column 10, and 20 opens the next.
            if (e - previous > 3) columns_.push_back(e);  // edges a few pixels apart share a column
            previous = e;
        }
        for (size_t i = 0; i < columns_.size(); ++i) {
            // Widths are in characters, taken as 7 pixels each: 140 pixels to the next edge give
            // 20. The last column has no next edge and counts as 100 pixels.
            const double px = i + 1 < columns_.size() ? double(columns_[i + 1] - columns_[i]) : 100.0;
            worksheet_set_column(sheet_, lxw_col_t(i), lxw_col_t(i), std::max(2.0, px / 7.0), nullptr);
        }
    }
    lxw_col_t ColumnOf(const Box& b, const PageOut& page) const {
        const long e = EdgeOf(b, page);
        size_t best = 0;
        // The tolerance must equal the one in Columns: a later column starts more than 3 beyond
        // this box's edge, so the last match is the box's own column.
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i] <= e + 3) best = i;
        return lxw_col_t(best);
    }
    lxw_format* FormatFor(const Box& b, const std::string& numberFormat) {
        const std::string key = numberFormat + (b.font.bold ? "|b" : "|") + std::to_string(int(b.align));
        auto it = formats_.find(key);
        if (it != formats_.end()) return it->second;
        lxw_format* f = workbook_add_format(book_);
        if (!numberFormat.empty()) format_set_num_format(f, numberFormat.c_str());
        if (b.font.bold) format_set_bold(f);
        format_set_align(f, b.align == HAlign::Right    ? LXW_ALIGN_RIGHT
                            : b.align == HAlign::Center ? LXW_ALIGN_CENTER
                                                        : LXW_ALIGN_LEFT);
        if (b.rtl) format_set_reading_order(f, 2);
        formats_[key] = f;
        return f;
    }
    void Cell(uint32_t row, lxw_col_t col, const Box& b) {
        // Dates are dates in the sheet, shown as the print shows them; times, and dates the
        // sheet cannot hold, are the print's text.
        const bool date = b.format == "date" || (b.format.empty() && b.value.kind() == Value::Kind::Date);
        if (date || b.format == "time") {
            const std::optional<lxw_datetime> when = date ? SheetDate(b.value) : std::nullopt;
            if (when) {
                lxw_datetime d = *when;
                worksheet_write_datetime(sheet_, row, col, &d,
                                         FormatFor(b, report_.language == "ar" ? "yyyy/mm/dd" : "dd/mm/yyyy"));
            } else {
                worksheet_write_string(sheet_, row, col, b.text.c_str(), FormatFor(b, ""));
            }
        } else if (b.value.IsNumber() && b.format != "text") {
            // The cell gets the value and not the printed text, so sums in the sheet use digits
            // the format may hide.
            worksheet_write_number(sheet_, row, col, b.value.AsFloat(),
                                   FormatFor(b, ExcelNumberFormat(b.format, b.value)));
        } else {
            worksheet_write_string(sheet_, row, col, b.text.c_str(), FormatFor(b, ""));
        }
    }

    const PreparedReport& report_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::vector<long> columns_;
    std::map<std::string, lxw_format*> formats_;
};

}  // namespace

void WriteXlsx(const PreparedReport& report, const std::filesystem::path& file) {
    SheetWriter(report, file).Write(file);
}

}  // namespace tallyra::report
