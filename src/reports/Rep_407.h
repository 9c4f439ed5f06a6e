#pragma once
// The day book's deposit voucher (type 3) on the receipt printer's roll paper, with its
// user's name; the withdrawal (Rep_408.h) reads the same dataset.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "Rep_407"; the dataset "db": the voucher's columns and User_name.
TDocumentPrint Rep_407Print(int32_t transId);
bool PrintRep_407(int32_t transId);

// The dataset "db" of the day book's cash-box voucher of that type and number.
TPrintDataSet CashBoxVoucherDataSet(int32_t transType, int32_t transId);

}  // namespace tallyra
