/*
 * Passes the till's cash checks and postings on to TCashLedger, turning form fields into plain
 * dates and numbers first, and takes voucher numbers from the connection. The functions keep no
 * state of their own.
 */
#include "pos/PosCash.h"

#include "common/FieldConversions.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerMonths.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"

namespace tallyra {

Currency PosCashBalance(TCashLedger& cash, int32_t date, const SqlCondition& pos) {
    return cash.POSCashAmount(date, pos);
}

Currency PosCashBalanceForField(TCashLedger& cash, const TField& dateField, const SqlCondition& pos) {
    return PosCashBalance(cash, FieldAsInt(dateField), pos);
}

// Credits come before debits here, but after them in PosUpdateCash; both are Currency, so a swap
// still compiles.
bool PosValidateCash(TCashLedger& cash, int32_t date, bool useStored, int32_t voucherType, Currency credits,
                     Currency debits, Currency storedCredits, Currency storedDebits, const SqlCondition& pos) {
    return cash.POSValidateCashLedger(credits, debits, storedCredits, storedDebits, date, useStored, voucherType, pos);
}

bool PosUpdateCash(TCashLedger& cash, const TField& dateField, const SqlCondition& pos, bool useStored, Currency debits,
                   Currency credits, int16_t posId, bool arabic) {
    // The stored date picks the month when useStored is set: a voucher moved from 20240131 to
    // 20240201 then posts to January.
    const int32_t date = FieldAsInt(dateField, useStored);
    const ledger::TMonth month = ledger::MonthOfDate(date);
    return cash.POSDoUpdateCashLedger(month.year, month.month, debits, credits, arabic, pos,
                                      posId);
}

bool PosDeleteCashVoucher(TCashLedger& cash, const TField& typeField, const TField& numberField,
                          const SqlCondition& pos, int16_t posId, bool arabic) {
    return cash.POSDeleteVoucher(FieldAsInt(typeField), FieldAsInt(numberField), arabic, pos, posId);
}

int32_t NextPosVoucherNumber(Tx11AdoConnection& conn, int16_t posId, int16_t voucherType) {
    const Variant next =
        conn.GetNextID("POS_Vouchers", "Trans_id", "Trans_type = ? And POS_id = ?", {int(voucherType), int(posId)});
    // Nothing comes back when there is no number to give, and numbering starts at 1.
    return next.IsNothing() ? 1 : int32_t(next.AsFloat());
}

}  // namespace tallyra
