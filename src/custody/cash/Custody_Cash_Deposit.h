#pragma once
// The box's cash deposit (kind 3): cash into the custody box, in whole units, posted to the
// box's ledger. An amount of 0 is saved (and posts 0); a negative one is refused.
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TCustodyCashDeposit : public TCustodyVoucherForm {
public:
    explicit TCustodyCashDeposit(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens deposit number voucherId (0: a new one); without the Open right nothing opens and
// nothing is said.
void ShowCustodyCashDeposit(int32_t voucherId);

}  // namespace tallyra
