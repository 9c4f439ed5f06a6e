#pragma once
// The measurement unit picker: every unit, or the units one item has.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectUnits : public TListPickerForm {
public:
    explicit TUniFormSelectUnits(TUniMainModule& module);

    int16_t SelectedUnitId = 0;
    std::string SelectedNameA, SelectedNameE;

protected:
    void CopyResult() override;
};

using TSelectUnitsCallback = std::function<void(TUniFormSelectUnits&, ui::TModalResult)>;

TUniFormSelectUnits& UniFormSelectUnits();
// The units of the item (every unit for a blank code); an empty list shows "No records."
// and no picker.
void ShowSelectUnits(TSelectUnitsCallback callback, const std::string& itemCode);

}  // namespace tallyra
