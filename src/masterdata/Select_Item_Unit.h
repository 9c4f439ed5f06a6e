#pragma once
// The picker of one item's units, with their names.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;
class TField;

class TUniFormSelectItemUnit : public TListPickerForm {
public:
    explicit TUniFormSelectItemUnit(TUniMainModule& module);

    std::string ItemCode;
    int16_t SelectedUnitId = 0;
    std::string SelectedNameA, SelectedNameE;

protected:
    void CopyResult() override;
};

using TSelectItemUnitCallback = std::function<void(TUniFormSelectItemUnit&, ui::TModalResult)>;

TUniFormSelectItemUnit& UniFormSelectItemUnit();
// An item without units shows "No records." and no picker; an open picker is brought to
// the front and keeps its first caller.
void ShowSelectItemUnit(const std::string& itemCode, TSelectItemUnitCallback callback);
void ShowSelectItemUnitForField(const TField& itemField, TSelectItemUnitCallback callback);

}  // namespace tallyra
