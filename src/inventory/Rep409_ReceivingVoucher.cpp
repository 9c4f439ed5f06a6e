/*
 * Hands the shared StockVoucherPrint what sets this voucher apart, type 1 and a silent right, and
 * runs the result; a registrar object supplies the screen's names.
 */
#include "inventory/Rep409_ReceivingVoucher.h"

#include "common/Registries.h"
#include "inventory/StockVoucherPrint.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep409_ReceivingVoucher", "Receiving voucher", "سند إدخال"); });

}  // namespace

TDocumentPrint Rep409Print(int32_t storeId, int32_t transId) {
    return StockVoucherPrint("Rep409_ReceivingVoucher", TPrintRight::Silent, 1, storeId, transId, "409");
}

bool PrintRep409(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep409Print(storeId, transId)); }

}  // namespace tallyra
