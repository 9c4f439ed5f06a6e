/*
 * Registers the deposit screen and its opening procedure, and builds the form as voucher type 3
 * for the terminal in the module's SetupData.POSNo.
 */
#include "pos/POS_Cash_Deposit.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("POS_Cash_Deposit", "POS Cash deposit voucher", "سند إيداع بالصندوق نقاط بيع");
    RegisterProc("POS_CashDeposit", [] { OpenPosCashVoucher<TPOSCashDeposit>(3); });
});

}  // namespace

TPOSCashDeposit::TPOSCashDeposit(TUniMainModule& module)
    : TVoucherForm(module, PosCashVoucherKind(3, int16_t(module.SetupData.POSNo))) {}

}  // namespace tallyra
