#pragma once
// A report's authoring source: one file with both languages, from which the two run-time
// layouts are written (see FORMAT.md). Texts come in pairs (attributes "ar" and "en"),
// geometry is written once for the English, left-to-right layout and mirrored for the
// Arabic one: x becomes the content width minus the right edge, left and right alignment
// and frame sides swap.
#include <string>
#include <string_view>

#include "platform/report/Layout.h"

namespace tallyra::report {

struct BilingualFiles {
    std::string arabic, english;  // run-time file names, from the source's "files-ar" and "files-en"
};

// Throws LayoutError as ParseLayout does.
Layout LayoutFromBilingual(std::string_view xml, bool arabic, const std::string& fileName = "<source>");
BilingualFiles BilingualFileNames(std::string_view xml);
// Mirrors every object across the page's content width.
void MirrorLayout(Layout& layout);

}  // namespace tallyra::report
