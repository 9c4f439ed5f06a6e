/*
 * Holds the asset steps that movement screens share: the lock name, state changes, the last
 * movement day, restoring fields and name lookups. The functions keep no state and take no lock,
 * so callers lock with AssetLock first where reads and writes must agree.
 */
#include "custody/assets/AssetMoves.h"

#include "common/Messages.h"

namespace tallyra {

std::string AssetLock(int32_t assetId) { return "asset:" + std::to_string(assetId); }

// The state test and the change are one statement, so false means the asset was missing or in
// another state. Values follow the order of the question marks; fromStates needs at least one
// entry, or the list becomes "In ()".
bool ClaimAsset(db::Connection& db, int32_t assetId, std::initializer_list<int> fromStates, int newState) {
    std::string states;
    db::Params values{newState, assetId};
    for (int state : fromStates) {
        states += states.empty() ? "?" : ", ?";
        values.push_back(state);
    }
    return db.Execute("Update Assets Set Status_id = ? Where Asset_id = ? And Status_id In (" + states + ")", values) >
           0;
}

// An asset not in state 1 is left as it is, without notice.
void FreeAsset(db::Connection& db, int32_t assetId) { ClaimAsset(db, assetId, {1}, 0); }

int32_t LastMovementDay(db::Connection& db, int32_t assetId) {
    // Max skips nulls, so an open check-out counts by its Date_out.
    const Variant day = db.Scalar(
        "Select Max(d) From (Select Date_out As d From Trans_3 Where Asset_id = ? Union All Select Date_in From "
        "Trans_3 Where Asset_id = ? Union All Select Trans_Date From Trans_4 Where Asset_id = ? And Locked <> 0) moves",
        {assetId, assetId, assetId});
    return day.IsNothing() ? 0 : day.AsInt();
}

void KeepStored(Tx60ADODataSet& record, std::initializer_list<std::string_view> fields) {
    if (record.State() != TDataSetState::dsEdit) return;
    for (std::string_view name : fields) {
        TField& f = record.FieldByName(name);
        // Null is compared apart from text, so null and an empty string differ.
        const Variant stored(f.OldValue());
        const bool same = stored.IsNothing() ? f.Value().IsNothing()
                                             : !f.Value().IsNothing() && f.Value().AsString() == stored.AsString();
        if (!same) f.SetValue(stored);
    }
}

std::string AssetNoLongerAvailableText() {
    return SessionBiText("هذا الأصل لم يعد متاحاً.", "This asset is no longer available.");
}

std::string AssetNameOf(db::Connection& db, int32_t assetId) {
    if (assetId < 1) return {};
    return db.Scalar("Select Asset_name From Assets Where Asset_id = ?", {assetId}).AsString();
}

std::string EmployeeNameOf(db::Connection& db, int64_t empId, bool arabic) {
    if (empId < 1) return {};
    return db
        .Scalar(std::string("Select ") + (arabic ? "Name_a" : "Name_e") + " From Employees Where Emp_id = ?", {empId})
        .AsString();
}

}  // namespace tallyra
