#pragma once
// An offer collection: the header with its user, and its lines with the collected offer
// line's figures, the vendor of each and Gross = Qty x Cost, by item and unit cost.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep464_POCollect", silent when refused; "db1" the collection (UID, User_name),
// "db2" its lines (the offer line's columns, Vendor_Code, Vendor_name, Vendor_nameE,
// ItemNameA/E, UnitNameA/E, Gross); layout "464".
TDocumentPrint Rep464Print(int32_t transId);
bool PrintRep464(int32_t transId);

}  // namespace tallyra
