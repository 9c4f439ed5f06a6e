#pragma once
// The purchase order (Purchase_a / Purchase_b, type 1): what the current store means to buy
// from one vendor. It moves no stock and touches no ledger. Each line keeps a snapshot of the
// item's stock in the order's store and of its sales over the last 30 days, taken when the
// item is entered. Orders are numbered over the whole table. An order converted into a
// purchase invoice (Purchase_Post.h) is posted and refuses every change until that invoice
// is deleted; a line with a delivered quantity refuses its own change and delete.
#include <memory>
#include <string>

#include "purchasing/StockFigureLines.h"

namespace tallyra {

class TTStock;
class TUniMainModule;

class TPurchaseOrder final : public TStockFigureDocument {
public:
    explicit TPurchaseOrder(TUniMainModule& m);
    ~TPurchaseOrder() override;

    // Header controls.
    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"},
        lblVendor{pnlHeader, "lblVendor"}, xVendorName{pnlHeader, "xVendorName"}, lblRemarks{pnlHeader, "lblRemarks"},
        lblInvoice{pnlHeader, "lblInvoice"}, lblCollection{pnlHeader, "lblCollection"},
        lblItems_cost{pnlHeader, "lblItems_cost"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_id{pnlHeader, "xTrans_id"},
        xTrans_date{pnlHeader, "xTrans_date"}, xVendor_Code{pnlHeader, "xVendor_Code"}, xRemarks{pnlHeader, "xRemarks"},
        xInvoice_id{pnlHeader, "xInvoice_id"}, xP_Offer_Coll_ID{pnlHeader, "xP_Offer_Coll_ID"},
        xItems_cost{pnlHeader, "xItems_cost"};
    ui::TUniDBLookupComboBox cbStore{pnlHeader, "cbStore"};
    ui::TUniButton btnVendor{pnlHeader, "btnVendor"}, btnDate{pnlHeader, "btnDate"};

    // The active-vendor picker ("..." and Space in the vendor box).
    void PickVendor();
    // The calendar for the order's date.
    void PickDate();

protected:
    void OpenLookups() override;
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void LineDefaults() override;
    void ValidateLine() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    bool LineCellReadOnly(int row, int col) override;
    void DeleteDocument() override;
    void BeforeDropEmpty() override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
    void AddLineColumns();
    void WireFields();
    // The vendor's code and names beside its number.
    void VendorShown();
    // A line the purchase invoices delivered against is left as it is, without a word.
    void RefuseDeliveredLine();

    TReentryGuard vendorGuard_;
};

// The session's purchase order screen on a new order, after the Open right.
TPurchaseOrder& PurchaseOrder();

}  // namespace tallyra
