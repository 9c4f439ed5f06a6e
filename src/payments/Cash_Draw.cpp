#include "payments/Cash_Draw.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

// The Accounting menu tests the current store before the command runs.
const TRegistrar registration([] {
    RegisterScreen("Cash_Draw", "Cash draw voucher", "سند سحب من الصندوق");
    RegisterProc("CashDraw", [] { OpenVoucherScreen<TCashDraw>("Cash_Draw"); });
});

}  // namespace

TCashDraw::TCashDraw(TUniMainModule& module) : TVoucherForm(module, CashBoxScreenKind(4)) {}

}  // namespace tallyra
