#pragma once
// Finding an item by what a user types: a code, with "*" as a wildcard. The value is bound;
// the result is an item code, "" when none. Barcodes are found by FindItemByBarcode (Items.h).
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

namespace tallyra {

// The first code in code order that matches the typed text: every "*" and one more "*" at
// its end match any run of characters ("A1" finds "A1", then "A10" ...).
std::string FindItemByCode(db::Connection& db, std::string_view typed);

}  // namespace tallyra
