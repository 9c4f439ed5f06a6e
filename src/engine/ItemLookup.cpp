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
    // Codes are kept in capitals; the file database's LIKE ignores letter case and the
    // server's does not, so both sides are compared in capitals.
    db::RecordSet rs = db.Query(
        "Select Item_id From Items Where upper(Item_id) Like upper(?) Escape '\\' Order By Item_id Limit 1", {pattern});
    return rs.Empty() ? std::string() : rs.Value(0, 0).AsString();
}

}  // namespace tallyra
