#pragma once
// The sales-invoice picker of the customer vouchers and the sales return: invoice number,
// date, net cost and the amount still due.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

// The invoice pickers (the sales invoices here, the purchase invoices of the payments):
// number, date as the session shows dates, net cost and the amount still due, of Trans_a;
// no sort, an empty list shown after "No records.".
class TInvoicePickerForm : public TListPickerForm {
public:
    TInvoicePickerForm(TUniMainModule& module, std::string name, std::string captionA, std::string captionE);

    // 0 until an invoice is chosen (and on an empty list).
    int32_t Trans_id = 0;

    // Lists the live invoices of the type meeting the condition ("Cust_id = ?" with its
    // values), or without one those that are not postponed; a picker being shown keeps its
    // list. A deleted invoice's postings were taken back: it takes no voucher or return.
    void ListInvoices(int16_t type, std::string condition, db::Params values);

protected:
    void CopyResult() override;
};

class TUniFormCustInvoice : public TInvoicePickerForm {
public:
    explicit TUniFormCustInvoice(TUniMainModule& module);
};

using TCustInvoiceCallback = std::function<void(TUniFormCustInvoice&, ui::TModalResult)>;

// The sales invoices meeting the condition ("Cust_id = ?" with its values); without one
// the invoices that are not postponed. Deleted invoices are never listed.
void ShowSelectCustInvoice(TCustInvoiceCallback callback, std::string condition = {}, db::Params values = {});

}  // namespace tallyra
