#pragma once
// The vendor receipt (voucher type 5): money received from a vendor against a purchase
// invoice, in cash, by cheque or by card; its cash reaches the cash box only when purchases
// affect it.
#include <cstdint>

#include "payments/VoucherForm.h"

namespace tallyra {

class TVendorPay final : public TVoucherForm {
public:
    explicit TVendorPay(TUniMainModule& module);
};

}  // namespace tallyra
