#pragma once
// The box's cash draw (kind 4): cash out of the custody box, in whole units, posted to the
// box's ledger. It is not held to the box's balance, but typing the whole part of the
// user's cash draws the cash exactly. It shares the deposit's rights.
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TCustodyCashDraw : public TCustodyVoucherForm {
public:
    explicit TCustodyCashDraw(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens cash draw number voucherId (0: a new one); without the Open right nothing opens
// and nothing is said.
void ShowCustodyCashDraw(int32_t voucherId);

}  // namespace tallyra
