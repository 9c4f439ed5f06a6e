#pragma once
// The point of sale's cash draw voucher (POS_Vouchers type 4) of the session's terminal.
#include "pos/PosCashVoucher.h"

namespace tallyra {

class TPOSCashDraw final : public TVoucherForm {
public:
    explicit TPOSCashDraw(TUniMainModule& module);
};

}  // namespace tallyra
