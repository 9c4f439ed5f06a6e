/*
 * Registers the deposit screen with its two titles through a static object, and opens it as a
 * modal voucher form of cash box kind 3.
 */
#include "payments/Voucher_Deposit.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Voucher_Deposit", "Deposit transaction in box", "إيداع نقدي بالصندوق");
});

}  // namespace

TVoucherDeposit::TVoucherDeposit(ui::TUniSession&, int32_t transId)
    : TVoucherForm(UniMainModule(), CashBoxDialogKind(3), transId) {}

void OpenVoucherDeposit(int32_t transId) { UniMainModule().CreateForm<TVoucherDeposit>(transId).ShowModal(); }

}  // namespace tallyra
