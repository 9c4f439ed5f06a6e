#pragma once
// The receipt voucher: a customer's (type 0) or a vendor's (type 5) money received, also
// the receipt of a sales invoice's payment. Its layout follows the voucher's pay mode:
// "413-1" cash, "413-2" cheque, "413-3" card.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "Rep413_CollectingReceipt"; the dataset "dbx" (VoucherPrintSql), the
// variables "Audit_1".."Audit_5" (the receipt captions of the settings) and "_Words" (the
// voucher's Credits in words).
TDocumentPrint Rep413Print(int32_t transId, int32_t transType);
bool PrintRep413(int32_t transId, int32_t transType);

}  // namespace tallyra
