#pragma once
// The cash deposit (voucher type 3): cash put into the box without a customer or vendor.
#include "payments/CashBoxVoucher.h"

namespace tallyra {

class TCashDeposit final : public TVoucherForm {
public:
    explicit TCashDeposit(TUniMainModule& module);
};

}  // namespace tallyra
