/*
 * Lists invoices from Trans_a with the amount still due and keeps the id of the chosen one.
 * ListInvoices turns type, deletion and the caller's condition into the list's filter;
 * ShowSelectCustInvoice calls it with type 7 before ShowPickerWith, so the condition is in place
 * when the form is shown.
 */
#include "masterdata/Select_Cust_Invoice.h"

#include "lib/TextUtils.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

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

}  // namespace

TInvoicePickerForm::TInvoicePickerForm(TUniMainModule& module, std::string name, std::string captionA,
                                       std::string captionE)
    : TListPickerForm(module, std::move(name), InvoicePickerSpec(std::move(captionA), std::move(captionE))) {
    // Trans_datestr is not a column of the Select; it is made from Trans_date, which must stay
    // selected.
    AddDateTextField("Trans_datestr", "Trans_date");
}

void TInvoicePickerForm::CopyResult() { Trans_id = List.Current("Trans_id").AsInt(); }

void TInvoicePickerForm::ListInvoices(int16_t type, std::string condition, db::Params values) {
    if (PickerShown()) return;
    // The brackets keep an Or in the caller's condition from escaping the type and Deleted tests.
    // The condition replaces the Postponed test.
    std::string where = "(Trans_type = ?) And (Deleted = 0) And ";
    where += IsBlank(condition) ? "(Postponed = 0)" : "(" + condition + ")";
    // The type's placeholder comes first in the text, so its value must too: "Cust_id = ?" with 12
    // binds 7, 12.
    values.insert(values.begin(), int(type));
    SetCondition(where, std::move(values));
}

TUniFormCustInvoice::TUniFormCustInvoice(TUniMainModule& module)
    : TInvoicePickerForm(module, "FormCustInvoice", "اختيار فاتورة مبيعات", "Select sales invoice") {}

void ShowSelectCustInvoice(TCustInvoiceCallback callback, std::string condition, db::Params values) {
    TUniFormCustInvoice& picker = UniMainModule().Form<TUniFormCustInvoice>();
    picker.ListInvoices(7, std::move(condition), std::move(values));
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
