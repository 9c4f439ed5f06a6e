#pragma once
// The point-of-sale return (type 8) of one terminal: the header with the sale it returns,
// the store, the customer and the user, its lines with item, unit, batch, expiry, quantity,
// price and total, and the extra and net cost; a deleted return is marked so.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep451_ReturnPOSInvoice", told when refused; "db1" the header by its whole key
// (store, terminal, number: two terminals' returns of one number never print together),
// "db2" its lines with Gross = (Price - Disc_a) x Qty; layout "451".
TDocumentPrint Rep451Print(int32_t storeId, int32_t cashierId, int32_t transId);
bool PrintRep451(int32_t storeId, int32_t cashierId, int32_t transId);

}  // namespace tallyra
