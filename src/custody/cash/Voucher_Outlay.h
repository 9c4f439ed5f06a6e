#pragma once
// The custodian's outlay slip (kind 1): custody money the box hands a custodian in cash,
// by cheque or by card, no more than the box's cash of the voucher's user (in whole units).
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TVoucherOutlay : public TCustodyVoucherForm {
public:
    explicit TVoucherOutlay(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens outlay slip number voucherId (0: a new one) of custodian custId (0: chosen on the
// form).
void ShowVoucherOutlay(int32_t voucherId, Currency custId);

}  // namespace tallyra
