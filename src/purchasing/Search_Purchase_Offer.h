#pragma once
// The offer picker: the open vendor offers (neither deleted nor converted) with their
// vendor, narrowed by a vendor and a date. With neither the list is empty; a date alone
// lists every vendor's offers of that date; the general vendor (0) is a vendor like any
// other. OK gives the chosen offer's number, 0 on an empty list.
#include <cstdint>
#include <functional>

#include "masterdata/VendorDatePicker.h"

namespace tallyra {

class TSearchPurchaseOffers final : public TVendorDatePicker {
public:
    explicit TSearchPurchaseOffers(TUniMainModule& module);
    int32_t Trans_id = 0;

protected:
    void CopyResult() override;
    std::vector<std::string> PickerConditions(db::Params& values) const override;
};

using TSearchOffersCallback = std::function<void(TSearchPurchaseOffers&, ui::TModalResult)>;
void ShowSearchPurchaseOffers(TSearchOffersCallback callback);

}  // namespace tallyra
