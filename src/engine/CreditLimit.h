#pragma once
// A customer's credit limit, held on every path that raises his debt: a sales line, an
// invoice's net cost, an offer or a booking made an invoice, and a customer voucher that
// lowers or deletes a receipt, moves it to another customer, or pays out or debits.
#include <cstdint>

#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;

// True when the credit left covers what the posting adds to the customer's debt. Takes the
// customer's account lock for the caller's unit first, so that two postings near the limit
// pass one at a time. A customer without a limit (Max_credits 0), the cash customer's -1
// and a posting that adds nothing always pass.
bool CreditCovers(TCashLedger& cash, int32_t custId, Currency added, bool arabic);
// The refusal when it does not.
TBiText CreditLimitText();

}  // namespace tallyra
