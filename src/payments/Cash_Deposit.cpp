#include "payments/Cash_Deposit.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

// The Accounting menu tests the current store before the command runs.
const TRegistrar registration([] {
    RegisterScreen("Cash_Deposit", "Cash deposit voucher", "سند إيداع بالصندوق");
    RegisterProc("CashDeposit", [] { OpenVoucherScreen<TCashDeposit>("Cash_Deposit"); });
});

}  // namespace

TCashDeposit::TCashDeposit(TUniMainModule& module) : TVoucherForm(module, CashBoxScreenKind(3)) {}

}  // namespace tallyra
