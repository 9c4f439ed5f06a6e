// The staff login and the main form's store button choose the session's store with the
// store picker, limited to the stores allowed to the user; the settings screen chooses
// among every store.
#include "masterdata/Select_Store.h"
#include "shell/MainForm.h"

namespace tallyra {
namespace {

const bool registered = [] {
    RegisterUserStorePicker([](int32_t userId, std::function<void(const TStoreChoice&)> onChosen) {
        auto chosen = [onChosen = std::move(onChosen)](TUniFormSelectStore& picker, ui::TModalResult result) {
            if (result == ui::mrOk)
                onChosen({picker.SelectedStoreId, picker.SelectedStoreName, picker.SelectedStoreNameE});
        };
        if (userId == kEveryStore)
            ShowSelectStore(std::move(chosen));
        else
            ShowSelectUserStore(std::move(chosen), userId);
    });
    return true;
}();

}  // namespace
}  // namespace tallyra
