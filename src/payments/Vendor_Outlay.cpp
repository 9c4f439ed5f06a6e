/*
 * Configures the shared voucher form as type 6 and gives other screens two ways in: onto a stored
 * outlay, or onto a new one filled from an invoice.
 */
#include "payments/Vendor_Outlay.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "payments/Rep414_OutlayReceipt.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Vendor_Outlay", "Vendor outlay voucher", "سند صرف لمورد");
    RegisterProc("VendorOutlay", [] { OpenVoucherScreen<TVendorOutlay>("Vendor_Outlay"); });
});

}  // namespace

// The amount lies in Debits, which count as paid towards the invoice. Without mode 2 the cheque
// panel shows only for mode 1. SetsSourceStore makes a picked invoice bring its store along.
TVendorOutlay::TVendorOutlay(TUniMainModule& module)
    : TVoucherForm(module, {.FormName = "VendorOutlay",
                            .ScreenKey = "Vendor_Outlay",
                            .CaptionA = "  سند صرف لمورد",
                            .CaptionE = "  Vendor outlay payment",
                            .Type = 6,
                            .Party = TVoucherParty::Vendor,
                            .Amount = TVoucherAmount::Debits,
                            .PayModes = {0, 1},
                            .SetsSourceStore = true,
                            .ListWhere = "Vendor_id >= 0",
                            .NewVendorId = -1,
                            .Print = [](int32_t number) { PrintRep414(number, 6); }}) {}

void OpenVendorOutlayVoucher(int32_t transId) { OpenVoucherScreen<TVendorOutlay>("Vendor_Outlay").OpenOn(transId); }

// The invoice type is left unnamed because StartForInvoice derives it from the voucher kind. If a
// changed voucher is open, nothing is filled in.
void OpenVendorOutlayForInvoice(int16_t vendorId, int32_t invoiceId, int16_t, int16_t storeId, Currency amount) {
    OpenVoucherScreen<TVendorOutlay>("Vendor_Outlay").StartForInvoice(vendorId, invoiceId, storeId, amount);
}

}  // namespace tallyra
