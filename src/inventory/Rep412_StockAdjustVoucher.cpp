/*
 * Passes type 3 with its own right and layout to the shared StockVoucherPrint; Rep412Print only
 * builds the description, which PrintRep412 hands to RunDocumentPrint.
 */
#include "inventory/Rep412_StockAdjustVoucher.h"

#include "common/Registries.h"
#include "inventory/StockVoucherPrint.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep412_StockAdjustVoucher", "Stock-adjust voucher", "سند تسوية"); });

}  // namespace

TDocumentPrint Rep412Print(int32_t storeId, int32_t transId) {
    return StockVoucherPrint("Rep412_StockAdjustVoucher", TPrintRight::Shown, 3, storeId, transId, "412");
}

bool PrintRep412(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep412Print(storeId, transId)); }

}  // namespace tallyra
