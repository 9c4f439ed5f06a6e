/*
 * Builds one language's layout from a two-language source. LayoutFromBilingual reduces the XML
 * tree to the chosen language, writes it out as text and hands that to ParseLayout; an Arabic
 * result then goes through MirrorLayout. BilingualFileNames reads just the two target names from
 * the root.
 */
#include "platform/report/BilingualSource.h"

#include <pugixml.hpp>
#include <sstream>

#include "platform/report/LayoutFile.h"

namespace tallyra::report {

void MirrorLayout(Layout& layout) {
    for (ReportPage& page : layout.pages) {
        const PageSetup& s = page.setup;
        const double content = s.WidthPx() - (s.marginLeft + s.marginRight) * kPxPerMm;
        for (Band& band : page.bands)
            for (ReportObject& o : band.objects) {
                // With a content width of 700, an object at 100 that is 200 wide moves to 400;
                // mirroring again brings it back to 100.
                o.bounds.left = content - o.bounds.left - o.bounds.width;
                if (o.align != HAlign::Center) o.align = o.align == HAlign::Left ? HAlign::Right : HAlign::Left;
                // Both sides are read before the write, so the swap loses neither; the remaining
                // border bits pass through.
                const uint8_t l = o.borders & kBorderLeft, r = o.borders & kBorderRight;
                o.borders = uint8_t((o.borders & ~(kBorderLeft | kBorderRight)) | (l ? kBorderRight : 0) |
                                    (r ? kBorderLeft : 0));
            }
    }
}

Layout LayoutFromBilingual(std::string_view xml, bool arabic, const std::string& fileName) {
    pugi::xml_document doc;
    // Keeps a text of blanks when it is its element's sole child; the default parse alone would
    // drop it.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) throw LayoutError(fileName, 0, "", parsed.description());
    pugi::xml_node root = doc.child("report");
    const char* lang = arabic ? "ar" : "en";
    root.remove_attribute("files-ar");
    root.remove_attribute("files-en");
    root.remove_attribute("language");
    root.append_attribute("language") = lang;
    if (pugi::xml_attribute title = root.attribute(arabic ? "title-ar" : "title-en"))
        root.append_attribute("title") = title.value();
    root.remove_attribute("title-ar");
    root.remove_attribute("title-en");
    for (pugi::xml_node page : root.children("page"))
        for (pugi::xml_node band : page.children("band"))
            for (pugi::xml_node o : band.children()) {
                if (o.type() != pugi::node_element) continue;
                // An object with the chosen language's attribute has its children replaced by that
                // text; others keep their children.
                if (pugi::xml_attribute text = o.attribute(lang)) {
                    while (o.first_child()) o.remove_child(o.first_child());
                    o.append_child(pugi::node_pcdata).set_value(text.value());
                }
                o.remove_attribute("ar");
                o.remove_attribute("en");
            }
    std::ostringstream out;
    doc.save(out);
    Layout layout = ParseLayout(out.str(), fileName);
    if (arabic) MirrorLayout(layout);
    return layout;
}

BilingualFiles BilingualFileNames(std::string_view xml) {
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size());
    const pugi::xml_node root = doc.child("report");
    // A missing root or attribute reads as an empty name.
    return {root.attribute("files-ar").as_string(), root.attribute("files-en").as_string()};
}

}  // namespace tallyra::report
