#pragma once
// The rules the asset tables keep whatever screen wrote them, checked from the rows alone:
//   - an asset is checked out (state 1) exactly when one of its check-outs is open (no
//     check-in date), and never has two open;
//   - check-out and removal numbers are used once each;
//   - a schedule has rows 1 to the life count; each row's total adds its amount to the
//     previous total, its date is one life unit after the previous row's (row 1 one unit
//     after the service date, when the asset has one), nothing is posted, and its value
//     left is the initial value less the total up to the last removal's position (after it
//     the rows carry the re-planned remainder's values).
// Every test that writes assets ends with it, on both engines.
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra {

// What breaks the rules, one line each; empty when the tables agree.
std::vector<std::string> AuditAssets(db::Connection& conn);

}  // namespace tallyra
