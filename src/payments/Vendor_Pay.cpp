/*
 * Sets up the shared voucher form as type 5, with its screen name and opening procedure registered
 * during static initialisation.
 */
#include "payments/Vendor_Pay.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "reports/Rep413_CollectingReceipt.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Vendor_Pay", "Vendor payment receipt", "سند قبض لمورد");
    RegisterProc("VendorPay", [] { OpenVoucherScreen<TVendorPay>("Vendor_Pay"); });
});

}  // namespace

// The amount lies in Credits, so a receipt of 50 counts as -50 towards the invoice and a new one
// passes the check on what is owed. Offering modes 1 and 2 keeps both the cheque and card panels
// visible, with the pay mode enabling one.
TVendorPay::TVendorPay(TUniMainModule& module)
    : TVoucherForm(module, {.FormName = "VendorPay",
                            .ScreenKey = "Vendor_Pay",
                            .CaptionA = "  سند قبض لمورد",
                            .CaptionE = "  Vendor payment",
                            .Type = 5,
                            .Party = TVoucherParty::Vendor,
                            .Amount = TVoucherAmount::Credits,
                            .PayModes = {0, 1, 2},
                            .ListWhere = "Vendor_id >= 0",
                            .NewCustId = -1,
                            .NewVendorId = -1,
                            .NewSourceType = 5,
                            .Print = [](int32_t number) { PrintRep413(number, 5); }}) {}

}  // namespace tallyra
