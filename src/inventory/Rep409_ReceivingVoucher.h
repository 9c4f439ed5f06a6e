#pragma once
// The receiving voucher's print: the voucher of that number in that store, its lines in
// order with their item and unit names, purchase and sales prices; layout "409".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "Rep409_ReceivingVoucher".
TDocumentPrint Rep409Print(int32_t storeId, int32_t transId);
bool PrintRep409(int32_t storeId, int32_t transId);

}  // namespace tallyra
