#pragma once
// The point of sale's cash box: every routine through which the till, its returns, its
// deposits and draws and the end of day reach the money-ledger engine's terminal ledger
// (POS_Cash_ledger), and the numbering of the terminal's vouchers (POS_Vouchers). The
// terminal's condition is BuildPOSCriteria (engine/CashLedgerss.h): the terminal's number
// bound, or no condition (every box together) for 0.
//
//     const SqlCondition pos = BuildPOSCriteria(posId);
//     Currency inBox = PosCashBalance(cash, 20240131, pos);
//     if (!PosValidateCash(cash, date, true, 0, newCredits, 0, storedCredits, 0, pos)) refuse;
//     if (!PosUpdateCash(cash, dateField, pos, false, amount, 0, posId, arabic)) refuse(cash.ErrorMessage());
//
// Postings run inside the caller's unit of work; a refusal leaves its text in the engine's
// ErrorMessage and undoes only its own writes.
#include <cstdint>

#include "common/Criteria.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class TField;
class Tx11AdoConnection;

// Voucher types of POS_Vouchers (POS_LVType).
enum TPosVoucherType : int16_t {
    PosReceipt = 0,   // a sale's cash or card receipt (Credits)
    PosOutlay = 1,    // a return's refund (Debits)
    PosLeveling = 2,  // written by nobody
    PosDeposit = 3,   // cash put into the box (Credits)
    PosDraw = 4       // cash taken out of the box (Debits)
};
// Pay_mode of a POS voucher.
enum TPosPayMode : int16_t { PosCash = 0, PosCheque = 1, PosCard = 2 };

// The cash in the box (all boxes with a blank condition) up to the date: cash receipts
// and deposits less refunds and draws, live cash rows only.
Currency PosCashBalance(TCashLedger& cash, int32_t date, const SqlCondition& pos);
Currency PosCashBalanceForField(TCashLedger& cash, const TField& dateField, const SqlCondition& pos);
// Whether the box's month stays non-negative after the voucher; with useStored the stored
// amounts are taken back first.
bool PosValidateCash(TCashLedger& cash, int32_t date, bool useStored, int32_t voucherType, Currency credits,
                     Currency debits, Currency storedCredits, Currency storedDebits, const SqlCondition& pos);
// Posts to the terminal's ledger month of the field's date (its stored value with
// useStored): money in as debits, money out as credits. False with the engine's text.
bool PosUpdateCash(TCashLedger& cash, const TField& dateField, const SqlCondition& pos, bool useStored, Currency debits,
                   Currency credits, int16_t posId, bool arabic);
// The voucher's postings taken back and the row marked deleted, once.
bool PosDeleteCashVoucher(TCashLedger& cash, const TField& typeField, const TField& numberField,
                          const SqlCondition& pos, int16_t posId, bool arabic);

// The next number of the terminal's vouchers of a type, under the numbering lock of the
// caller's unit (two tills of one terminal never take the same number).
int32_t NextPosVoucherNumber(Tx11AdoConnection& conn, int16_t posId, int16_t voucherType);

}  // namespace tallyra
