#pragma once
// The custody prints of one record by its number: a maker's and a dealer's card, the
// voucher of an asset's check-out and check-in, and the voucher of a removal. Each print
// tests its right silently and reads one dataset "db".
#include <cstdint>

#include "reports/DocumentPrint.h"

namespace tallyra {

// "C_Rep_402": every column of the maker; layout "C_402".
TDocumentPrint C_Rep402Print(int32_t makerId);
bool PrintRepC_402(int32_t makerId);
// "C_Rep_403": every column of the dealer; layout "C_403".
TDocumentPrint C_Rep403Print(int32_t dealerId);
bool PrintRepC_403(int32_t dealerId);
// "C_Rep_406": a check-out (Trans_3) with its asset and the employee's name in the
// session's language as Emp_name; layout "C_406".
TDocumentPrint C_Rep406Print(int32_t transId);
bool PrintRepC_406(int32_t transId);
// "C_Rep_407": a removal (Trans_4) with its asset; layout "C_407".
TDocumentPrint C_Rep407Print(int32_t transId);
bool PrintRepC_407(int32_t transId);

}  // namespace tallyra
