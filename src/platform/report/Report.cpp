/*
 * Holds what one print needs (layout, variables, data sources, copies) and writes prepared pages
 * out as plain text for comparison. A layout is shared until EditLayout copies it; from then on
 * GetLayout answers with the copy, until another layout is set. Variable and source names are
 * lower-cased both when stored and when looked up.
 */
#include "platform/report/Report.h"

#include <cstdio>
#include <stdexcept>

#include "platform/report/LayoutFile.h"
#include "platform/rtl/Text.h"

namespace tallyra::report {

// Assigning a fresh object also drops the prepared pages, the last error and the warnings.
void Report::Clear() { *this = Report(); }

void Report::LoadFromFile(const std::filesystem::path& file) {
    // Fetched before anything changes, so a layout that fails to load leaves the report as it was.
    LayoutPtr layout = CachedLayout(file);
    SetLayout(std::move(layout));
    // Set last, because SetLayout clears the file name.
    file_ = file;
}

void Report::SetLayout(LayoutPtr layout) {
    layout_ = std::move(layout);
    // Changes made to the previous layout do not carry over to the new one.
    ownLayout_.reset();
    file_.clear();
}

const Layout& Report::GetLayout() const {
    if (ownLayout_) return *ownLayout_;
    if (!layout_) throw std::logic_error("The report has no layout");
    return *layout_;
}

Layout& Report::EditLayout() {
    // Only the first call copies; later calls go on editing the same copy. Throws when there is no
    // layout to copy.
    if (!ownLayout_) ownLayout_ = GetLayout();
    return *ownLayout_;
}

void Report::SetVariable(std::string_view name, Value value) { variables_[LowerAscii(name)] = std::move(value); }

const Value* Report::Variable(std::string_view name) const {
    auto it = variables_.find(LowerAscii(name));
    return it == variables_.end() ? nullptr : &it->second;
}

void Report::SetDataSource(std::string_view name, DataSource* source) { sources_[LowerAscii(name)] = source; }

DataSource* Report::FindDataSource(std::string_view name) const {
    auto it = sources_.find(LowerAscii(name));
    return it == sources_.end() ? nullptr : it->second;
}

bool Report::SetCopies(int copies) {
    // A refused number leaves the earlier count in force.
    if (copies < 1 || copies > 1000) return false;
    copies_ = copies;
    return true;
}

namespace {
// One decimal place: 10.01 and 10.04 both read "10.0", so smaller shifts do not show in a page
// model.
std::string Px(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
std::string_view BoxKindName(BoxKind kind) {
    switch (kind) {
        case BoxKind::Text:
            return "text";
        case BoxKind::Line:
            return "line";
        case BoxKind::Frame:
            return "frame";
        case BoxKind::Picture:
            return "picture";
        case BoxKind::Barcode:
            return "barcode";
    }
    return "";
}
}  // namespace

// A box reads like "1 0.0 30.0 90.0 20.0 ltr text L |4|": page, left, top, width, height,
// direction, kind, name, text. Golden files and BoxLeft depend on this form.
std::string PageModelText(const PreparedReport& report) {
    std::string out;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        const PageOut& page = report.pages[p];
        out += "page " + std::to_string(p + 1) + " " + Px(page.width) + "x" + Px(page.height) + "\n";
        for (const Box& b : page.boxes) {
            out += std::to_string(p + 1) + " " + Px(b.bounds.left) + " " + Px(b.bounds.top) + " " + Px(b.bounds.width) +
                   " " + Px(b.bounds.height) + " " + (b.rtl ? "rtl" : "ltr") + " " + std::string(BoxKindName(b.kind)) +
                   " " + b.name;
            if (!b.text.empty()) out += " |" + b.text + "|";
            if (b.kind == BoxKind::Barcode) out += " bars=" + std::to_string(b.bars.size());
            out += "\n";
        }
    }
    return out;
}

}  // namespace tallyra::report
