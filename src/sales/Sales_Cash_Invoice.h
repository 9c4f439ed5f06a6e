#pragma once
// The cash sales invoice: sales to the cash customer (the setting CashCustomer, customer
// 0), type 7, paid in one step. Its lines are the credit invoice's without bonus, tax or
// rounding of the quantity and without the stock check before the engine's; the price is
// the unit's own. Pay turns the whole net cost into one receipt voucher of the cash
// customer, credited to the customer and debited to the cash box, and prints it; a paid
// invoice no longer changes. The screen opens only while CashCustomer is 0.
#include <cstdint>

#include "sales/SalesDocumentForm.h"

namespace tallyra {

class TSalesCashInvoice final : public TSalesDocument {
public:
    explicit TSalesCashInvoice(TUniMainModule& m);

    ui::TUniButton btnPay{pnlTools, "btnPay"};

    // The Pay button: the receipt written in the header's save, then printed.
    void Pay();

protected:
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void UpdateInvoiceLedger() override;
    void UpdatePayVoucher() override;
    void CheckCanEdit() override;
    void CheckCanDelete() override;
    void ShowHeaderState() override;

private:
    static TDocumentMember Describe();
    bool Paid();

    bool paying_ = false;
    int32_t paidReceipt_ = 0;  // the receipt the last Pay wrote
};

// The command's routine: the cash invoice screen while CashCustomer is 0, else the reason.
void OpenSalesCashInvoice();

}  // namespace tallyra
