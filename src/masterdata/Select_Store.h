#pragma once
// The store picker: the stores the caller allows (the staff login offers the user's own
// stores), found by either name.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectStore : public TListPickerForm {
public:
    // Closes as it is made without a staff login or without the Open right on
    // "Select_Store".
    explicit TUniFormSelectStore(TUniMainModule& module);

    int16_t SelectedStoreId = 0;
    std::string SelectedStoreName, SelectedStoreNameE;

protected:
    void CopyResult() override;
};

using TSelectStoreCallback = std::function<void(TUniFormSelectStore&, ui::TModalResult)>;

TUniFormSelectStore& UniFormSelectStore();
// The stores meeting the condition (SQL with "?", empty for all), shown modally; an empty
// list shows "No records." and no picker.
void ShowSelectStore(TSelectStoreCallback callback, std::string condition = {}, db::Params values = {});
// The stores a user may work in, as the staff login and the main form's store button offer
// them.
void ShowSelectUserStore(TSelectStoreCallback callback, int32_t userId);

}  // namespace tallyra
