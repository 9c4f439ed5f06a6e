#pragma once
// The sales-invoice picker of the customer vouchers and the sales return: invoice number,
// date, net cost and the amount still due.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

// The invoice pickers' list (the sales invoices here, the purchase invoices of the
// payments): number, date as the session shows dates ("Trans_datestr", added by the
// picker), net cost and the amount still due, of Trans_a; no sort, an empty list shown.
TListPickerSpec InvoicePickerSpec(std::string captionA, std::string captionE);

class TUniFormCustInvoice : public TListPickerForm {
public:
    explicit TUniFormCustInvoice(TUniMainModule& module);

    // 0 until an invoice is chosen (and on an empty list).
    int32_t Trans_id = 0;

protected:
    void CopyResult() override;
};

using TCustInvoiceCallback = std::function<void(TUniFormCustInvoice&, ui::TModalResult)>;

// The sales invoices meeting the condition ("Cust_id = ?" with its values); without one
// the invoices that are not postponed. Deleted invoices are never listed.
void ShowSelectCustInvoice(TCustInvoiceCallback callback, std::string condition = {}, db::Params values = {});

}  // namespace tallyra
