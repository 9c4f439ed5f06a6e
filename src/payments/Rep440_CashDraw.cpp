/*
 * Does for cash-box withdrawals what the deposit print does: the same dataset builder, here asked
 * for type 4, with its own screen key for the right and layout "440".
 */
#include "payments/Rep440_CashDraw.h"

#include "common/Registries.h"
#include "reports/Rep_407.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep440_CashDraw", "Cash draw", "سحب من الصندوق"); });

}  // namespace

TDocumentPrint Rep440Print(int32_t transId) {
    return {.ScreenKey = "Rep440_CashDraw",
            .Right = TPrintRight::Shown,
            .Keys = {transId},
            .DataSets = {CashBoxVoucherDataSet(4, transId)},
            .Layout = "440"};
}

bool PrintRep440(int32_t transId) { return RunDocumentPrint(Rep440Print(transId)); }

}  // namespace tallyra
