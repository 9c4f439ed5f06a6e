#pragma once
// The purchase-invoice picker of the vendor vouchers and the purchase return: number,
// date, net cost and the amount still due of the purchase invoices that meet the caller's
// condition. Deleted invoices are never listed: their postings were taken back, so they
// take no payment and no return.
#include <cstdint>
#include <functional>
#include <string>

#include "masterdata/Select_Cust_Invoice.h"

namespace tallyra {

class TUniMainModule;

class TUniFormVendorInvoice : public TInvoicePickerForm {
public:
    explicit TUniFormVendorInvoice(TUniMainModule& module);
};

using TVendorInvoiceCallback = std::function<void(TUniFormVendorInvoice&, ui::TModalResult)>;

// The purchase invoices meeting the condition ("Vendor_id = ?" with its values), postponed
// ones included; without one, those that are not postponed. An empty list says "No
// records." and the picker still opens. An open picker is brought to the front instead.
void PickVendorInvoice(TVendorInvoiceCallback callback, std::string condition = {}, db::Params values = {});

}  // namespace tallyra
