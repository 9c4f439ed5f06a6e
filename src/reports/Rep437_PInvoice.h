#pragma once
// The purchase invoice of a store (bought, or postponed): the header with its vendor, store,
// user and totals, and its lines with item and unit names and
// Gross = (Cost + TaxAmount - Disc_a) * Qty.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep437_PInvoice", shown when refused; "db1" the header (StoreName and the item and
// unit names in the session's language), "db2" the lines; layout "437".
TDocumentPrint Rep437Print(int32_t storeId, int32_t transId);
bool PrintRep437(int32_t storeId, int32_t transId);

}  // namespace tallyra
