// The pickers of this folder for the layers below it: a barcode that several items share
// lets the user choose among them (the engine finds the items), and Space in a document's
// grid opens the item or unit picker (the document form sits in the shared services).
#include "common/DocumentForm.h"
#include "engine/Items.h"
#include "masterdata/Select_Item.h"
#include "masterdata/Select_Item_Unit.h"

namespace tallyra {
namespace {

const bool installed = [] {
    SetItemPickerHook([](const std::string& condition, TItemChosen onChosen) {
        ShowSelectItemFiltered(
            [onChosen = std::move(onChosen)](TUniFormSelectItem& picker, ui::TModalResult result) {
                if (result == ui::mrOk && !picker.SelectedItemId.empty() && onChosen) onChosen(picker.SelectedItemId);
            },
            condition);
    });
    SetDocumentPickers({
        .PickItem =
            [](uint8_t mask, std::function<void(const std::string&)> chosen) {
                ShowSelectItem(
                    [chosen = std::move(chosen)](TUniFormSelectItem& picker, ui::TModalResult result) {
                        if (result == ui::mrOk && !picker.SelectedItemId.empty()) chosen(picker.SelectedItemId);
                    },
                    mask);
            },
        .PickItemUnit =
            [](const std::string& itemId, std::function<void(int16_t)> chosen) {
                ShowSelectItemUnit(
                    itemId, [chosen = std::move(chosen)](TUniFormSelectItemUnit& picker, ui::TModalResult result) {
                        if (result == ui::mrOk && picker.SelectedUnitId > 0) chosen(picker.SelectedUnitId);
                    });
            },
    });
    return true;
}();

}  // namespace
}  // namespace tallyra
