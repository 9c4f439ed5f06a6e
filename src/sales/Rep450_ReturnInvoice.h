#pragma once
// The sales return (type 8) of a store: the header with the source invoice's number, the
// customer and the store, its lines with item, unit, batch, expiry, quantity, bonus, price
// and total, and the extra and net cost; a deleted return is marked so.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep450_ReturnInvoice", silent when refused; "db1" the header (StoreName in the
// session's language), "db2" the lines with Gross = Qty x Price; layout "450".
TDocumentPrint Rep450Print(int32_t storeId, int32_t transId);
bool PrintRep450(int32_t storeId, int32_t transId);

}  // namespace tallyra
