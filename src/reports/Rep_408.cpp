/*
 * Registers the withdrawal voucher's screen and describes its print, which differs from the
 * deposit's only in keys, layout and voucher type.
 */
#include "reports/Rep_408.h"

#include "common/Registries.h"
#include "reports/Rep_407.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep_408", "Cash draw transaction", "سند سحب نقدي من الصندوق"); });

}  // namespace

// Type 4 selects the withdrawal; the deposit with the same number is type 3 and stays out.
TDocumentPrint Rep_408Print(int32_t transId) {
    return {.ScreenKey = "Rep_408",
            .Right = TPrintRight::Silent,
            .Keys = {transId},
            .DataSets = {CashBoxVoucherDataSet(4, transId)},
            .Layout = "Rep_408",
            .PrinterIndex = UniMainModule().SetupData.ReceiptPrinter};
}

bool PrintRep_408(int32_t transId) { return RunDocumentPrint(Rep_408Print(transId)); }

}  // namespace tallyra
