#pragma once
// The day book's withdrawal dialog: one cash withdrawal (type 4) entered or changed on its own.
#include <cstdint>

#include "payments/CashBoxVoucher.h"

namespace tallyra {

class TVoucherDraw final : public TVoucherForm {
public:
    // On voucher transId, or on a new voucher for 0.
    TVoucherDraw(ui::TUniSession& session, int32_t transId);
};

// Shows the dialog on voucher transId (0: a new one) over the caller, when the user has the
// Open right of "Voucher_Draw"; without it nothing happens.
void OpenVoucherDraw(int32_t transId);

}  // namespace tallyra
