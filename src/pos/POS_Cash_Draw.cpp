/*
 * Registers the draw screen and its opening procedure, and builds the form as voucher type 4 for
 * the terminal in SetupData.POSNo.
 */
#include "pos/POS_Cash_Draw.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("POS_Cash_Draw", "POS Cash draw voucher", "سند سحب من صندوق  نقاط البيع");
    RegisterProc("POS_CashDraw", [] { OpenPosCashVoucher<TPOSCashDraw>(4); });
});

}  // namespace

TPOSCashDraw::TPOSCashDraw(TUniMainModule& module)
    : TVoucherForm(module, PosCashVoucherKind(4, int16_t(module.SetupData.POSNo))) {}

}  // namespace tallyra
