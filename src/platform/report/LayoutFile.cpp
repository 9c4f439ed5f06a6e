/*
 * Reads report layouts from XML, writes them back, and keeps parsed ones for reuse. Reader turns
 * the text into a Layout top down, page by band by object, then checks rules that need the whole
 * layout, such as unique names; a fault leaves as a LayoutError with file, line and object.
 * LayoutToXml is its mirror and leaves out most values that equal the reader's defaults, so the
 * two must change together. CachedLayout sits on top of LoadLayoutFile and hands out shared
 * read-only layouts, parsing again when the file's size or time differs.
 */
#include "platform/report/LayoutFile.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "platform/report/Expression.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"

namespace tallyra::report {

// Builds "file:line (object): what"; a line of 0 or an empty object drops its part. The base class
// is initialised first, so the message is built before file and object are moved into the members.
LayoutError::LayoutError(std::string file, int line, std::string object, const std::string& what)
    : std::runtime_error(file + (line ? ":" + std::to_string(line) : std::string()) +
                         (object.empty() ? std::string() : " (" + object + ")") + ": " + what),
      file_(std::move(file)),
      line_(line),
      object_(std::move(object)) {}

namespace {

// The reader finds a kind by trying each entry's name, so a new band kind must be added here as
// well as in BandKindName, or files using it are refused.
constexpr BandKind kBandKinds[] = {BandKind::ReportTitle, BandKind::PageHeader,   BandKind::ColumnHeader,
                                   BandKind::GroupHeader, BandKind::MasterData,   BandKind::DetailData,
                                   BandKind::GroupFooter, BandKind::ColumnFooter, BandKind::ReportSummary,
                                   BandKind::PageFooter};
// The same holds for object kinds and ObjectKindName.
constexpr ObjectKind kObjectKinds[] = {ObjectKind::Text, ObjectKind::Line, ObjectKind::Frame, ObjectKind::Picture,
                                       ObjectKind::Barcode};

// Shortest text of a number for an attribute. "%.4g" keeps four significant digits (793.7008 gives
// 793.7) but turns to an exponent for large or tiny values; those are printed again with fixed
// decimals and trimmed, so 12000 goes from 1.2e+04 over 12000.0000 to 12000.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.4f", v);
        s = buf;
        while (s.back() == '0') s.pop_back();
        // The zeros are gone by now, so a point at the end means no decimals were left.
        if (s.back() == '.') s.pop_back();
    }
    return s;
}
// Joined with single spaces, the form ReadNumbers splits again.
std::string Numbers(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) out += (out.empty() ? "" : " ") + Number(v);
    return out;
}
// Gives the "#RRGGBB" form that ReadColour accepts. The mask would turn the no-fill value
// 0xFFFFFFFF into white, so WriteObject leaves that fill out before calling this.
std::string Colour(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", unsigned(c & 0xFFFFFF));
    return buf;
}

// Serves one Read call. It holds a view of the XML, which must outlive it, since line numbers for
// errors are counted in that text.
class Reader {
public:
    Reader(std::string_view xml, std::string file) : xml_(xml), file_(std::move(file)) {}

