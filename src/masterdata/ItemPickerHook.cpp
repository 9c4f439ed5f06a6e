// A barcode that several items share lets the user choose among them: the engine finds the
// items, and the item picker of this folder lists them.
#include "engine/Items.h"
#include "masterdata/Select_Item.h"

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
    return true;
}();

}  // namespace
}  // namespace tallyra
