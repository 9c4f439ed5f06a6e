#pragma once
// The point of sale's cash deposit (POS_Vouchers type 3, the amount in Credits, cash into
// the terminal's box) and draw (type 4, in Debits, cash out) on the voucher frame
// (payments/VoucherForm.h), each of the session's terminal: its vouchers alone are listed
// and numbered from 1 per terminal, each save moves the terminal's box in the voucher's
// month and is refused when the box would go below zero, a delete takes the amount back.
//
// The two differ only in this table: what the amount is, the order in which a changed
// voucher's new amount is posted and its stored one taken back, the print, the screen's
// refresh when it comes to the front while browsing.
#include <cstdint>

#include "engine/LedgerFieldWrappers.h"
#include "payments/VoucherForm.h"
#include "pos/PosStation.h"

namespace tallyra {

// The kind of the deposit (3) or the draw (4) of that terminal.
TVoucherKind PosCashVoucherKind(int16_t type, int16_t posId);

// The opener of either screen: without a point of sale for the session the user is told
// what to set up.
template <class F>
void OpenPosCashVoucher(int16_t type) {
    const char* key = type == 3 ? "POS_Cash_Deposit" : "POS_Cash_Draw";
    CheckOpenPermission(key);
    if (!PosStationReady()) return;
    OpenVoucherScreen<F>(key);
}

}  // namespace tallyra
