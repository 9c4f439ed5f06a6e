/*
 * Takes the per-code locks of a writing unit and tells whether an item's row still exists.
 */
#include "common/ItemLock.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace tallyra {

void LockItemsForUnit(db::Connection& db, std::vector<std::string> codes) {
    // Done before sorting, so " A1" and "a1" become one key, locked once.
    for (std::string& code : codes) code = LowerAscii(TrimCopy(code));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (const std::string& code : codes)
        if (!code.empty()) db.LockForUnit("item:" + code);
}

bool ItemStillThere(db::Connection& db, const std::string& code) {
    return !db.Query("SELECT Item_id FROM Items WHERE Item_id = ?", {code}).Empty();
}

}  // namespace tallyra
