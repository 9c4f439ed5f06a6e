#include "engine/ItemLookup.h"

#include "platform/rtl/Text.h"

namespace tallyra {

std::string FindItemByCode(db::Connection& db, std::string_view typed) {
    std::string text = TrimCopy(typed);
    if (text.empty()) return {};
    // LIKE's own wildcards in the typed text are plain characters; only "*" is a wildcard.
    std::string pattern;
    for (char c : text) {
        if (c == '*')
            pattern += '%';
        else if (c == '%' || c == '_' || c == '\\')
            pattern += std::string("\\") + c;
        else
            pattern += c;
    }
    pattern += '%';
    db::RecordSet rs =
        db.Query("Select Item_id From Items Where Item_id Like ? Escape '\\' Order By Item_id Limit 1", {pattern});
    return rs.Empty() ? std::string() : rs.Value(0, 0).AsString();
}

}  // namespace tallyra
