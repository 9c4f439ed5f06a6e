#pragma once
// The day book's withdrawal voucher (type 4) on the receipt printer's roll paper.
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// Silent right "Rep_408"; the dataset "db" as the deposit's (Rep_407.h); layout "Rep_408".
TDocumentPrint Rep_408Print(int32_t transId);
bool PrintRep_408(int32_t transId);

}  // namespace tallyra
