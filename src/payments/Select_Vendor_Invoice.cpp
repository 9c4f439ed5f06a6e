/*
 * Offers purchase invoices through the shared invoice picker: the list is read for the caller's
 * condition first, then the form is shown with the callback.
 */
#include "payments/Select_Vendor_Invoice.h"

#include "masterdata/Select_Cust_Invoice.h"
#include "shell/MainModule.h"

namespace tallyra {

TUniFormVendorInvoice::TUniFormVendorInvoice(TUniMainModule& module)
    : TInvoicePickerForm(module, "FormVendorInvoice", "اختيار فاتورة مشتريات", "Select purchase invoice") {}

void PickVendorInvoice(TVendorInvoiceCallback callback, std::string condition, db::Params values) {
    TUniFormVendorInvoice& picker = UniMainModule().Form<TUniFormVendorInvoice>();
    // 5 is the invoice type, matching the Source_type given to new vendor receipts.
    picker.ListInvoices(5, std::move(condition), std::move(values));
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
