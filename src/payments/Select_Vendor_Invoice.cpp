#include "payments/Select_Vendor_Invoice.h"

#include "lib/TextUtils.h"
#include "masterdata/Select_Cust_Invoice.h"
#include "shell/MainModule.h"

namespace tallyra {

TUniFormVendorInvoice::TUniFormVendorInvoice(TUniMainModule& module)
    : TListPickerForm(module, "FormVendorInvoice",
                      InvoicePickerSpec("اختيار فاتورة مشتريات", "Select purchase invoice")) {
    AddDateTextField("Trans_datestr", "Trans_date");
}

void TUniFormVendorInvoice::CopyResult() { Trans_id = List.Current("Trans_id").AsInt(); }

void PickVendorInvoice(TVendorInvoiceCallback callback, std::string condition, db::Params values) {
    TUniFormVendorInvoice& picker = UniMainModule().Form<TUniFormVendorInvoice>();
    if (!picker.PickerShown()) {
        std::string where = "(Trans_type = 5) And (Deleted = 0) And ";
        where += IsBlank(condition) ? "(Postponed = 0)" : "(" + condition + ")";
        picker.SetCondition(where, std::move(values));
    }
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
