#pragma once
// The offer collection (Purchase_Offer_Collect_a / _b): the lines of several vendor offers
// side by side, sorted by item, unit and unit cost, to compare the vendors' prices. Its
// lines are references to offer lines (prices and quantities are always the offers'), added
// an offer at a time. "Delete highest cost" keeps, for every item and unit, only the lines at
// the lowest unit cost; "Create Order" turns what is left into one purchase order per vendor
// (PurchaseOfferOrders.h) and freezes the collection. It belongs to no store.
#include <cstdint>
#include <string>

#include "common/DocumentForm.h"
#include "platform/db/Connection.h"

namespace tallyra {

class TUniMainModule;

class TOfferPurchaseCollect final : public TDocumentForm {
public:
    explicit TOfferPurchaseCollect(TUniMainModule& m);
    ~TOfferPurchaseCollect() override;

    ui::TUniLabel lblNumber{pnlHeader, "lblNumber"}, lblDate{pnlHeader, "lblDate"}, lblRemarks{pnlHeader, "lblRemarks"},
        lblVendor{pnlHeader, "lblVendor"}, xVendorName{pnlHeader, "xVendorName"};
    ui::TUniEdit xTrans_id{pnlHeader, "xTrans_id"}, xTrans_date{pnlHeader, "xTrans_date"},
        xRemarks{pnlHeader, "xRemarks"};
    ui::TUniButton btnAddOffer{pnlTools, "btnAddOffer"}, btnCreateOrder{pnlTools, "btnCreateOrder"};
    ui::TUniButton btnDeleteHighest{Toolbar2, "btnDeleteHighest"};

    // "Add Offer": the offer picker, then the offer's lines (AddOffer).
    void AddPurchaseOffer();
    // The lines of the offer added to the current collection as one unit (saved first).
    void AddOffer(int32_t offer);
    // "Delete highest cost": every line dearer than the cheapest of its item and unit goes,
    // in one delete.
    void DeleteHighestCostLines();
    // "Create Order": the store picker, the question, then the orders (MakeOrders).
    void GeneratePurchaseOrder();
    // The orders of the current collection in the store; the message lists them.
    void MakeOrders(int32_t store);

private:
    static TDocumentMember Describe();
    void BuildLayout();
    // Whether the current collection may take offers, lose lines or make orders (saved, not
    // deleted, not converted).
    bool Changeable() const;

    TUniMainModule& module_;
};

// Removes, in one statement, every line of the collection whose offer line costs more
// (Item_Cost) than the cheapest line of the same item and unit; lines of one item in
// different units are never compared. Only priced lines of live offers compete
// (common/CollectedOfferLines.h): an unpriced line, a line of a deleted offer or of a gone
// offer line neither competes nor is removed. The number of lines removed.
int64_t DeleteDearerLines(db::Connection& db, int32_t collection);

// The session's collection screen on a new collection, after the Open right.
TOfferPurchaseCollect& OfferPurchaseCollect();

}  // namespace tallyra
