/*
 * Describes the print through the shared StockVoucherPrint as type 2 with a shown right, so a
 * change to that builder reaches this voucher too; PrintRep410 runs the description.
 */
#include "inventory/Rep410_OutlayVoucher.h"

#include "common/Registries.h"
#include "inventory/StockVoucherPrint.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep410_OutlayVoucher", "Outlay voucher", "سند إخراج"); });

}  // namespace

TDocumentPrint Rep410Print(int32_t storeId, int32_t transId) {
    return StockVoucherPrint("Rep410_OutlayVoucher", TPrintRight::Shown, 2, storeId, transId, "410");
}

bool PrintRep410(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep410Print(storeId, transId)); }

}  // namespace tallyra
