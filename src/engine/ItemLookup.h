#pragma once
// Finding an item by what a user types or scans: a code (with "*" as a wildcard) or one of
// its barcodes. Values are bound; the results are item codes, "" when none.
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

namespace tallyra {

// The first code in code order that matches the typed text: every "*" and one more "*" at
// its end match any run of characters ("A1" finds "A1", then "A10" ...).
std::string FindItemByCode(db::Connection& db, std::string_view typed);
// The item that carries the barcode (barcodes are unique without regard to case).
std::string FindItemByBarcode(db::Connection& db, std::string_view barcode);

}  // namespace tallyra
