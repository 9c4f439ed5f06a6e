#pragma once
// The request picker: the open price requests of every store (neither deleted nor posted),
// narrowed by a vendor (the requests sent to that vendor) and a date (requests of exactly
// that date); with both, both must hold. OK gives the chosen request's number, 0 on an
// empty list.
//
//     ShowSearchPurchaseOffersRequest([](TSearchPurchaseOffersRequest& p, ui::TModalResult r) {
//         if (r == ui::mrOk && p.Trans_id != 0) Import(p.Trans_id);
//     });
#include <cstdint>
#include <functional>

#include "masterdata/VendorDatePicker.h"

namespace tallyra {

class TSearchPurchaseOffersRequest final : public TVendorDatePicker {
public:
    explicit TSearchPurchaseOffersRequest(TUniMainModule& module);
    int32_t Trans_id = 0;

protected:
    void CopyResult() override;
    std::vector<std::string> PickerConditions(db::Params& values) const override;
};

using TSearchRequestCallback = std::function<void(TSearchPurchaseOffersRequest&, ui::TModalResult)>;
void ShowSearchPurchaseOffersRequest(TSearchRequestCallback callback);

}  // namespace tallyra
