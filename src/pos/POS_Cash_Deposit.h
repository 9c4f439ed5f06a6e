#pragma once
// The point of sale's cash deposit voucher (POS_Vouchers type 3) of the session's terminal.
#include "pos/PosCashVoucher.h"

namespace tallyra {

class TPOSCashDeposit final : public TVoucherForm {
public:
    explicit TPOSCashDeposit(TUniMainModule& module);
};

}  // namespace tallyra
