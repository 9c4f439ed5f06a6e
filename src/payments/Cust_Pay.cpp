/*
 * Sets up the customer receipt as a configured TVoucherForm and offers three ways in: the menu
 * command, an existing receipt by number, and a new receipt for an invoice.
 */
#include "payments/Cust_Pay.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "reports/Rep413_CollectingReceipt.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Cust_Pay", "Customers payments", "سند قبض لعميل");
    RegisterProc("CustPay", [] {
        // Only the menu command tests the branch; the two functions at the end of the file go
        // straight to the screen.
        if (CheckBranchSelected()) OpenVoucherScreen<TCustPay>("Cust_Pay");
    });
});

}  // namespace

TCustPay::TCustPay(TUniMainModule& module)
    : TVoucherForm(module, {.FormName = "CustPay",
                            .ScreenKey = "Cust_Pay",
                            .CaptionA = "  سند قبض لعميل",
                            .CaptionE = "  Customer payment",
                            .Type = 0,
                            .Party = TVoucherParty::Customer,
                            .Amount = TVoucherAmount::Credits,
                            .PayModes = {0, 1, 2},
                            .Collector = true,
                            .ActivePartiesOnly = true,
                            .ListWhere = "Cust_id >= 0",
                            .NewCustId = -1,
                            .NewVendorId = -1,
                            .NewSourceType = 7,
                            .NewBankId = 0,
                            .Print = [](int32_t number) { PrintRep413(number, 0); }}) {}

void OpenCustPayVoucher(int32_t transId) { OpenVoucherScreen<TCustPay>("Cust_Pay").OpenOn(transId); }

// The invoice type is left unnamed because nothing reads it. Customer, invoice and amount go on to
// StartForInvoice, with std::nullopt as the one argument the caller cannot set.
void OpenCustPayForInvoice(int16_t custId, int32_t invoiceId, int16_t, Currency amount) {
    OpenVoucherScreen<TCustPay>("Cust_Pay").StartForInvoice(custId, invoiceId, std::nullopt, amount);
}

}  // namespace tallyra
