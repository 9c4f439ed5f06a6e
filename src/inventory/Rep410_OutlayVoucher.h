#pragma once
// The issue voucher's print: the voucher of that number in that store and its lines in
// order, with item and unit names and sales prices; layout "410".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Right "Rep410_OutlayVoucher", told when refused.
TDocumentPrint Rep410Print(int32_t storeId, int32_t transId);
bool PrintRep410(int32_t storeId, int32_t transId);

}  // namespace tallyra
