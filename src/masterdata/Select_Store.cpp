/*
 * Offers stores to choose from, either those meeting a condition from the caller or those allowed
 * to one user. ShowSelectUserStore only builds a condition and goes through ShowSelectStore, so
 * both share the same form and the same test of rights.
 */
#include "masterdata/Select_Store.h"

#include "common/UserRights.h"
#include "platform/rtl/Abort.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec StorePickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار المخزن";
    spec.CaptionE = "Select Store ";
    // Both names are selected although the grid has one name column, because CopyResult reads
    // both.
    spec.Select = "Select Store_id, Store_name, Store_nameE From Stores";
    spec.KeyColumn = "Store_id";
    spec.NameColumnA = "Store_name";
    spec.NameColumnE = "Store_nameE";
    spec.Columns = {{"Store_id", "رقم المخزن", "Store id", 90}, {kNameField, "اسم المخزن", "Store name", 300}};
    spec.Find = true;
    spec.FindEitherName = true;
    return spec;
}

}  // namespace

TUniFormSelectStore::TUniFormSelectStore(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectStore", StorePickerSpec()) {
    // The test stands in the constructor, so a picker got straight from UniFormSelectStore meets
    // it too.
    if (!HasPermission("Select_Store", "Open")) Abort();
}

void TUniFormSelectStore::CopyResult() {
    SelectedStoreId = int16_t(List.Current("Store_id").AsInt());
    SelectedStoreName = List.Current("Store_name").AsString();
    SelectedStoreNameE = List.Current("Store_nameE").AsString();
}

TUniFormSelectStore& UniFormSelectStore() { return UniMainModule().Form<TUniFormSelectStore>(); }

void ShowSelectStore(TSelectStoreCallback callback, std::string condition, db::Params values) {
    TUniFormSelectStore& picker = UniFormSelectStore();
    if (!picker.PickerShown()) picker.SetCondition(std::move(condition), std::move(values));
    ShowPickerWith(picker, std::move(callback));
}

void ShowSelectUserStore(TSelectStoreCallback callback, int32_t userId) {
    // A user without rows in Stores_user gets an empty list, not every store.
    ShowSelectStore(std::move(callback),
                    "Store_id In (Select Stores_user.Store_id From Stores_user Where Stores_user.User_id = ?)",
                    {userId});
}

}  // namespace tallyra
