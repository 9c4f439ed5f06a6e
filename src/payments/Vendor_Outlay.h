#pragma once
// The vendor outlay (voucher type 6): a payment to a vendor against a purchase invoice, in
// cash or by cheque, also the purchase invoice's own payment; its cash reaches the cash box
// only when purchases affect it. The screen tests its own Add and Edit rights.
#include <cstdint>

#include "payments/VoucherForm.h"

namespace tallyra {

class TVendorOutlay final : public TVoucherForm {
public:
    explicit TVendorOutlay(TUniMainModule& module);
};

// The outlay TransId on the screen (a purchase invoice opens its own payment), after the
// Open right of "Vendor_Outlay".
void OpenVendorOutlayVoucher(int32_t transId);
// A new outlay to the vendor for the purchase invoice's due amount (the unpaid and
// postponed invoice lists), after the Open right: Source_type 5 whatever InvoiceType
// holds, Source_Store_id the invoice's store. A screen already changing a voucher keeps
// that change and asks for it to be saved or cancelled first.
void OpenVendorOutlayForInvoice(int16_t vendorId, int32_t invoiceId, int16_t invoiceType, int16_t storeId,
                                Currency amount);

}  // namespace tallyra
