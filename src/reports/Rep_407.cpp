/*
 * Registers the deposit voucher's screen and describes its print, one type 3 voucher sent to the
 * receipt printer, through a dataset builder that takes the type as a parameter.
 */
#include "reports/Rep_407.h"

#include "common/Registries.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep_407", "Cash deposit transaction", "سند إيداع نقدي بالصندوق"); });

}  // namespace

// Both type and number are bound, since one number can occur under several types. The left join
// keeps a voucher without a matching user.
TPrintDataSet CashBoxVoucherDataSet(int32_t transType, int32_t transId) {
    return {"db",
            "Select Vouchers.*, secUsers.User_name From Vouchers "
            "Left Join secUsers On secUsers.User_id = Vouchers.User_id "
            "Where Vouchers.Trans_type = ? And Vouchers.Trans_id = ?",
            {transType, transId}};
}

TDocumentPrint Rep_407Print(int32_t transId) {
    return {.ScreenKey = "Rep_407",
            .Right = TPrintRight::Silent,
            .Keys = {transId},
            .DataSets = {CashBoxVoucherDataSet(3, transId)},
            .Layout = "Rep_407",
            .PrinterIndex = UniMainModule().SetupData.ReceiptPrinter};
}

bool PrintRep_407(int32_t transId) { return RunDocumentPrint(Rep_407Print(transId)); }

}  // namespace tallyra
