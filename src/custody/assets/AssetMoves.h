#pragma once
// What the asset movement screens (check-out and check-in, sale, removal, location
// change) and the asset master share: the asset's lock, the conditional state change that
// claims an asset inside a unit, and the names the screens show beside the numbers.
//
// Every movement is one unit that takes the asset's lock and then changes the state it
// depends on only where the state is still the one it read:
//
//     db::TransactionGuard unit(db);
//     db.LockForUnit(AssetLock(id));
//     if (!ClaimAsset(db, id, {0}, 1)) Refuse(5);   // no longer available
//     ...                                            // the movement's own rows
//     unit.Commit();
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "lib/Tx60ADODataSet.h"
#include "platform/db/Connection.h"

namespace tallyra {

// The lock name of one asset ("asset:" + number), held by every unit that changes it.
std::string AssetLock(int32_t assetId);
// Sets the asset's state to newState where it is one of fromStates; false when the asset
// is missing or in another state (nothing changed).
bool ClaimAsset(db::Connection& db, int32_t assetId, std::initializer_list<int> fromStates, int newState);
// Frees a checked-out asset (state 1 back to 0).
void FreeAsset(db::Connection& db, int32_t assetId);
// The fields of an edited record put back to their stored values, whatever the browser
// sent: the ones a movement screen shows but does not let change. A new record keeps its
// own.
void KeepStored(Tx60ADODataSet& record, std::initializer_list<std::string_view> fields);
// The last day the asset moved: a check-out or check-in of it, or a confirmed removal of
// some of its pieces; 0 when it never moved. Read under the asset's lock, it stays so.
int32_t LastMovementDay(db::Connection& db, int32_t assetId);
// "This asset is no longer available." in the session's language.
std::string AssetNoLongerAvailableText();

// The asset's description, "" when it does not exist.
std::string AssetNameOf(db::Connection& db, int32_t assetId);
// The employee's name in the session's language, "" when there is no such employee.
std::string EmployeeNameOf(db::Connection& db, int64_t empId, bool arabic);

}  // namespace tallyra
