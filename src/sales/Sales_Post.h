#pragma once
// Posting an offer to an invoice: the current store's open offers; "Convert" checks the
// stock of the chosen offer's items, asks for the book number and makes the invoice
// (PostOfferToInvoice), the offer then frozen with the invoice's number.
#include "sales/SalesPostForm.h"

namespace tallyra {

class TSalesPost final : public TSalesPostForm {
public:
    explicit TSalesPost(TUniMainModule& module);

protected:
    std::string ListSql() const override;
    bool HasLines(int16_t store, int32_t number) override;
    void CheckBeforeBook(int16_t store, int32_t number) override;
    int32_t Convert(int16_t store, int32_t number, double book) override;
};

// The command "SalesPost": the session's screen (a store needed).
TSalesPost& SalesPost();

}  // namespace tallyra
