#pragma once
// The box's cheque draw (kind 9): a cheque drawn from the custody box, no more than the
// cheques of the voucher's user; it posts to no ledger.
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TChequeDraw : public TCustodyVoucherForm {
public:
    explicit TChequeDraw(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens cheque draw number voucherId (0: a new one); without the Open right nothing opens
// and nothing is said.
void ShowChequeDraw(int32_t voucherId);

}  // namespace tallyra
