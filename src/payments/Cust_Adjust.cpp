/*
 * Sets up the customer adjustment as a configured TVoucherForm: the registration makes the screen
 * and its command known, and the constructor supplies the settings.
 */
#include "payments/Cust_Adjust.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "reports/Rep421_AdjustmentVoucher.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Cust_Adjust", "Customers' adjustments", "تسويات العملاء المالية");
    // The Sales menu asks for the store before it runs the command.
    RegisterProc("CustAdjust", [] { OpenVoucherScreen<TCustAdjust>("Cust_Adjust"); });
});

}  // namespace

// Fields left out, such as PayModes and Collector, keep the defaults of the settings struct, and
// the designators must stay in that struct's declaration order. The 2 passed to PrintRep421 equals
// .Type, so change the two together.
TCustAdjust::TCustAdjust(TUniMainModule& module)
    : TVoucherForm(module, {.FormName = "CustAdjust",
                            .ScreenKey = "Cust_Adjust",
                            .CaptionA = "  تسويات العملاء المالية",
                            .CaptionE = "  Customers' adjustments",
                            .Type = 2,
                            .Party = TVoucherParty::Customer,
                            .Amount = TVoucherAmount::Both,
                            .ActivePartiesOnly = true,
                            .SetsSourceStore = true,
                            .RefreshOnActivate = false,
                            .ListWhere = "Cust_id >= 0",
                            .NewSourceType = 7,
                            .Print = [](int32_t number) { PrintRep421(number, 2); }}) {}

}  // namespace tallyra
