#pragma once
// The day book's deposit dialog: one cash deposit (type 3) entered or changed on its own.
#include <cstdint>

#include "payments/CashBoxVoucher.h"

namespace tallyra {

class TVoucherDeposit final : public TVoucherForm {
public:
    // On voucher transId, or on a new voucher for 0.
    TVoucherDeposit(ui::TUniSession& session, int32_t transId);
};

// Shows the dialog on voucher transId (0: a new one) over the caller; no right of its own
// is tested here (the dialog tests Add and Edit as they are used).
void OpenVoucherDeposit(int32_t transId);

}  // namespace tallyra
