#pragma once
// The purchase order of a store: the header with its vendor (code, names, contact, phones,
// address), store and user, and its lines with item and unit names and Gross = Qty x Cost.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep420_PO", silent when refused; "db1" the order (StoreName in the session's
// language), "db2" its lines (ItemNameA/E, UnitNameA/E, Gross); layout "420".
TDocumentPrint Rep420Print(int32_t storeId, int32_t transId);
bool PrintRep420(int32_t storeId, int32_t transId);

}  // namespace tallyra
