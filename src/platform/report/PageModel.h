#pragma once
// A prepared report: pages of positioned boxes in pixels at 96 dpi from the page's top left
// corner. The PDF and spreadsheet writers draw this and nothing else, so a print is tested
// on its page model.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/Layout.h"
#include "platform/report/Value.h"

namespace tallyra::report {

enum class BoxKind { Text, Line, Frame, Picture, Barcode };

struct Box {
    BoxKind kind = BoxKind::Text;
    Rect bounds;
    std::string name;  // the layout object's name
    // Text and barcode: the printed text; picture: the file.
    std::string text;
    Value value;  // a text that is one insert keeps its typed value
    std::string format;
    // Byte ranges of text that print left to right inside right-to-left text (numbers,
    // dates, amounts).
    std::vector<std::pair<uint32_t, uint32_t>> numberSpans;
    bool rtl = false;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    FontSpec font;
    bool wordWrap = true;
    uint32_t color = 0;
    uint32_t fill = 0xFFFFFFFF;
    double lineWidth = 1;
    uint8_t borders = 0;
    std::vector<Rect> bars;  // barcode: dark modules, page coordinates
    bool operator==(const Box&) const = default;
};

struct PageOut {
    double width = 0, height = 0;  // pixels
    std::vector<Box> boxes;
    bool operator==(const PageOut&) const = default;
};

struct PreparedReport {
    std::string language = "ar";
    bool rtl = true;
    std::string title;
    std::vector<PageOut> pages;
    bool operator==(const PreparedReport&) const = default;
};

// One line per box: page, bounds, direction, kind and text; the golden form of a print.
std::string PageModelText(const PreparedReport& report);

}  // namespace tallyra::report
