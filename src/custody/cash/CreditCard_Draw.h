#pragma once
// The box's credit-card draw (kind 10): a card payment drawn from the custody box, no more
// than the card payments of the voucher's user; it posts to no ledger.
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TCreditcardDraw : public TCustodyVoucherForm {
public:
    explicit TCreditcardDraw(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens card draw number voucherId (0: a new one); without the Open right nothing opens
// and nothing is said.
void ShowCreditCardDraw(int32_t voucherId);

}  // namespace tallyra
