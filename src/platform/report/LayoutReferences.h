#pragma once
// What a layout reads from the print that fills it: the data sources its bands print, the
// fields of those sources, the names (the print's variables) in its texts, conditions and
// links, and the bands its aggregates run over. A print's test holds these against the
// print's datasets and variables, so a misspelt field fails the test instead of printing
// empty.
//
//     for (const LayoutReference& r : LayoutReferences(rep.GetLayout()))
//         if (r.kind == LayoutReference::Kind::Name && !rep.Variable(r.name)) ADD_FAILURE() << r.where;
#include <string>
#include <vector>

#include "platform/report/Layout.h"

namespace tallyra::report {

struct LayoutReference {
    enum class Kind {
        Source,  // a data band prints the source `source`
        Field,   // the field `name` of the source `source`
        Name,    // the variable (or resolver name) `name`
        Band     // an aggregate runs over the band `name`
    };
    Kind kind = Kind::Name;
    std::string source;
    std::string name;
    std::string where;  // the object or band that reads it
    bool operator==(const LayoutReference&) const = default;
};

// Every reference of every page, in layout order, repeats included. Throws ExpressionError
// for an expression that does not parse (a loaded layout has none).
std::vector<LayoutReference> LayoutReferences(const Layout& layout);

}  // namespace tallyra::report
