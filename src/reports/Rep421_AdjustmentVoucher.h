#pragma once
// The adjustment voucher of a customer (type 2) or a vendor (type 7): the party's name
// (the customer's when Cust_id is above 0, else the vendor's) and the amount debited or
// credited.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "Rep421_AdjustVoucher"; the dataset "dbx" (VoucherPrintSql); layout "421".
TDocumentPrint Rep421Print(int32_t transId, int32_t transType);
bool PrintRep421(int32_t transId, int32_t transType);

}  // namespace tallyra
