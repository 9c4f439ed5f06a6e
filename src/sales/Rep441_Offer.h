#pragma once
// One sales offer: the header with its customer, representative, store, date and end of
// validity, its lines with unit, quantity, price, discounts and net, the totals; a deleted
// offer is marked so.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep441_Offer", silent when refused; "db1" the header (StoreName in the session's
// language), "db2" the lines with Gross = (Price - Disc_a) x Qty; layout "441".
TDocumentPrint Rep441Print(int32_t storeId, int32_t transId);
bool PrintRep441(int32_t storeId, int32_t transId);

}  // namespace tallyra
