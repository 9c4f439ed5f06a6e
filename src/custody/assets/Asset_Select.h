#pragma once
// The asset picker the check-out, removal and sale screens choose an asset with: the
// assets by number with their state, kept to a state (below 0: any) and to the caller's
// condition, narrowed by the text typed, matched inside the description. OK (Enter or a
// double click) hands back the current row's number; an empty list opens all the same and
// OK then hands back 0.
//
//     ShowAssetSelect([this](TAssetSelect& picker, ui::TModalResult r) {
//         if (r == ui::mrOk && picker.SelectedAssetId > 0) SetAsset(picker.SelectedAssetId);
//     }, 0);                                                   // available assets
//     ShowAssetSelect(callback, -1, "Assets.Status_id = ? Or Assets.Status_id = ?", {0, 2});
//
// The picker has no right of its own: the screen that opens it has tested its own.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TAssetSelect : public TListPickerForm {
public:
    explicit TAssetSelect(TUniMainModule& module);

    // The state the list keeps to; below 0 any state.
    int32_t StateFilter = -1;
    // The chosen Asset_id; 0 until a row is chosen or when the list is empty.
    int32_t SelectedAssetId = 0;

protected:
    void CopyResult() override;
    std::vector<std::string> PickerConditions(db::Params& values) const override;
};

using TAssetSelectCallback = std::function<void(TAssetSelect&, ui::TModalResult)>;

// Opens the session's picker on the assets of the state (below 0: any) that meet the
// condition (SQL with "?" for each of values; empty: none).
void ShowAssetSelect(TAssetSelectCallback callback, int32_t stateFilter, std::string condition = {},
                     db::Params values = {});

}  // namespace tallyra
