#include "reports/ReportStores.h"

#include <algorithm>
#include <vector>

#include "common/Messages.h"
#include "common/UserRights.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The calling session's staff user; 0 (no user's stores) without a staff login.
int32_t StaffUser() {
    const TSessionUser* user = CurrentSessionUser();
    return user && user->StaffLoggedIn() ? user->UserInfo.User_ID : 0;
}

}  // namespace

SqlCondition AllowedStoresCriteria(std::string_view column) {
    return {"(" + std::string(column) + " In (Select Store_id From Stores_user Where User_id = ?))", {StaffUser()}};
}

void CheckStoresAllowed(std::span<const int64_t> stores) {
    if (stores.empty()) return;
    std::vector<int64_t> allowed;
    const db::RecordSet rows =
        UniMainModule().Conn.Db().Query("Select Store_id From Stores_user Where User_id = ?", {StaffUser()});
    for (size_t r = 0; r < rows.RowCount(); ++r) allowed.push_back(rows.Value(r, 0).AsInt64());
    for (int64_t store : stores) {
        if (std::find(allowed.begin(), allowed.end(), store) != allowed.end()) continue;
        const std::string number = std::to_string(store);
        ShowErrorAbort(SessionBiText("المستودع " + number + " ليس من مستودعاتك.",
                                     "Store " + number + " is not one of your stores."));
    }
}

void CheckStoresAllowed(std::string_view typedStores) { CheckStoresAllowed(ParseNumberList(typedStores)); }

void CheckStoreRangesAllowed(std::string_view typedStores) {
    std::vector<int64_t> stores;
    for (const TNumberRange& r : ParseNumberRanges(typedStores)) {
        if (!r.range) {
            stores.push_back(r.low);
            continue;
        }
        const db::RecordSet inside = UniMainModule().Conn.Db().Query(
            "Select Store_id From Stores Where Store_id Between ? And ? Order By Store_id", {r.low, r.high});
        for (size_t i = 0; i < inside.RowCount(); ++i) stores.push_back(inside.Value(i, 0).AsInt64());
    }
    CheckStoresAllowed(stores);
}

}  // namespace tallyra
