#pragma once
// The cash box's own vouchers on the voucher frame: a deposit (type 3, its amount in
// Credits, cash in) and a withdrawal (type 4, in Debits, cash out), without party, invoice
// or pay mode. Each is a screen of its own (Cash_Deposit.h, Cash_Draw.h) and a dialog of
// the day book on one voucher (Voucher_Deposit.h, Voucher_Draw.h); both kinds show the
// cash on hand at the voucher's date.
//
// The screens refuse a withdrawal, or a smaller deposit, that would leave the box's latest
// month up to the voucher's below zero, and a withdrawal when the box has no month up to
// its date. The withdrawal dialog refuses one above the cash the vouchers dated up to its
// date hold (its stored amount still counted). Either way the ledger engine refuses a
// month that would close below zero.
#include <cstdint>

#include "payments/VoucherForm.h"

namespace tallyra {

// The screen of the deposit (3) or the withdrawal (4).
TVoucherKind CashBoxScreenKind(int16_t type);
// The day book's dialog of the deposit (3) or the withdrawal (4).
TVoucherKind CashBoxDialogKind(int16_t type);

}  // namespace tallyra
