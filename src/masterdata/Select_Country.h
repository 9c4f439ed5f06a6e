#pragma once
// The country picker: the countries of origin of items, found by either name, sorted by
// number or by name.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectCountry : public TListPickerForm {
public:
    explicit TUniFormSelectCountry(TUniMainModule& module);

    // 0 until a country is chosen (countries are numbered by their dialling codes).
    int16_t Item_id = 0;
    std::string Name_a, Name_e;

protected:
    void CopyResult() override;
};

using TSelectCountryCallback = std::function<void(TUniFormSelectCountry&, ui::TModalResult)>;

TUniFormSelectCountry& UniFormSelectCountry();
// An empty country list shows "No records." and no picker; an open picker is brought to
// the front and keeps its first caller.
void ShowSelectCountry(TSelectCountryCallback callback);

}  // namespace tallyra
