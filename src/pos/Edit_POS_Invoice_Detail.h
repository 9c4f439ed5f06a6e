#pragma once
// The lines of one point-of-sale document (a sale or a return of one terminal), read only:
// the invoice search shows what a sale holds before it is returned against.
#include <cstdint>

#include "payments/Edit_Invoice_Detail.h"

namespace tallyra {

class TPOS_Invoice_details final : public TInvoice_details {
public:
    explicit TPOS_Invoice_details(TUniMainModule& module);
};

// Shows the lines modally; nothing when type, number and store are all 0.
void ShowPOSInvoiceLines(int16_t transType, int32_t transId, int16_t storeId, int16_t cashierId);

}  // namespace tallyra
