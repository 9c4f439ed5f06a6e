#pragma once
// The sales offer (quotation): a customer's items, quantities, prices and discounts with a
// validity date, in Offers_a and Offers_b. It moves no stock and posts nothing; the offer
// posting (Sales_Post.h) turns it into an invoice, after which it is frozen. Numbered over
// the whole table at its first save (numbers are unique across stores), priced from the
// unit's list price only, without tax. Deleting an offer with lines marks it, through the
// header's checks.
#include "sales/QuoteDocumentForm.h"

namespace tallyra {

class TOfferEdit final : public TQuoteDocument {
public:
    explicit TOfferEdit(TUniMainModule& m);

    ui::TUniLabel lblValid_end{pnlHeader, "lblValid_end"}, lblInvoice{pnlHeader, "lblInvoice"};
    ui::TUniEdit xValid_end{pnlHeader, "xValid_end"}, xInvoice_id{pnlHeader, "xInvoice_id"};

protected:
    void HeaderDefaults() override;
    // The quote's checks, then the end of validity: none (0), or a date not before the offer's.
    void ValidateHeader() override;
    void DeleteDocument() override;

private:
    static TDocumentMember Describe();
    void BuildLayout();
};

// The session's offer screen, on a new offer, after the Open right.
TOfferEdit& OfferEdit();

}  // namespace tallyra
