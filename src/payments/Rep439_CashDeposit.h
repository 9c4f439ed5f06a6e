#pragma once
// The cash-box deposit voucher (type 3) on half a page: number, date, amount, remarks and
// user. Layout "439".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// The open right of "Rep439_CashDeposit" (a refusal is told and ends the action); the
// dataset "db": the voucher's columns and User_name. A voucher that does not exist says
// "No records.".
TDocumentPrint Rep439Print(int32_t transId);
bool PrintRep439(int32_t transId);

}  // namespace tallyra