    Layout Read() {
        // The extra flag keeps a text made of blanks alone when it is an element's only content,
        // so an object whose text is a single space survives; the indentation between elements is
        // still dropped.
        const pugi::xml_parse_result parsed =
            doc_.load_buffer(xml_.data(), xml_.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!parsed) throw LayoutError(file_, LineOf(size_t(parsed.offset)), "", parsed.description());
        const pugi::xml_node root = doc_.child("report");
        if (!root) throw LayoutError(file_, 1, "", "this is no report layout");
        Layout layout;
        layout.version = root.attribute("version").as_int(0);
        // A missing version reads as 0 and is refused like one that is too new.
        if (layout.version < 1 || layout.version > Layout::kVersion)
            Fail(root, "", "layout version " + std::to_string(layout.version) + " is not supported");
        layout.language = root.attribute("language").as_string("ar");
        if (layout.language != "ar" && layout.language != "en") Fail(root, "", "language must be ar or en");
        // Must be set before the pages are read, because ReadObject takes it as the default
        // reading direction.
        layout.rtl = layout.language == "ar";
        layout.title = root.attribute("title").as_string();
        for (pugi::xml_node p : root.children("page")) layout.pages.push_back(ReadPage(p, layout));
        if (layout.pages.empty()) Fail(root, "", "the layout has no page");
        // Runs last because a detail band may name a master that stands further down or on another
        // page.
        Check(layout, root);
        return layout;
    }

private:
    // Counts the line breaks before the offset, starting at 1. An offset past the end, such as a
    // -1 cast to size_t, stops at the end of the text and gives the last line. The count starts
    // over each time, which only failures pay for.
    int LineOf(size_t offset) const {
        int line = 1;
        for (size_t i = 0; i < offset && i < xml_.size(); ++i)
            if (xml_[i] == '\n') ++line;
        return line;
    }
    // Marked noreturn, so callers can go on after it as if the check had passed.
    [[noreturn]] void Fail(pugi::xml_node node, const std::string& object, const std::string& what) const {
        throw LayoutError(file_, LineOf(size_t(node.offset_debug())), object, what);
    }
    // Takes exactly count numbers separated by white space. A missing attribute yields none and is
    // refused.
    std::vector<double> ReadNumbers(pugi::xml_node node, const char* attr, size_t count, const std::string& object) {
        std::vector<double> out;
        std::istringstream in(node.attribute(attr).as_string());
        double v;
        while (in >> v) out.push_back(v);
        // Reading stops at the first thing that is no number; if that was not the end of the text,
        // as in "1 2 3 4 mm", the attribute is refused even though the count fits.
        if (out.size() != count || !in.eof())
            Fail(node, object, std::string("\"") + attr + "\" needs " + std::to_string(count) + " numbers");
        return out;
    }
    // A missing or empty attribute gives the fallback, while "none" gives the no-fill value.
    uint32_t ReadColour(pugi::xml_node node, const char* attr, uint32_t fallback, const std::string& object) {
        const std::string text = node.attribute(attr).as_string();
        if (text.empty()) return fallback;
        if (text == "none") return 0xFFFFFFFF;
        // The whole text is checked before the conversion, so stoul gets six hex digits and can
        // neither throw nor exceed 24 bits: "#FF8000" gives 0xFF8000.
        if (text.size() != 7 || text[0] != '#' ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            Fail(node, object, "colour \"" + text + "\" is not #RRGGBB");
        return uint32_t(std::stoul(text.substr(1), nullptr, 16));
    }

    ReportPage ReadPage(pugi::xml_node node, const Layout& layout) {
        ReportPage page;
        page.name = node.attribute("name").as_string();
        PageSetup& s = page.setup;
        s.widthMm = node.attribute("width").as_double(210);
        s.heightMm = node.attribute("height").as_double(297);
        s.landscape = std::string_view(node.attribute("orientation").as_string("portrait")) == "landscape";
        // Without the attribute the 10 mm defaults of PageSetup stay. With it all four are needed,
        // in the order left, top, right, bottom.
        if (node.attribute("margins")) {
            auto m = ReadNumbers(node, "margins", 4, page.name);
            s.marginLeft = m[0], s.marginTop = m[1], s.marginRight = m[2], s.marginBottom = m[3];
        }
        s.rollPaper = node.attribute("roll").as_bool(false);
        // Also catches sizes that are no number, since pugixml reads those as 0.
        if (s.widthMm <= 0 || s.heightMm <= 0) Fail(node, page.name, "the page needs a width and a height");
        for (pugi::xml_node b : node.children("band")) page.bands.push_back(ReadBand(b, layout));
        return page;
    }

    Band ReadBand(pugi::xml_node node, const Layout& layout) {
        Band band;
        band.name = node.attribute("name").as_string();
        const std::string kind = node.attribute("kind").as_string();
        // Needed because band.kind already holds a valid default, which would hide a misspelt
        // kind.
        bool known = false;
        for (BandKind k : kBandKinds)
            if (BandKindName(k) == kind) band.kind = k, known = true;
        if (!known) Fail(node, band.name, "unknown band kind \"" + kind + "\"");
        band.height = node.attribute("height").as_double(0);
        band.dataSource = node.attribute("source").as_string();
        band.master = node.attribute("master").as_string();
        // Empty pieces are skipped, so "A=B;" gives one link and a missing attribute gives none.
        for (const std::string& link : SplitText(node.attribute("links").as_string(), ';'))
            if (!link.empty()) band.links.push_back(link);
        band.condition = node.attribute("condition").as_string();
        band.visibleIf = node.attribute("visible").as_string();
        band.repeatOnEveryPage = node.attribute("repeat").as_bool(false);
        band.startNewPage = node.attribute("newPage").as_bool(false);
        band.printOnFirstPage = node.attribute("firstPage").as_bool(true);
        band.columns = node.attribute("columns").as_int(1);
        band.columnWidth = node.attribute("columnWidth").as_double(0);
        // One column needs no width. Three columns without columnWidth are refused, as the width
        // then reads as 0.
        if (band.columns < 1 || band.columns > 100 || (band.columns > 1 && band.columnWidth <= 0))
            Fail(node, band.name, "columns need a count from 1 to 100 and a column width");
        // Each child element is taken as an object, with its tag as the kind; comments and loose
        // text between them are skipped.
        for (pugi::xml_node o : node.children()) {
            if (o.type() != pugi::node_element) continue;
            band.objects.push_back(ReadObject(o, layout));
        }
        return band;
    }

    ReportObject ReadObject(pugi::xml_node node, const Layout& layout) {
        ReportObject o;
        o.name = node.attribute("name").as_string();
        bool known = false;
        for (ObjectKind k : kObjectKinds)
            if (ObjectKindName(k) == node.name()) o.kind = k, known = true;
        if (!known) Fail(node, o.name, std::string("unknown object \"") + node.name() + "\"");
        // Bands may go unnamed, objects may not: errors name them and FindObject looks them up.
        if (o.name.empty()) Fail(node, "", "every object needs a name");
        auto b = ReadNumbers(node, "bounds", 4, o.name);
        o.bounds = {b[0], b[1], b[2], b[3]};
        // The first piece of text inside the element, with entities already resolved.
        o.text = node.child_value();
        o.format = node.attribute("format").as_string();
        o.visibleIf = node.attribute("visible").as_string();
        o.indent = node.attribute("indent").as_string();
        const std::string_view align = node.attribute("align").as_string("left");
        // Words other than "right" and "center" give the left side; valign falls back to the top
        // in the same way.
        o.align = align == "right" ? HAlign::Right : align == "center" ? HAlign::Center : HAlign::Left;
        const std::string_view valign = node.attribute("valign").as_string("top");
        o.valign = valign == "bottom" ? VAlign::Bottom : valign == "center" ? VAlign::Center : VAlign::Top;
        o.font.family = node.attribute("font").as_string();
        o.font.size = node.attribute("size").as_double(10);
        o.font.bold = node.attribute("bold").as_bool(false);
        o.font.italic = node.attribute("italic").as_bool(false);
        o.color = ReadColour(node, "color", 0, o.name);
        o.fill = ReadColour(node, "fill", 0xFFFFFFFF, o.name);
        o.lineWidth = node.attribute("lineWidth").as_double(1);
        // Letters may come in any order, and repeating one changes nothing because the bits are
        // or-ed.
        for (char c : std::string_view(node.attribute("borders").as_string())) {
            switch (c) {
                case 'l':
                    o.borders |= kBorderLeft;
                    break;
                case 't':
                    o.borders |= kBorderTop;
                    break;
                case 'r':
                    o.borders |= kBorderRight;
                    break;
                case 'b':
                    o.borders |= kBorderBottom;
                    break;
                default:
                    Fail(node, o.name, "borders are written with the letters l, t, r and b");
            }
        }
        o.wordWrap = node.attribute("wrap").as_bool(true);
        o.grow = node.attribute("grow").as_bool(false);
        const std::string_view dir = node.attribute("dir").as_string();
        // An object without "dir" follows the layout; WriteObject relies on this and writes the
        // attribute only where the two differ.
        o.rtl = dir.empty() ? layout.rtl : dir == "rtl";
        const std::string_view sym = node.attribute("symbology").as_string("code128");
        if (sym == "ean13")
            o.symbology = Symbology::Ean13;
        else if (sym == "qr")
            o.symbology = Symbology::QrCode;
        else if (sym == "code128")
            o.symbology = Symbology::Code128;
        else
            Fail(node, o.name, "symbology must be code128, ean13 or qr");
        o.showBarcodeText = node.attribute("showText").as_bool(true);
        // The parsed results are thrown away; the layout keeps the strings. Parsing here makes a
        // broken expression fail while the file is loaded, with its line and object name, and not
        // in the middle of a print.
        try {
            TextTemplate::Parse(o.text);
            if (!o.visibleIf.empty()) Expression::Parse(o.visibleIf);
            if (!o.indent.empty()) Expression::Parse(o.indent);
        } catch (const ExpressionError& e) {
            Fail(node, o.name, e.what());
        }
        return o;
    }

    // Walks the finished model and the XML side by side, the XML only to have a node whose line an
    // error can give. The steps must therefore match the order in which ReadPage and ReadBand
    // collected the children.
    void Check(const Layout& layout, pugi::xml_node root) {
        std::set<std::string> names;
        pugi::xml_node pageNode = root.child("page");
        for (const ReportPage& page : layout.pages) {
            pugi::xml_node bandNode = pageNode.child("band");
            for (const Band& band : page.bands) {
                // One set serves bands and objects of all pages, in lower case, so a band "Title"
                // and an object "title" on another page clash.
                if (!band.name.empty() && !names.insert(LowerAscii(band.name)).second)
                    Fail(bandNode, band.name, "the name is used twice");
                const bool data = band.kind == BandKind::MasterData || band.kind == BandKind::DetailData;
                if (data && band.dataSource.empty()) Fail(bandNode, band.name, "a data band needs a source");
                if (band.kind == BandKind::DetailData && !layout.FindBand(band.master))
                    Fail(bandNode, band.name, "the detail's master band \"" + band.master + "\" is missing");
                if (band.kind == BandKind::GroupHeader && band.condition.empty())
                    Fail(bandNode, band.name, "a group header needs a condition");
                try {
                    // Parsed only to find faults, as in ReadObject.
                    if (!band.condition.empty()) Expression::Parse(band.condition);
                    if (!band.visibleIf.empty()) Expression::Parse(band.visibleIf);
                } catch (const ExpressionError& e) {
                    Fail(bandNode, band.name, e.what());
                }
                // Non-elements are skipped below just as ReadBand skipped them, which keeps node
                // and object paired. Every object came from an element, so the search ends before
                // the children run out.
                pugi::xml_node objectNode = bandNode.first_child();
                for (const ReportObject& o : band.objects) {
                    while (objectNode.type() != pugi::node_element) objectNode = objectNode.next_sibling();
                    if (!names.insert(LowerAscii(o.name)).second) Fail(objectNode, o.name, "the name is used twice");
                    objectNode = objectNode.next_sibling();
                }
                bandNode = bandNode.next_sibling("band");
            }
            pageNode = pageNode.next_sibling("page");
        }
    }

    std::string_view xml_;
    std::string file_;
    pugi::xml_document doc_;
};

// Leaves out attributes that equal what ReadObject assumes when they are missing. A default
// changed on one side only would silently change the meaning of saved files.
void WriteObject(pugi::xml_node band, const ReportObject& o, const Layout& layout) {
    // The copy into a string is there because pugixml wants a terminated text, which a string_view
    // does not promise.
    pugi::xml_node n = band.append_child(std::string(ObjectKindName(o.kind)).c_str());
    n.append_attribute("name") = o.name.c_str();
    n.append_attribute("bounds") = Numbers({o.bounds.left, o.bounds.top, o.bounds.width, o.bounds.height}).c_str();
    if (!o.format.empty()) n.append_attribute("format") = o.format.c_str();
    if (!o.visibleIf.empty()) n.append_attribute("visible") = o.visibleIf.c_str();
    if (!o.indent.empty()) n.append_attribute("indent") = o.indent.c_str();
    if (o.align != HAlign::Left) n.append_attribute("align") = o.align == HAlign::Right ? "right" : "center";
    if (o.valign != VAlign::Top) n.append_attribute("valign") = o.valign == VAlign::Bottom ? "bottom" : "center";
    if (!o.font.family.empty()) n.append_attribute("font") = o.font.family.c_str();
    if (o.font.size != 10) n.append_attribute("size") = Number(o.font.size).c_str();
    if (o.font.bold) n.append_attribute("bold") = "1";
    if (o.font.italic) n.append_attribute("italic") = "1";
    if (o.color != 0) n.append_attribute("color") = Colour(o.color).c_str();
    // No fill is stored by leaving the attribute out, which reads back as 0xFFFFFFFF.
    if (o.fill != 0xFFFFFFFF) n.append_attribute("fill") = Colour(o.fill).c_str();
    if (o.lineWidth != 1) n.append_attribute("lineWidth") = Number(o.lineWidth).c_str();
    // The letters always come in the order l, t, r, b: left and bottom, bits 1 and 8, give "lb".
    if (o.borders) {
        std::string b;
        if (o.borders & kBorderLeft) b += 'l';
        if (o.borders & kBorderTop) b += 't';
        if (o.borders & kBorderRight) b += 'r';
        if (o.borders & kBorderBottom) b += 'b';
        n.append_attribute("borders") = b.c_str();
    }
    if (!o.wordWrap) n.append_attribute("wrap") = "0";
    if (o.grow) n.append_attribute("grow") = "1";
    if (o.rtl != layout.rtl) n.append_attribute("dir") = o.rtl ? "rtl" : "ltr";
    // Written only for barcodes; on other kinds a symbology differing from code128 is not saved.
    if (o.kind == ObjectKind::Barcode) {
        n.append_attribute("symbology") = o.symbology == Symbology::Ean13    ? "ean13"
                                          : o.symbology == Symbology::QrCode ? "qr"
                                                                             : "code128";
        if (!o.showBarcodeText) n.append_attribute("showText") = "0";
    }
    if (!o.text.empty()) n.append_child(pugi::node_pcdata).set_value(o.text.c_str());
}

}  // namespace

