/*
 * Gives the layout model its lookups by name, its page size in pixels and the words for its enums.
 * The lookups walk pages, then bands, then objects, and return a pointer into the layout itself,
 * so it holds only until those vectors change. The words returned for kinds are also what the
 * layout file is read and written with.
 */
#include "platform/report/Layout.h"

#include "platform/rtl/Text.h"

namespace tallyra::report {

// Landscape swaps the two stored sizes: 210 x 297 mm becomes 297 mm wide, about 1122.5 pixels.
// Margins are not taken off.
double PageSetup::WidthPx() const { return (landscape ? heightMm : widthMm) * kPxPerMm; }
double PageSetup::HeightPx() const { return (landscape ? widthMm : heightMm) * kPxPerMm; }

namespace {
// L is Layout or const Layout, so one body serves both overloads. The first match in page order
// wins.
template <class L, class O>
O* FindObjectIn(L& layout, std::string_view name) {
    for (auto& page : layout.pages)
        for (auto& band : page.bands)
            for (auto& object : band.objects)
                if (SameText(object.name, name)) return &object;
    return nullptr;
}
template <class L, class B>
B* FindBandIn(L& layout, std::string_view name) {
    for (auto& page : layout.pages)
        for (auto& band : page.bands)
            if (SameText(band.name, name)) return &band;
    return nullptr;
}
}  // namespace

// The template arguments are spelled out because the result type can't be deduced from the call.
ReportObject* Layout::FindObject(std::string_view name) { return FindObjectIn<Layout, ReportObject>(*this, name); }
const ReportObject* Layout::FindObject(std::string_view name) const {
    return FindObjectIn<const Layout, const ReportObject>(*this, name);
}
Band* Layout::FindBand(std::string_view name) { return FindBandIn<Layout, Band>(*this, name); }
const Band* Layout::FindBand(std::string_view name) const { return FindBandIn<const Layout, const Band>(*this, name); }

// LayoutFile compares these words with the "kind" attribute and writes them back, so changing one
// makes existing files unreadable.
std::string_view BandKindName(BandKind kind) {
    switch (kind) {
        case BandKind::ReportTitle:
            return "reportTitle";
        case BandKind::PageHeader:
            return "pageHeader";
        case BandKind::ColumnHeader:
            return "columnHeader";
        case BandKind::GroupHeader:
            return "groupHeader";
        case BandKind::MasterData:
            return "masterData";
        case BandKind::DetailData:
            return "detailData";
        case BandKind::GroupFooter:
            return "groupFooter";
        case BandKind::ColumnFooter:
            return "columnFooter";
        case BandKind::ReportSummary:
            return "reportSummary";
        case BandKind::PageFooter:
            return "pageFooter";
    }
    return "";
}

// These are the element names of objects in the layout file.
std::string_view ObjectKindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Text:
            return "text";
        case ObjectKind::Line:
            return "line";
        case ObjectKind::Frame:
            return "frame";
        case ObjectKind::Picture:
            return "picture";
        case ObjectKind::Barcode:
            return "barcode";
    }
    return "";
}

}  // namespace tallyra::report
