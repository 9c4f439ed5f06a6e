/*
 * Prints one adjustment voucher with a fixed layout; the type goes into the query beside the
 * number, because customers' and vendors' adjustments may share a number.
 */
#include "reports/Rep421_AdjustmentVoucher.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep421_AdjustVoucher", "Adjustment voucher", "سند تسوية"); });

}  // namespace

TDocumentPrint Rep421Print(int32_t transId, int32_t transType) {
    // The screen key must match the registered one, which differs from the file's name. The query
    // takes the type before the number.
    return {.ScreenKey = "Rep421_AdjustVoucher",
            .Right = TPrintRight::Silent,
            .Keys = {transId},
            .DataSets = {{"dbx", VoucherPrintSql(), {transType, transId}}},
            .Layout = "421"};
}

bool PrintRep421(int32_t transId, int32_t transType) { return RunDocumentPrint(Rep421Print(transId, transType)); }

}  // namespace tallyra
