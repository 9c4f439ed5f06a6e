#pragma once
// The outlay voucher: money paid out to a customer (type 1) or a vendor (type 6), also
// the purchase invoice's own payment. Layout "414".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// The open right of "Rep414_OutlayReceipt" (a refusal is told and ends the action); the
// dataset "dbx" (VoucherPrintSql), the variables "Audit_1".."Audit_5" (the payment
// vouchers' signature captions of the settings) and "_Words" (the voucher's Debits in
// words). A voucher that does not exist says "No records.".
TDocumentPrint Rep414Print(int32_t transId, int16_t transType);
bool PrintRep414(int32_t transId, int16_t transType);

}  // namespace tallyra
