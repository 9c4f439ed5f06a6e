/*
 * Checks stores against the Stores_user rows of the session's staff user, either as a condition
 * for a caller's query or by comparing a list. Both bind StaffUser, read anew on each call.
 */
#include "common/StoreRights.h"

#include <algorithm>
#include <vector>

#include "common/Messages.h"
#include "common/SessionServices.h"
#include "common/UserRights.h"
#include "lib/Tx11AdoConnection.h"

namespace tallyra {

namespace {

// The calling session's staff user; 0 (no user's stores) without a staff login.
int32_t StaffUser() {
    const TSessionUser* user = CurrentSessionUser();
    return user && user->StaffLoggedIn() ? user->UserInfo.User_ID : 0;
}

}  // namespace

SqlCondition AllowedStoresCriteria(std::string_view column) {
    // The user number is bound, but the column name is joined into the text, so it must be a name
    // from code.
    return {"(" + std::string(column) + " In (Select Store_id From Stores_user Where User_id = ?))", {StaffUser()}};
}

std::optional<int64_t> FirstStoreNotAllowed(std::span<const int64_t> stores) {
    if (stores.empty()) return std::nullopt;
    TSessionServices* services = CurrentSessionServices();
    // Without session services the user's stores cannot be read, so the first store is reported as
    // not allowed.
    if (!services) return stores.front();
    std::vector<int64_t> allowed;
    const db::RecordSet rows = services->SessionConnection().Db().Query(
        "Select Store_id From Stores_user Where User_id = ?", {StaffUser()});
    for (size_t r = 0; r < rows.RowCount(); ++r) allowed.push_back(rows.Value(r, 0).AsInt64());
    for (int64_t store : stores)
        if (std::find(allowed.begin(), allowed.end(), store) == allowed.end()) return store;
    return std::nullopt;
}

std::string StoreNotAllowedText(int64_t store) {
    const std::string number = std::to_string(store);
    return SessionBiText("المستودع " + number + " ليس من مستودعاتك.", "Store " + number + " is not one of your stores.");
}

}  // namespace tallyra
