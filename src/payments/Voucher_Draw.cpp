/*
 * Registers the withdrawal screen through a static object and opens it as a modal voucher form of
 * cash box kind 4, testing the right before any form is created.
 */
#include "payments/Voucher_Draw.h"

#include "common/Registries.h"
#include "common/UserRights.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Voucher_Draw", "Cash draw transaction from box", "سحب نقدي بالصندوق");
});

}  // namespace

TVoucherDraw::TVoucherDraw(ui::TUniSession&, int32_t transId)
    : TVoucherForm(UniMainModule(), CashBoxDialogKind(4), transId) {}

void OpenVoucherDraw(int32_t transId) {
    if (!HasPermission("Voucher_Draw", "Open")) return;
    UniMainModule().CreateForm<TVoucherDraw>(transId).ShowModal();
}

}  // namespace tallyra
