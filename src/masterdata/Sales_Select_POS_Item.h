#pragma once
// The lines of one point-of-sale sale of one cashier that still have quantity to take back.
#include <cstdint>
#include <functional>

#include "masterdata/DocumentLinePicker.h"

namespace tallyra {

class TUniMainModule;

class TSalesSelectPOSItem : public TDocumentLinePicker {
public:
    explicit TSalesSelectPOSItem(TUniMainModule& module);
};

using TSalesSelectPOSItemCallback = std::function<void(TSalesSelectPOSItem&, ui::TModalResult)>;

void ShowSalesSelectPOSItem(TSalesSelectPOSItemCallback callback, int16_t storeId, int16_t cashierId, int32_t transId,
                            bool display);

}  // namespace tallyra
