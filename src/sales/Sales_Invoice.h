#pragma once
// The credit sales invoice (type 7; postponed type-11 invoices listed and numbered with
// it): a customer's sale of the current store. Saving the header numbers it, debits its
// net cost to the customer's monthly ledger and keeps the amount paid at once as the
// invoice's own receipt voucher (Vouchers type 0, credited to the customer, debited to the
// cash box). Lines take whole units out of stock with their bonus, priced from earlier
// sales, with the customer class's discount and the item's VAT, within the customer's
// credit limit and the store's stock. Every save, delete, payment and close is one unit of
// work: a refusal anywhere leaves stock, ledgers, vouchers and rows as they were.
#include "sales/SalesDocumentForm.h"

namespace tallyra {

class TSalesInvoice final : public TSalesDocument {
public:
    explicit TSalesInvoice(TUniMainModule& m);

    ui::TUniLabel lblBook{pnlHeader, "lblBook"}, lblCust{pnlHeader, "lblCust"}, lblCustName{pnlHeader, "lblCustName"},
        lblDriver{pnlHeader, "lblDriver"}, lblTax{pnlHeader, "lblTax"}, lblExtra{pnlHeader, "lblExtra"},
        lblAmount{pnlHeader, "lblAmount"}, lblRemainder{pnlHeader, "lblRemainder"}, xRemainder{pnlHeader, "xRemainder"};
    ui::TUniEdit xbook_id{pnlHeader, "xbook_id"}, xCust_id{pnlHeader, "xCust_id"}, xCust_Code{pnlHeader, "xCust_Code"},
        xTaxAmount{pnlHeader, "xTaxAmount"}, xTaxPercent{pnlHeader, "xTaxPercent"},
        xExtra_cost{pnlHeader, "xExtra_cost"}, xAmount{pnlHeader, "xAmount"};
    ui::TUniDBLookupComboBox cbDriver{pnlHeader, "cbDriver"};
    ui::TUniButton btnCust{pnlHeader, "btnCust"}, btnPrintVoucher{pnlHeader, "btnPrintVoucher"},
        btnPayVoucher{pnlHeader, "btnPayVoucher"};

    // The customer picker (the "..." button, Space in the customer's number or code box).
    void PickCustomer();
    // "Edit payment voucher": the own receipt on the receipts screen.
    void EditPayVoucher();
    // "..." beside the amount: the own receipt printed.
    void PrintPayVoucher();

protected:
    void OpenLookups() override;
    void HeaderDefaults() override;
    void HeaderAdded() override;
    void ValidateHeader() override;
    void UpdateInvoiceLedger() override;
    void UpdatePayVoucher() override;
    void CheckCanEdit() override;
    void CheckCanDelete() override;
    bool HasOnlyOwnVoucher() override;
    void UpdatePayButtons() override;
    void DeleteDocument() override;
    void BeforeDropEmpty() override;
    void LeavingDocument() override;
    void ReverseLine() override;
    void ShowHeaderState() override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
    void CustomerCodeEntered();
    void CustomerShown();
    void CheckCustomerCode();
    void ApplyHeaderTaxPercent();
    // An invoice of the cash customer left unpaid is paid in full (the setting
    // AutomaticInvoicePayment).
    void SettleCashCustomerInvoice();
    // Vouchers of the invoice: of these types, other than the own receipt unless ownToo.
    bool VouchersOfInvoice(bool ownToo);

    TReentryGuard customerGuard_;
    std::unique_ptr<Tx60ADODataSet> drivers_;
    std::unique_ptr<TDataSetSource> driversSource_;
};

// The session's credit sales invoice screen, on a new invoice, after the Open right.
TSalesInvoice& SalesInvoice();

}  // namespace tallyra
