#pragma once
// The transfer voucher's print: the voucher from its source to its target store, its
// lines with item and unit names, and the sales total; with the purchase prices asked
// for, layout "449" with both totals (TotalPrice, TotalPurch), else "449-1" (TotalPrice).
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep449_TransferVoucher", told when refused.
TDocumentPrint Rep449Print(int32_t storeId, int32_t tStoreId, int32_t transId, bool showPurchasePrice);
bool PrintRep449(int32_t storeId, int32_t tStoreId, int32_t transId, bool showPurchasePrice);

}  // namespace tallyra
