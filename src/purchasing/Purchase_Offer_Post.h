#pragma once
// The conversion of a vendor offer into a purchase order: the open offers (neither deleted
// nor converted) with their vendor; Convert asks, lets the user pick the order's store and
// writes the order in one unit of work: the offer claimed (of two conversions one wins),
// the order numbered as the order screen numbers them, its lines at the offer's cost less
// the discount with the picked store's stock figures, the offer marked converted with the
// order's number. A refusal anywhere leaves nothing of it.
#include <cstdint>

#include "common/FormSetup.h"
#include "common/QueryWindowSource.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

class TUniMainModule;

class TPurchaseOfferPosttoOrder final : public ui::TUniForm {
public:
    explicit TPurchaseOfferPosttoOrder(TUniMainModule& module);

    TQueryWindowSource List;  // the open offers
    ui::TUniPanel pnlTools{*this, "pnlTools"};
    ui::TUniButton btnPost{pnlTools, "btnPost"}, btnClose{pnlTools, "btnClose"};
    ui::TUniDBGrid G{*this, "G"};
    Tx60MsgHolder FX;

    // Reads the open offers again.
    void OpenLists();
    // Convert: the rights, the question, the store picker, then the conversion.
    void btnPostClick();
    // The conversion of the offer into an order of the store as one unit; the order's
    // number, or 0 after the refusal was shown.
    int32_t PostOfferToOrder(int32_t offer, int32_t store);

private:
    TUniMainModule& module_;
    TFormSetup Setup{*this};
};

// The command "PurchOfferPosttoOrder": the session's screen, after the Open right.
TPurchaseOfferPosttoOrder& PurchaseOfferPosttoOrder();

}  // namespace tallyra
