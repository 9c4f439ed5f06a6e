#pragma once
// The custodian's collecting slip (kind 0): cash, a cheque or a card payment a custodian
// gives back to the custody box, no more than he holds. A custodian who holds nothing is
// asked about first; one whose balance is 0 gives nothing back.
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TVoucherCollect : public TCustodyVoucherForm {
public:
    explicit TVoucherCollect(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens collecting slip number voucherId (0: a new one) of custodian custId (0: chosen on
// the form).
void ShowVoucherCollect(int32_t voucherId, Currency custId);

}  // namespace tallyra
