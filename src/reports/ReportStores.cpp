/*
 * Turns typed store numbers or ranges into one list of stores, which a single check passes
 * silently or refuses with an error and abort.
 */
#include "reports/ReportStores.h"

#include <vector>

#include "common/Messages.h"
#include "common/StoreRights.h"
#include "shell/MainModule.h"

namespace tallyra {

void CheckStoresAllowed(std::span<const int64_t> stores) {
    if (const auto refused = FirstStoreNotAllowed(stores)) ShowErrorAbort(StoreNotAllowedText(*refused));
}

void CheckStoresAllowed(std::string_view typedStores) { CheckStoresAllowed(ParseNumberList(typedStores)); }

void CheckStoreRangesAllowed(std::string_view typedStores) {
    std::vector<int64_t> stores;
    for (const TNumberRange& r : ParseNumberRanges(typedStores)) {
        // A number typed alone skips the lookup, so 9 is still refused when no store 9 exists.
        if (!r.range) {
            stores.push_back(r.low);
            continue;
        }
        // Expands the range to existing stores only: with stores 1 to 3, "3-9" adds just 3.
        const db::RecordSet inside = UniMainModule().Conn.Db().Query(
            "Select Store_id From Stores Where Store_id Between ? And ? Order By Store_id", {r.low, r.high});
        for (size_t i = 0; i < inside.RowCount(); ++i) stores.push_back(inside.Value(i, 0).AsInt64());
    }
    CheckStoresAllowed(stores);
}

}  // namespace tallyra
