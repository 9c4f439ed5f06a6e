#include "masterdata/Select_Cust_Invoice.h"

#include "lib/TextUtils.h"
#include "shell/MainModule.h"

namespace tallyra {

TListPickerSpec InvoicePickerSpec(std::string captionA, std::string captionE) {
    TListPickerSpec spec;
    spec.CaptionA = std::move(captionA);
    spec.CaptionE = std::move(captionE);
    spec.Select = "Select Trans_id, Trans_date, Net_cost, Net_cost - Amount As Due From Trans_a";
    spec.KeyColumn = "Trans_id";
    spec.Columns = {{"Trans_id", "رقم الفاتورة", "Inv. no.", 90},
                    {"Trans_datestr", "التاريخ", "Date", 100},
                    {"Net_cost", "القيمة", "Cost", 100, true, "#,##0.00"},
                    {"Due", "المستحق", "Due", 100, true, "#,##0.00"}};
    spec.Sort = false;
    spec.EmptyCloses = false;
    return spec;
}

TUniFormCustInvoice::TUniFormCustInvoice(TUniMainModule& module)
    : TListPickerForm(module, "FormCustInvoice", InvoicePickerSpec("اختيار فاتورة مبيعات", "Select sales invoice")) {
    AddDateTextField("Trans_datestr", "Trans_date");
}

void TUniFormCustInvoice::CopyResult() { Trans_id = List.Current("Trans_id").AsInt(); }

void ShowSelectCustInvoice(TCustInvoiceCallback callback, std::string condition, db::Params values) {
    TUniFormCustInvoice& picker = UniMainModule().Form<TUniFormCustInvoice>();
    if (!picker.PickerShown()) {
        // A deleted invoice's stock and ledger were already reversed: it takes no voucher or return.
        std::string where = "(Trans_type = 7) And (Deleted = 0) And ";
        where += IsBlank(condition) ? "(Postponed = 0)" : "(" + condition + ")";
        picker.SetCondition(where, std::move(values));
    }
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
