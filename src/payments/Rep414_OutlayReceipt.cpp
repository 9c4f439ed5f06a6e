/*
 * Describes the outlay voucher's print and runs it. Rep414Print only fills in the description;
 * PrintRep414 hands that to RunDocumentPrint and returns its result.
 */
#include "payments/Rep414_OutlayReceipt.h"

#include "common/Registries.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep414_OutlayReceipt", "Outlay receipt", "سند صرف"); });

}  // namespace

TDocumentPrint Rep414Print(int32_t transId, int16_t transType) {
    // The dataset takes the type before the number, the reverse of this function's own parameters.
    return {.ScreenKey = "Rep414_OutlayReceipt",
            .Right = TPrintRight::Shown,
            .Keys = {transId},
            .DataSets = {{"dbx", VoucherPrintSql(), {int(transType), transId}}},
            .Layout = "414",
            .Variables = VoucherPrintVariables(UniMainModule().SetupData.Audit_2, "Debits")};
}

bool PrintRep414(int32_t transId, int16_t transType) { return RunDocumentPrint(Rep414Print(transId, transType)); }

}  // namespace tallyra
