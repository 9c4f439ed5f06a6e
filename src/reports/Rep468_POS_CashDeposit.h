#pragma once
// The point-of-sale box's deposit (POS_Vouchers type 3) and draw (type 4) vouchers on half
// a page: number, terminal, date, amount, remarks and user. Layouts "468" and "469".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// The open right of "Rep468_POS_CashDeposit" / "Rep469_POS_CashDraw" (a refusal is told and
// ends the action); the dataset "db": the voucher's columns and User_name. Vouchers are
// numbered per terminal, so the voucher is the terminal's of that number. A voucher that
// does not exist says "No records.".
TDocumentPrint Rep468Print(int32_t transId, int16_t posId);
bool PrintRep468(int32_t transId, int16_t posId);
TDocumentPrint Rep469Print(int32_t transId, int16_t posId);
bool PrintRep469(int32_t transId, int16_t posId);

}  // namespace tallyra
