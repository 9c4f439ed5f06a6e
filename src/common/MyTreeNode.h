#pragma once
// The data a report catalogue's tree node carries: the report's key on a leaf, empty on a
// group. The catalogues fill only ReportName; the other three are kept for layouts and
// screens that name a node's form or captions.
#include <string>

namespace tallyra {

struct TMyTreeNode {
    std::string ReportName{};
    std::string UniRepFormName{};
    std::string ArabicName{};
    std::string EnglishName{};
};

}  // namespace tallyra
