#pragma once
// The custodian's expense outlay (kind 1 with an expense type of list 11): money the box
// hands a custodian for a named kind of expense, whose name becomes the remarks. It counts
// among the outlays (one number sequence) and shares the collecting slip's rights.
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TVoucherExpenceOutlay : public TCustodyVoucherForm {
public:
    explicit TVoucherExpenceOutlay(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens expense outlay number voucherId (0: a new one) of custodian custId (0: chosen on
// the form).
void ShowVoucherExpenceOutlay(int32_t voucherId, Currency custId);

}  // namespace tallyra
