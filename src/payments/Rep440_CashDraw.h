#pragma once
// The cash-box withdrawal voucher (type 4) on half a page, as the deposit's. Layout "440".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// The open right of "Rep440_CashDraw" (a refusal is told and ends the action); the dataset
// "db" as the deposit's (Rep439_CashDeposit.h).
TDocumentPrint Rep440Print(int32_t transId);
bool PrintRep440(int32_t transId);

}  // namespace tallyra
