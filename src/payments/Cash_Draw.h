#pragma once
// The cash withdrawal (voucher type 4): cash taken out of the box without a customer or
// vendor.
#include "payments/CashBoxVoucher.h"

namespace tallyra {

class TCashDraw final : public TVoucherForm {
public:
    explicit TCashDraw(TUniMainModule& module);
};

}  // namespace tallyra
