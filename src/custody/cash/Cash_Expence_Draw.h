#pragma once
// The box's cash expense draw (kind 4 with an expense type of list 11): cash out of the box
// for a named kind of expense, whose name becomes the remarks. It counts among the cash
// draws (one number sequence); its rights key is "CL_CreditCard_Draw".
#include <cstdint>

#include "custody/cash/CustodyVoucherForm.h"

namespace tallyra {

class TCashDrawExpences : public TCustodyVoucherForm {
public:
    explicit TCashDrawExpences(TUniMainModule& module);
    static const TCustodyVoucherMember& Description();
};

// Opens cash expense draw number voucherId (0: a new one); without the Open right nothing
// opens and nothing is said.
void ShowCashExpenceDraw(int32_t voucherId);

}  // namespace tallyra
