/*
 * Lists purchase invoices that still owe money and hands the selected one to the payment screen.
 * The registered command checks for a branch, then the Open right, then reloads and shows the
 * session's form. The filter given to the base class decides what is listed, and Pay only passes
 * on the current row.
 */
#include "purchasing/Search_Not_Paied_purch_inv.h"

#include "common/Registries.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "payments/Payments.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Search_Not_Paied_purch_inv", "Not paied purchase invoices", "الفواتير الغير مدفوعة مشتريات");
    RegisterProc("SelectNotPaiedPurchaseInvoice", [] {
        if (CheckBranchSelected()) ShowNotPaiedPurchase();
    });
});

}  // namespace

// The comparison with Net_cost is strict: an invoice of 500 with 200 paid is listed, one with 500
// paid is not.
TNotPaiedPurchaseForm::TNotPaiedPurchaseForm(TUniMainModule& module)
    : TPurchaseInvoiceList(module, "NotPaiedPurchaseForm",
                           "a.Trans_type In (5, 10) And a.Amount < a.Net_cost And a.Deleted = 0 And a.Postponed = 0",
                           {}) {
    btnPay.SetBounds(124, 8, 110, 28);
    btnPay.OnClick = [this] { btnPayClick(); };
    Setup.Caption(*this, "الفواتير الغير مدفوعة مشتريات", "Not paied purchase invoices")
        .Caption(btnPay, "سداد", "Pay")
        .Text([this](const std::string& hint) { btnPay.Hint = hint; }, "عرض سند صرف", "Outlay voucher");
    InitList();
}

void TNotPaiedPurchaseForm::btnOkClick() { Close(); }

void TNotPaiedPurchaseForm::btnPayClick() {
    TListedInvoice invoice;
    // With no current invoice there is nothing to pay, so no outlay is opened.
    if (!CurrentInvoice(invoice)) return;
    OpenVendorOutlayForInvoice(invoice.vendor, invoice.number, invoice.type, invoice.store, invoice.due);
}

TNotPaiedPurchaseForm& ShowNotPaiedPurchase() {
    CheckOpenPermission("Search_Not_Paied_purch_inv");
    TNotPaiedPurchaseForm& form = UniMainModule().Form<TNotPaiedPurchaseForm>();
    form.OpenList();
    form.Show();
    return form;
}

}  // namespace tallyra
