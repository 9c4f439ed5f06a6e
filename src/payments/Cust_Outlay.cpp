/*
 * Sets up the customer outlay as a configured TVoucherForm, opened by a command that first wants a
 * branch selected.
 */
#include "payments/Cust_Outlay.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "payments/Rep414_OutlayReceipt.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Cust_Outlay", "Customers' outlays", "سند صرف لعميل");
    RegisterProc("CustOutlay", [] {
        // The check runs first, so without a branch the form is not even asked for.
        if (CheckBranchSelected()) OpenVoucherScreen<TCustOutlay>("Cust_Outlay");
    });
});

}  // namespace

// Only the debit side is offered, as money leaves the box towards the customer. The 1 passed to
// PrintRep414 equals .Type and must follow it if the type changes.
TCustOutlay::TCustOutlay(TUniMainModule& module)
    : TVoucherForm(module, {.FormName = "CustOutlay",
                            .ScreenKey = "Cust_Outlay",
                            .CaptionA = "  سند صرف لعميل",
                            .CaptionE = "  Customer outlay payment",
                            .Type = 1,
                            .Party = TVoucherParty::Customer,
                            .Amount = TVoucherAmount::Debits,
                            .PayModes = {0, 1},
                            .Collector = true,
                            .PartyNumberBox = false,
                            .ActivePartiesOnly = true,
                            .SetsSourceStore = true,
                            .RefreshOnActivate = false,
                            .ListWhere = "Cust_id >= 0",
                            .NewSourceType = 7,
                            .Print = [](int32_t number) { PrintRep414(number, 1); }}) {}

}  // namespace tallyra
