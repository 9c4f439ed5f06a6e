#pragma once
// The conversion of a vendor offer into a purchase order: the open offers (neither deleted
// nor converted) with their vendor; Convert asks, lets the user pick the order's store and
// writes the order in one unit of work: the offer claimed (of two conversions one wins),
// the order numbered as the order screen numbers them, its lines at the offer's cost less
// the discount with the picked store's stock figures, the offer marked converted with the
// order's number. A refusal anywhere leaves nothing of it.
#include <cstdint>

#include "lib/Tx60MsgHolder.h"
#include "purchasing/PurchaseSourceList.h"

namespace tallyra {

class TUniMainModule;

// List: the open offers.
class TPurchaseOfferPosttoOrder final : public TPurchaseSourceList {
public:
    explicit TPurchaseOfferPosttoOrder(TUniMainModule& module);

    Tx60MsgHolder FX;

    // Reads the open offers again.
    void OpenLists() override;
    // Convert (also a double click): the rights, the question, the store picker, then the
    // conversion.
    void btnPostClick() override;
    // The conversion of the offer into an order of the store as one unit; the order's
    // number, or 0 after the refusal was shown.
    int32_t PostOfferToOrder(int32_t offer, int32_t store);

private:
    TUniMainModule& module_;
};

// The command "PurchOfferPosttoOrder": the session's screen, after the Open right.
TPurchaseOfferPosttoOrder& PurchaseOfferPosttoOrder();

}  // namespace tallyra
