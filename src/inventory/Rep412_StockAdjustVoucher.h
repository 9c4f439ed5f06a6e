#pragma once
// The adjustment voucher's print: the voucher of that number in that store with the
// stocktaking sheet it was made from, its lines in order with their item and unit names,
// in and out quantities, purchase and sales prices; layout "412".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Shown right "Rep412_StockAdjustVoucher".
TDocumentPrint Rep412Print(int32_t storeId, int32_t transId);
bool PrintRep412(int32_t storeId, int32_t transId);

}  // namespace tallyra
