#pragma once
// The purchase invoice (type 5; postponed type-10 invoices listed and numbered with it): what
// the current store bought from a vendor. Saving the header numbers it, credits its net cost
// to the vendor's monthly ledger and keeps the amount paid at once as the invoice's own
// vendor outlay voucher (Vouchers type 6: the vendor debited, the cash box credited when
// purchases move it). Lines add whole units, with their bonus, to the store's stock and the
// item ledger. A postponed invoice (type 10, or the Postponed flag) posts neither stock nor
// the vendor's credit: its release does. Every save, delete and close is one unit of work:
// a refusal anywhere leaves stock, ledgers, vouchers and rows as they were. Vouchers of
// other kinds that settle the invoice, and any quantity returned from it, freeze it.
//
// Files: the header here, the lines in Purchase_InvoiceLines.cpp, the own voucher in
// Purchase_InvoicePay.cpp.
#include <memory>
#include <string>

#include "common/DocumentForm.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

class TCashLedger;
class TTStock;
class TUniMainModule;
class Tx11AdoConnection;

class TPurchaseInvoice final : public TDocumentForm {
public:
    explicit TPurchaseInvoice(TUniMainModule& m);
    ~TPurchaseInvoice() override;

    // Header controls.
    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, lblNumber{pnlHeader, "lblNumber"}, lblBook{pnlHeader, "lblBook"},
        lblDate{pnlHeader, "lblDate"}, lblVendorInv{pnlHeader, "lblVendorInv"}, lblVendor{pnlHeader, "lblVendor"},
        xVendorName{pnlHeader, "xVendorName"}, lblRemarks{pnlHeader, "lblRemarks"}, lblTax{pnlHeader, "lblTax"},
        lblTaxPercent{pnlHeader, "lblTaxPercent"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_id{pnlHeader, "xTrans_id"}, xBook_Id{pnlHeader, "xBook_Id"},
        xTrans_date{pnlHeader, "xTrans_date"}, xVendor_Inv_id{pnlHeader, "xVendor_Inv_id"},
        xVendor_code{pnlHeader, "xVendor_code"}, xRemarks{pnlHeader, "xRemarks"}, xTaxAmount{pnlHeader, "xTaxAmount"},
        xTaxPercent{pnlHeader, "xTaxPercent"};
    ui::TUniDBLookupComboBox cbStore{pnlHeader, "cbStore"};
    ui::TUniButton btnPick{pnlHeader, "btnPick"}, btnPickDate{pnlHeader, "btnPickDate"};
    // The finance group.
    ui::TUniPanel grpFinance{pnlHeader, "grpFinance"};
    ui::TUniLabel lblGross{grpFinance, "lblGross"}, lblDisc_a{grpFinance, "lblDisc_a"},
        lblDisc_b{grpFinance, "lblDisc_b"}, lblExtra{grpFinance, "lblExtra"}, lblNet{grpFinance, "lblNet"},
        lblAmount{grpFinance, "lblAmount"}, lblRemainder{grpFinance, "lblRemainder"},
        xRemainder{grpFinance, "xRemainder"};
    ui::TUniEdit xItems_cost{grpFinance, "xItems_cost"}, xDisc_a{grpFinance, "xDisc_a"}, xDisc_b{grpFinance, "xDisc_b"},
        xExtra_cost{grpFinance, "xExtra_cost"}, xNet_cost{grpFinance, "xNet_cost"}, xAmount{grpFinance, "xAmount"};
    ui::TUniButton btnPay{grpFinance, "btnPay"}, btnPrintVoucher{grpFinance, "btnPrintVoucher"};
    // The current line's stock in the store, beside the line toolbar.
    ui::TUniLabel lblCurItemLedgerTitle{Toolbar2, "lblCurItemLedgerTitle"},
        lblCurItemLedger{Toolbar2, "lblCurItemLedger"};

    // The active-vendor picker ("..." and Space in the vendor code), only without lines.
    void PickVendor();
    // The calendar for the invoice's date, only without lines.
    void PickDate();
    // "Edit outlay voucher": the own voucher on the vendor outlay screen.
    void EditPayVoucher();
    // "...": the own voucher printed.
    void PrintPayVoucher();

protected:
    void OpenLookups() override;
    void HeaderDefaults() override;
    void ValidateHeader() override;
    int64_t NextNumber() override;
    void TakeUnitLocks() override;
    void UpdateInvoiceLedger() override;
    void UpdatePayVoucher() override;
    void CheckCanEdit() override;
    void CheckCanDelete() override;
    bool HasOnlyOwnVoucher() override;
    void UpdatePayButtons() override;
    void DeleteDocument() override;
    void BeforeDropEmpty() override;
    void HeaderShown() override;
    bool LinesLocked() override;

    // The lines (Purchase_InvoiceLines.cpp).
    void LineDefaults() override;
    void PrepareLine() override;
    void ValidateLine() override;
    void PostLineToStock() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void GetCurrentQty() override;
    void ItemChosen(const std::string& itemId) override;
    void LineSpace(const std::string& field) override;
    bool LineCellReadOnly(int row, int col) override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
    void WireHeaderFields();
    void ShowHeaderState();
    TTStock& Stock();
    TCashLedger& Cash();
    int16_t HeaderStore(bool stored = false);
    bool HeaderHasLines();

    // The vendor.
    // The one vendor of a code (its Vendor_id); nothing when no vendor or several have it.
    Variant VendorOfCode(const std::string& code);
    void VendorCodeEntered();
    void VendorShown();
    void CheckVendorCode();
    // Net_cost of the header's Items_cost, Extra_cost and Disc_a, rounded by the settings.
    Currency NetCostOfHeader();
    // Whether the invoice as stored (or as it is now) is posted to its vendor: a live type-5
    // invoice that is not postponed.
    bool PostsToVendor(bool stored);

    // The own voucher (Purchase_InvoicePay.cpp).
    Tx60ADODataSet& OwnVoucher(int32_t voucherId);
    // What the own voucher carries of Amount: Amount less the net cost of the live returns
    // naming the invoice.
    Currency VoucherShare(Currency amount);
    // Vouchers of the invoice: collecting slips and levelings, and outlays other than the
    // own one (all outlays with ownToo).
    bool OtherVouchers(bool ownToo);
    void RemoveOwnVoucher();

    // The lines' fields as the user changes them.
    void WireLineFields();
    void AddLineColumns();
    void ItemEntered();
    void UnitEntered();
    void SetUnitPrices();
    void CostEntered();
    void LineDiscountPercentEntered();
    void LineTaxPercentEntered();
    bool ItemUsesDates(const std::string& itemId);
    bool TypeTen(bool stored = false);
    // The line's order (Serial_id) delivery moved by qty; a refusal ends the save.
    void PostOrderLine(Currency qty, bool stored);

    TUniMainModule& module_;
    TReentryGuard headerGuard_, lineGuard_, vendorGuard_;
    std::unique_ptr<Tx60ADODataSet> voucher_;
};

// The session's purchase invoice screen, on a new invoice, after the Open right.
TPurchaseInvoice& PurchaseInvoice();

// The number of a new bought invoice, inside the unit that inserts it (under the numbering
// lock): one more than the highest of type 5 over all stores, past the numbers postponed
// (type 10) invoices hold.
int32_t NextPurchaseInvoiceNumber(Tx11AdoConnection& conn);
// Purchases receive whole units: a quantity typed on an invoice line or carried over from
// an order is rounded by this one rule (to the nearest whole number, halves to even).
Currency BoughtQuantity(Currency qty);

}  // namespace tallyra
