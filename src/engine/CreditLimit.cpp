/*
 * Decides whether a customer's remaining credit covers a new debt, and words the refusal.
 */
#include "engine/CreditLimit.h"

#include "engine/CashLedgerss.h"

namespace tallyra {

bool CreditCovers(TCashLedger& cash, int32_t custId, Currency added, bool arabic) {
    // Leaves before any lock, since such a posting has no limit to test.
    if (custId < 0 || added <= Currency()) return true;
    cash.LockCustomer(int16_t(custId));
    const Currency left = cash.CreditsAvail(int16_t(custId), arabic);
    return left == Currency(-1) || left >= added;
}

TBiText CreditLimitText() {
    return {"تجاوز العميل حد الائتمان المسموح له.", "The customer exceeded his credits limit."};
}

}  // namespace tallyra
