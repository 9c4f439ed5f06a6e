#pragma once
// The custodian's adjustment (kind 2): a correction of a custodian's balance by exactly one
// of a debit and a credit, posted to his ledger only; no money moves. The custodian shows
// by his Arabic name in both languages.
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TVoucherAdjust : public TCustodyVoucherForm {
public:
    explicit TVoucherAdjust(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens adjustment number voucherId (0: a new one) of custodian custId (0: chosen on the
// form); without the Open right nothing opens and nothing is said.
void ShowVoucherAdjust(int32_t voucherId, Currency custId);

}  // namespace tallyra
