#pragma once
// The vendor offer (Purchase_Offers_a / Purchase_Offers_b): one vendor's quotation, with
// quantity, bonus, unit price and discount per line, a header discount and extra cost, and
// the date it is valid up to. Each line keeps its unit cost, Item_Cost = Qty x (Cost -
// Disc_a) / (Qty + Bonus_Qty): what the offer collections compare. An offer may import the
// items of a price request once. It belongs to no store and posts nothing; converted into
// a purchase order (Purchase_Offer_Post.h) it is frozen.
#include <string>

#include "common/DocumentForm.h"

namespace tallyra {

class TTStock;
class TUniMainModule;

class TOfferPurchaseEdit final : public TDocumentForm {
public:
    explicit TOfferPurchaseEdit(TUniMainModule& m);
    ~TOfferPurchaseEdit() override;

    ui::TUniLabel lblDate{pnlHeader, "lblDate"}, lblNumber{pnlHeader, "lblNumber"}, lblVendor{pnlHeader, "lblVendor"},
        xVendorName{pnlHeader, "xVendorName"}, lblRequest{pnlHeader, "lblRequest"}, lblOrder{pnlHeader, "lblOrder"},
        lblValid{pnlHeader, "lblValid"}, lblGross{pnlHeader, "lblGross"}, lblDisc_a{pnlHeader, "lblDisc_a"},
        lblDisc_b{pnlHeader, "lblDisc_b"}, lblExtra{pnlHeader, "lblExtra"}, lblNet{pnlHeader, "lblNet"},
        lblRemarks{pnlHeader, "lblRemarks"};
    ui::TUniEdit xTrans_date{pnlHeader, "xTrans_date"}, xTrans_id{pnlHeader, "xTrans_id"},
        xVendor_ID{pnlHeader, "xVendor_ID"}, xVendor_Code{pnlHeader, "xVendor_Code"},
        xP_Offer_Req_ID{pnlHeader, "xP_Offer_Req_ID"}, xInvoice_id{pnlHeader, "xInvoice_id"},
        xValid_end{pnlHeader, "xValid_end"}, xItems_cost{pnlHeader, "xItems_cost"}, xDisc_a{pnlHeader, "xDisc_a"},
        xDisc_b{pnlHeader, "xDisc_b"}, xExtra_cost{pnlHeader, "xExtra_cost"}, xNet_cost{pnlHeader, "xNet_cost"},
        xRemarks{pnlHeader, "xRemarks"};
    ui::TUniButton btnDate{pnlHeader, "btnDate"}, btnVendor{pnlHeader, "btnVendor"};
    ui::TUniButton btnImport{pnlTools, "btnImport"};

    // The calendar for the offer's date; the validity follows it.
    void PickDate();
    // The active-vendor picker ("..." and Space in the vendor boxes).
    void PickVendor();
    // Import: the request picker, then the request's items and units as lines, once.
    void ImportPurchOfferRequestItems();
    // The import of that request into the current offer as one unit (the picker's answer).
    void ImportRequest(int32_t request);

protected:
    void HeaderDefaults() override;
    void ValidateHeader() override;
    void LineDefaults() override;
    void ValidateLine() override;
    void ReverseLine() override;
    void RecalcTotals() override;
    void CheckCanDelete() override;
    void ItemChosen(const std::string& itemId) override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
    void WireFields();
    TTStock& Stock();
    void VendorShown();
    void ItemEntered();
    void UnitEntered();
    void BarcodeItemChosen(const std::string& itemId);
    void ItemDefaults(const TTypedItem& typed);
    void LineDiscountFromAmount();
    void LineDiscountFromPercent();
    void HeaderDiscountFromAmount();
    void HeaderDiscountFromPercent();
    void ItemsCostChanged();

    TUniMainModule& module_;
    // One flag for the item, the discounts and the totals: a handler that sets a linked
    // field does not run the others, and the totals of a line's save leave the discount.
    TReentryGuard guard_;
    TReentryGuard vendorGuard_;
    bool deletingLine_ = false;
};

// The session's vendor offer screen on a new offer, after the Open right.
TOfferPurchaseEdit& OfferPurchaseEdit();

}  // namespace tallyra
