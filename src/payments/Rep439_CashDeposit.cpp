/*
 * Turns a cash-box voucher number into a print on layout "439", with type 3 fixed in the dataset
 * request, so callers pass the number alone and get back RunDocumentPrint's result.
 */
#include "payments/Rep439_CashDeposit.h"

#include "common/Registries.h"
#include "reports/Rep_407.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep439_CashDeposit", "Cash deposit", "إيداع بالصندوق"); });

}  // namespace

TDocumentPrint Rep439Print(int32_t transId) {
    return {.ScreenKey = "Rep439_CashDeposit",
            .Right = TPrintRight::Shown,
            .Keys = {transId},
            .DataSets = {CashBoxVoucherDataSet(3, transId)},
            .Layout = "439"};
}

bool PrintRep439(int32_t transId) { return RunDocumentPrint(Rep439Print(transId)); }

}  // namespace tallyra
