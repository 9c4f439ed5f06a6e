#pragma once
// Posting a booking to an invoice: the current store's open bookings; "Convert" asks for
// the book number and makes the invoice (PostBookingToInvoice): each line's reservation
// becomes its issue, the booking frozen with the invoice's number. A web order keeps its
// delivery state here.
#include "sales/SalesPostForm.h"

namespace tallyra {

class TSalesPost2 final : public TSalesPostForm {
public:
    explicit TSalesPost2(TUniMainModule& module);

protected:
    std::string ListSql() const override;
    bool HasLines(int16_t store, int32_t number) override;
    int32_t Convert(int16_t store, int32_t number, double book) override;
};

// The command "SalesPost2": the session's screen (a store needed).
TSalesPost2& SalesPost2();

}  // namespace tallyra
