#pragma once
// The price request (Purchase_a_REQ / Purchase_b_REQ): the items a store wants prices for,
// with the vendors asked to quote (Purchase_Offers_Vend_Req, the form's further rows). Each
// line keeps the store's stock of the item and its sales over the last 30 days, taken when
// the item is entered. Requests are numbered over every store and post nothing; vendor
// offers import their items (Offer_Purchase_Edit.h), after which the request can no longer
// be deleted.
#include <string>

#include "purchasing/StockFigureLines.h"

namespace tallyra {

class TTStock;
class TUniMainModule;

class TPurchaseOrderPriceRequest final : public TStockFigureDocument {
public:
    explicit TPurchaseOrderPriceRequest(TUniMainModule& m);
    ~TPurchaseOrderPriceRequest() override;

    ui::TUniLabel lblStore{pnlHeader, "lblStore"}, lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"},
        lblRemarks{pnlHeader, "lblRemarks"}, lblVendors{pnlHeader, "lblVendors"};
    ui::TUniEdit xStore_id{pnlHeader, "xStore_id"}, xTrans_id{pnlHeader, "xTrans_id"},
        xTrans_date{pnlHeader, "xTrans_date"}, xRemarks{pnlHeader, "xRemarks"};
    ui::TUniDBLookupComboBox cbStore{pnlHeader, "cbStore"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"};

    // The calendar for the request's date.
    void PickDate();
    // The active-vendor picker for the current vendor row (Space in the vendor grid).
    void PickVendor();

protected:
    void OpenLookups() override;
    void ValidateHeader() override;
    void LineDefaults() override;
    void ValidateLine() override;
    void ExtraDefaults() override;
    void ValidateExtra() override;
    void CheckCanDelete() override;
    void DeleteDocument() override;
    void BeforeDropEmpty() override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
    void WireFields();
    // The vendor's code and names beside its number on the vendor row.
    void VendorShown();

    TReentryGuard vendorGuard_;
};

// The session's price request screen on a new request, after the Open right.
TPurchaseOrderPriceRequest& PurchaseOrderPriceRequest();

}  // namespace tallyra
