#pragma once
// The unpaid purchase invoices: bought and postponed-type invoices of every store whose paid
// amount is below their net cost, neither deleted nor postponed. Pay opens a vendor outlay
// for the current invoice's due amount; OK closes the list. The screen writes nothing.
#include "purchasing/PurchaseInvoiceList.h"

namespace tallyra {

class TNotPaiedPurchaseForm final : public TPurchaseInvoiceList {
public:
    explicit TNotPaiedPurchaseForm(TUniMainModule& module);

    ui::TUniButton btnPay{pnlTools, "btnPay"};

    void btnOkClick() override;
    // A new vendor outlay for the current invoice's due amount (while the outlay screen is
    // part of the program; it tests its own right).
    void btnPayClick();
};

// The command "SelectNotPaiedPurchaseInvoice": the Open right, then the session's list.
TNotPaiedPurchaseForm& ShowNotPaiedPurchase();

}  // namespace tallyra