// The returned layout owns its strings, so neither the XML text nor the reader has to live on.
Layout ParseLayout(std::string_view xml, const std::string& fileName) { return Reader(xml, fileName).Read(); }

// Stamps the current kVersion, whatever layout.version holds. Temporary strings can be passed as
// attribute values because pugixml copies them.
std::string LayoutToXml(const Layout& layout) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("report");
    root.append_attribute("version") = Layout::kVersion;
    root.append_attribute("language") = layout.language.c_str();
    if (!layout.title.empty()) root.append_attribute("title") = layout.title.c_str();
    for (const ReportPage& page : layout.pages) {
        pugi::xml_node p = root.append_child("page");
        if (!page.name.empty()) p.append_attribute("name") = page.name.c_str();
        const PageSetup& s = page.setup;
        p.append_attribute("width") = Number(s.widthMm).c_str();
        p.append_attribute("height") = Number(s.heightMm).c_str();
        if (s.landscape) p.append_attribute("orientation") = "landscape";
        p.append_attribute("margins") = Numbers({s.marginLeft, s.marginTop, s.marginRight, s.marginBottom}).c_str();
        if (s.rollPaper) p.append_attribute("roll") = "1";
        for (const Band& band : page.bands) {
            pugi::xml_node b = p.append_child("band");
            b.append_attribute("kind") = std::string(BandKindName(band.kind)).c_str();
            if (!band.name.empty()) b.append_attribute("name") = band.name.c_str();
            b.append_attribute("height") = Number(band.height).c_str();
            if (!band.dataSource.empty()) b.append_attribute("source") = band.dataSource.c_str();
            if (!band.master.empty()) b.append_attribute("master") = band.master.c_str();
            if (!band.links.empty()) {
                // The links are joined with the ';' at which ReadBand splits them, so a link can't
                // contain one itself.
                std::string links;
                for (const std::string& l : band.links) links += (links.empty() ? "" : ";") + l;
                b.append_attribute("links") = links.c_str();
            }
            if (!band.condition.empty()) b.append_attribute("condition") = band.condition.c_str();
            if (!band.visibleIf.empty()) b.append_attribute("visible") = band.visibleIf.c_str();
            if (band.repeatOnEveryPage) b.append_attribute("repeat") = "1";
            if (band.startNewPage) b.append_attribute("newPage") = "1";
            // This flag defaults to true, so false is the value that must be written.
            if (!band.printOnFirstPage) b.append_attribute("firstPage") = "0";
            // With a single column the width is dropped along with the count.
            if (band.columns > 1) {
                b.append_attribute("columns") = band.columns;
                b.append_attribute("columnWidth") = Number(band.columnWidth).c_str();
            }
            for (const ReportObject& o : band.objects) WriteObject(b, o, layout);
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

Layout LoadLayoutFile(const std::filesystem::path& file) {
    // Binary mode passes the bytes through unchanged, so the parser's offsets match the text in
    // which lines are counted.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Can't open " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return ParseLayout(text.str(), file.string());
}

// Writes the whole XML next to the target and then renames it into place, so a reader finds either
// the old file or the new one. The XML is built first, so a failure there touches no file.
void SaveLayoutFile(const Layout& layout, const std::filesystem::path& file) {
    const std::string xml = LayoutToXml(layout);
    // A sibling of its own for every save: two sessions saving one layout at once must not
    // write into one temporary file, or the rename could put a mix of both in place.
    std::filesystem::path sibling = file;
    sibling += "." + RandomHex(8, false) + ".tmp";
    {
        // The inner block closes the stream before the rename; some platforms refuse to rename a
        // file that is still open.
        std::ofstream out(sibling, std::ios::binary | std::ios::trunc);
        out << xml;
        // Pushes out the buffer so that a full disk shows in the check below and the old layout
        // stays in place.
        out.flush();
        if (!out) throw std::runtime_error("Can't write " + sibling.string());
    }
    std::error_code ec;
    std::filesystem::rename(sibling, file, ec);
    if (ec) {
        // The outcome of this removal is ignored on purpose of the error that follows: the caller
        // learns that the replacement failed.
        std::filesystem::remove(sibling, ec);
        throw std::runtime_error("Can't replace " + file.string());
    }
}

namespace {
// A parsed layout with the file size and write time that were seen before it was read.
struct CacheEntry {
    uintmax_t size = 0;
    std::filesystem::file_time_type time;
    LayoutPtr layout;
};
std::mutex g_cacheMutex;
// Callers must hold g_cacheMutex while they use the returned map.
std::map<std::string, CacheEntry>& Cache() {
    static std::map<std::string, CacheEntry> cache;
    return cache;
}
}  // namespace

// Gives the shared layout of a file, parsing only when the path is new or its size or time has
// changed. Parse errors pass to the caller and store nothing, so the next call tries again.
LayoutPtr CachedLayout(const std::filesystem::path& file) {
    std::error_code ec;
    // Size and time are taken before the file is read. If it is replaced in between, the new
    // layout is stored under the old stamp, and the next call sees a difference and reads again;
    // the other order could keep an old layout under a new stamp.
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw std::runtime_error("Can't open " + file.string());
    const auto time = std::filesystem::last_write_time(file, ec);
    // Absolute and normalised, so "a/../b.xml" and "b.xml" share one entry.
    const std::string key = std::filesystem::absolute(file).lexically_normal().string();
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = Cache().find(key);
        // A stale entry is left alone here and overwritten after the parse.
        if (it != Cache().end() && it->second.size == size && it->second.time == time) return it->second.layout;
    }
    // Parsed outside the lock; a file replaced meanwhile is read whole, old or new, as
    // saving renames.
    auto layout = std::make_shared<const Layout>(LoadLayoutFile(file));
    std::lock_guard lock(g_cacheMutex);
    // Two threads that miss together both parse, and the later one's entry stays; each still
    // returns a complete layout of its own.
    Cache()[key] = CacheEntry{size, time, layout};
    return layout;
}

// Prints that already hold a layout keep it through their shared pointer; only the next
// CachedLayout call reads the file again.
void ClearLayoutCache() {
    std::lock_guard lock(g_cacheMutex);
    Cache().clear();
}

}  // namespace tallyra::report
