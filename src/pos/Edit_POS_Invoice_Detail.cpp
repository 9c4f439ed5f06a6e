/*
 * Shows one point-of-sale document's lines on a form built over the general invoice-detail view,
 * and goes modal only once OpenLines has reported success.
 */
#include "pos/Edit_POS_Invoice_Detail.h"

#include "shell/MainModule.h"

namespace tallyra {

TPOS_Invoice_details::TPOS_Invoice_details(TUniMainModule& module)
    : TInvoice_details(module, "POS_Invoice_details", true) {}

void ShowPOSInvoiceLines(int16_t transType, int32_t transId, int16_t storeId, int16_t cashierId) {
    if (transType == 0 && transId == 0 && storeId == 0) return;
    TPOS_Invoice_details& view = UniMainModule().Form<TPOS_Invoice_details>();
    if (!view.OpenLines(transType, transId, storeId, cashierId)) return;
    view.ShowModal();
}

}  // namespace tallyra
