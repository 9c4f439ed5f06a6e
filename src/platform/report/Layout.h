#pragma once
// The layout model of a report: pages in millimetres, bands in the order they print, and
// named objects with bounds in pixels at 96 dpi relative to their band. A layout is read
// once (LayoutFile.h), then shared read-only by every print that uses it; a print that
// changes its page (roll paper, a receipt width) works on its own copy.
//
// Object and band names are unique within a layout and found without regard to case.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra::report {

// Pixels at 96 dpi per millimetre.
constexpr double kPxPerMm = 96.0 / 25.4;

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    DetailData,
    GroupFooter,
    ColumnFooter,
    ReportSummary,
    PageFooter,
};

enum class ObjectKind { Text, Line, Frame, Picture, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class Symbology { Code128, Ean13, QrCode };

struct FontSpec {
    std::string family;  // empty: the layout's default for its language
    double size = 10;    // points
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

// Frame sides of a text or frame object.
enum BorderSide : uint8_t { kBorderLeft = 1, kBorderTop = 2, kBorderRight = 4, kBorderBottom = 8, kBorderAll = 15 };

struct ReportObject {
    std::string name;
    ObjectKind kind = ObjectKind::Text;
    Rect bounds;  // relative to the band; a line runs from (left, top) to (Right, Bottom)
    // Text: literal text with [expression] inserts. Barcode and picture: an expression
    // giving the data or the picture file name (a literal 'file.png' for a fixed one).
    std::string text;
    // Display format of the inserts (FormatValue): "" (as the value is), "#,##0.00",
    // "date", "time", "text".
    std::string format;
    std::string visibleIf;  // expression; empty: always shown
    // Expression: pixels by which the object's start edge moves in (its left edge in a
    // left-to-right layout, its right edge in a right-to-left one), the object narrowing
    // by as much, never to less than a quarter of its width; empty or not above 0: none.
    // A tree's rows indent by their depth this way.
    std::string indent;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    FontSpec font;
    uint32_t color = 0x000000;   // text or line colour, 0xRRGGBB
    uint32_t fill = 0xFFFFFFFF;  // 0xFFFFFFFF: no fill
    double lineWidth = 1;        // pixels
    uint8_t borders = 0;         // BorderSide bits
    bool wordWrap = true;
    bool grow = false;  // the object (and its band) grows to fit its text
    bool rtl = false;   // reading direction of the text; set from the layout
    Symbology symbology = Symbology::Code128;
    bool showBarcodeText = true;
    bool operator==(const ReportObject&) const = default;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    std::string name;
    double height = 0;       // pixels
    std::string dataSource;  // data bands: the source's name
    // Detail bands: the master band's name and the links "DetailField=MasterField";
    // with no link the caller's source reopens itself for each master row.
    std::string master;
    std::vector<std::string> links;
    std::string condition;  // group header: the expression whose change starts a group
    std::string visibleIf;
    bool repeatOnEveryPage = false;  // headers of groups and column headers
    bool startNewPage = false;       // group header, master band: a new page before it
    bool printOnFirstPage = true;    // page header and footer
    // Data bands printed across the page (labels): rows fill `columns` columns of
    // `columnWidth` pixels, then the next line; from the left, or from the right in a
    // right-to-left layout (whose objects are drawn in the rightmost column).
    int columns = 1;
    double columnWidth = 0;
    std::vector<ReportObject> objects;
    bool operator==(const Band&) const = default;
};

struct PageSetup {
    double widthMm = 210, heightMm = 297;  // as given, portrait sizes
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;  // millimetres
    bool rollPaper = false;                                                       // the page grows with its content
    // The printable size in pixels (orientation applied).
    double WidthPx() const;
    double HeightPx() const;
    bool operator==(const PageSetup&) const = default;
};

struct ReportPage {
    std::string name;
    PageSetup setup;
    std::vector<Band> bands;
    bool operator==(const ReportPage&) const = default;
};

struct Layout {
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::string language = "ar";  // "ar" (right to left) or "en"
    bool rtl = true;
    std::string title;
    std::vector<ReportPage> pages;
    bool operator==(const Layout&) const = default;

    // Finds without regard to case; null when there is none.
    ReportObject* FindObject(std::string_view name);
    const ReportObject* FindObject(std::string_view name) const;
    Band* FindBand(std::string_view name);
    const Band* FindBand(std::string_view name) const;
};

using LayoutPtr = std::shared_ptr<const Layout>;

std::string_view BandKindName(BandKind kind);
std::string_view ObjectKindName(ObjectKind kind);

}  // namespace tallyra::report
