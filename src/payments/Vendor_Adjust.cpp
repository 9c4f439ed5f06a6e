/*
 * Sets up the shared voucher form as type 7 and registers its screen and opening procedure during
 * static initialisation. All behaviour comes from the kind passed to the base.
 */
#include "payments/Vendor_Adjust.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "reports/Rep421_AdjustmentVoucher.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Vendor_Adjust", "Vendor adjustments", "تسويات الموردين المالية");
    RegisterProc("VendorAdjust", [] { OpenVoucherScreen<TVendorAdjust>("Vendor_Adjust"); });
});

}  // namespace

// With Both, a save needs exactly one of debit and credit, and a remark. Debit 100 counts as 100
// paid towards the invoice, credit 100 as -100. The -1 vendor is refused until one is chosen.
TVendorAdjust::TVendorAdjust(TUniMainModule& module)
    : TVoucherForm(module, {.FormName = "VendorAdjust",
                            .ScreenKey = "Vendor_Adjust",
                            .CaptionA = "  تسويات الموردين المالية",
                            .CaptionE = "  Vendor adjustment",
                            .Type = 7,
                            .Party = TVoucherParty::Vendor,
                            .Amount = TVoucherAmount::Both,
                            .ListWhere = "Vendor_id >= 0",
                            .NewCustId = -1,
                            .NewVendorId = -1,
                            .NewSourceType = 5,
                            .Print = [](int32_t number) { PrintRep421(number, 7); }}) {}

}  // namespace tallyra
