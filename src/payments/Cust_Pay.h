#pragma once
// The customer receipt (voucher type 0): money received from a customer against a sales
// invoice, in cash, by cheque or by card, printed as a receipt.
#include <cstdint>

#include "payments/VoucherForm.h"

namespace tallyra {

class TCustPay final : public TVoucherForm {
public:
    explicit TCustPay(TUniMainModule& module);
};

// The receipt TransId on the screen (a sales invoice opens its own receipt), after the
// Open right of "Cust_Pay"; no store is needed.
void OpenCustPayVoucher(int32_t transId);
// A new receipt of the customer for the sales invoice's due amount (the unpaid-invoice
// list), after the Open right: Source_type 7 whatever InvoiceType holds.
void OpenCustPayForInvoice(int16_t custId, int32_t invoiceId, int16_t invoiceType, Currency amount);

}  // namespace tallyra
