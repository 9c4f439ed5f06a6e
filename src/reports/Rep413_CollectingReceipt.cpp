/*
 * Prints one voucher as a receipt. Rep413Print describes the print from the voucher's number and
 * type, and PrintRep413 runs that description. No layout is named there: LayoutByPayMode is handed
 * over instead and picks one from the voucher's own Pay_mode.
 */
#include "reports/Rep413_CollectingReceipt.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep413_CollectingReceipt", "Collecting receipt", "سند قبض"); });

// A voucher without a pay mode was paid in cash.
std::string LayoutByPayMode(const TPrintData& data) {
    const Variant mode = data.HeaderField("Pay_mode");
    const int64_t payMode = mode.IsNothing() ? 0 : mode.AsInt64();
    // Pay modes count from 0 and layouts from 1, so mode 0 gives "413-1" and mode 2 gives "413-3".
    if (payMode >= 0 && payMode <= 2) return "413-" + std::to_string(payMode + 1);
    ShowMsg(nullptr, SessionBiText("طريقة الدفع " + std::to_string(payMode) + " ليس لها نموذج سند قبض.",
                                   "Pay mode " + std::to_string(payMode) + " has no receipt layout."));
    return "";
}

}  // namespace

TDocumentPrint Rep413Print(int32_t transId, int32_t transType) {
    // The query's parameters are the type, then the number: the reverse of this function's
    // arguments.
    return {.ScreenKey = "Rep413_CollectingReceipt",
            .Right = TPrintRight::Silent,
            .Keys = {transId},
            .DataSets = {{"dbx", VoucherPrintSql(), {transType, transId}}},
            .ChooseLayout = LayoutByPayMode,
            .Variables = VoucherPrintVariables(UniMainModule().SetupData.Audit_1, "Credits")};
}

bool PrintRep413(int32_t transId, int32_t transType) { return RunDocumentPrint(Rep413Print(transId, transType)); }

}  // namespace tallyra
