#pragma once
// The lines of one purchase invoice that still have quantity to send back (purchase return).
#include <cstdint>
#include <functional>

#include "masterdata/DocumentLinePicker.h"

namespace tallyra {

class TUniMainModule;

class TPurchaseSelectItem : public TDocumentLinePicker {
public:
    explicit TPurchaseSelectItem(TUniMainModule& module);
};

using TPurchaseSelectItemCallback = std::function<void(TPurchaseSelectItem&, ui::TModalResult)>;

// An empty list shows "No records." and ends the caller's action; no picker shows.
void ShowPurchaseSelectItem(TPurchaseSelectItemCallback callback, int16_t storeId, int32_t transId, bool display);

}  // namespace tallyra
