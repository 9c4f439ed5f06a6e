#pragma once
// The item picker: every item that passes the caller's filters, searched by the name of
// the session's language as the user types; the list starts empty.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectItem : public TListPickerForm {
public:
    explicit TUniFormSelectItem(TUniMainModule& module);

    bool FilterNotAsm = false;   // 1: no kits
    bool FilterAsmOnly = false;  // 2: kits only (ignored with FilterNotAsm)
    bool FilterCanBuy = false;   // 4
    bool FilterCanSell = false;  // 8
    // The four filters from bits 0 to 3 of a mask.
    void SetFilterMask(uint8_t mask);

    // The search box hidden and the list opened at once with the caller's condition alone.
    void UseConditionOnly(std::string condition, db::Params values);

    std::string SelectedItemId, SelectedNameA, SelectedNameE;

protected:
    void CopyResult() override;
    std::vector<std::string> PickerConditions(db::Params& values) const override;

private:
    bool conditionOnly_ = false;
};

using TSelectItemCallback = std::function<void(TUniFormSelectItem&, ui::TModalResult)>;

TUniFormSelectItem& UniFormSelectItem();
// The picker with the filters of the mask (1 no kits, 2 kits only, 4 can be bought, 8 can
// be sold), shown modally.
void ShowSelectItem(TSelectItemCallback callback, uint8_t mask);
// The items that meet the condition ("Item_id In (Select Item_ID From Items_Barcode
// Where BarCode = ?)" with its values) listed at once, without the search box. A failure
// to open is logged and nothing is shown.
void ShowSelectItemFiltered(TSelectItemCallback callback, std::string condition, db::Params values = {});

}  // namespace tallyra
