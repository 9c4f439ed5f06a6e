#pragma once
// The lines of one sales invoice that still have quantity to take back (sales return).
#include <cstdint>
#include <functional>

#include "masterdata/DocumentLinePicker.h"

namespace tallyra {

class TUniMainModule;

class TSalesSelectItem : public TDocumentLinePicker {
public:
    explicit TSalesSelectItem(TUniMainModule& module);
};

using TSalesSelectItemCallback = std::function<void(TSalesSelectItem&, ui::TModalResult)>;

void ShowSalesSelectItem(TSalesSelectItemCallback callback, int16_t storeId, int32_t transId, bool display);

}  // namespace tallyra
