/*
 * Finds items by typed name, or by a condition the caller supplies, and keeps the id and both
 * names of the chosen one. ShowSelectItem sets the mask's flags, which PickerConditions turns into
 * SQL conditions; ShowSelectItemFiltered hides the search box, opens the list first and then shows
 * it. Both leave the filters of a picker already on screen alone and end in ShowPickerWith.
 */
#include "masterdata/Select_Item.h"

#include "common/Registries.h"
#include "lib/LibraryDialogs.h"
#include "platform/rtl/Abort.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec ItemPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار صنف";
    spec.CaptionE = "Select item";
    spec.Select = "Select Item_id, Name_a, Name_e, Location From Items";
    spec.KeyColumn = "Item_id";
    spec.NameColumnA = "Name_a";
    spec.NameColumnE = "Name_e";
    spec.Columns = {{"Item_id", "الرقم", "Code", 110},
                    {kNameField, "الصنف", "Item", 320},
                    {"Location", "الموقع", "Location", 80, false}};
    spec.TypeAhead = true;
    spec.StartsEmpty = true;
    // A search without a match is ordinary while the user types, so it neither raises a message
    // nor closes the picker.
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    return spec;
}

}  // namespace

TUniFormSelectItem::TUniFormSelectItem(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectItem", ItemPickerSpec()) {}

// All four flags are set each time, so none is left from an earlier mask: 5 (1 + 4) gives no kits
// and can be bought.
void TUniFormSelectItem::SetFilterMask(uint8_t mask) {
    FilterNotAsm = mask & 1;
    FilterAsmOnly = mask & 2;
    FilterCanBuy = mask & 4;
    FilterCanSell = mask & 8;
}

void TUniFormSelectItem::UseConditionOnly(std::string condition, db::Params values) {
    conditionOnly_ = true;
    SetCondition(std::move(condition), std::move(values));
    xName.Visible = false;
    // The spec starts with an empty list that waits for typed text; with the box hidden, the list
    // has to be asked for here.
    SetListWanted(true);
}

// Mask 13 (1 + 4 + 8) gives Is_asm = 0, Can_buy <> 0 and Can_sell <> 0. None has a placeholder, so
// the params stay untouched.
std::vector<std::string> TUniFormSelectItem::PickerConditions(db::Params&) const {
    if (conditionOnly_) return {};
    std::vector<std::string> conditions;
    // A kit is either excluded or required, never both: "no kits" wins.
    if (FilterNotAsm)
        conditions.push_back("Is_asm = 0");
    else if (FilterAsmOnly)
        conditions.push_back("Is_asm <> 0");
    if (FilterCanBuy) conditions.push_back("Can_buy <> 0");
    if (FilterCanSell) conditions.push_back("Can_sell <> 0");
    return conditions;
}

void TUniFormSelectItem::CopyResult() {
    SelectedItemId = List.Current("Item_id").AsString();
    SelectedNameA = List.Current("Name_a").AsString();
    SelectedNameE = List.Current("Name_e").AsString();
}

TUniFormSelectItem& UniFormSelectItem() { return UniMainModule().Form<TUniFormSelectItem>(); }

namespace {
void ShowItemPicker(TUniFormSelectItem& picker, TSelectItemCallback callback) {
    ShowPickerWith(picker, std::move(callback));
}
}  // namespace

void ShowSelectItem(TSelectItemCallback callback, uint8_t mask) {
    TUniFormSelectItem& picker = UniFormSelectItem();
    if (!picker.PickerShown()) picker.SetFilterMask(mask);
    ShowItemPicker(picker, std::move(callback));
}

void ShowSelectItemFiltered(TSelectItemCallback callback, std::string condition, db::Params values) {
    try {
        TUniFormSelectItem& picker = UniFormSelectItem();
        if (!picker.PickerShown()) {
            picker.UseConditionOnly(std::move(condition), std::move(values));
            try {
                // Opened before it is shown, so a failing condition surfaces here; the form is
                // closed before the error goes on.
                picker.OpenList(true);
            } catch (...) {
                picker.Close();
                throw;
            }
        }
        ShowItemPicker(picker, std::move(callback));
    } catch (const SilentAbort&) {
        // This handler stands first so that an abort reaches the caller instead of being logged
        // below as a failure.
        throw;
    } catch (const std::exception& e) {
        // The barcode lookup goes on without the picker; the reason stays in the log.
        WriteDebugLog(std::string("ShowSelectItemFiltered: ") + e.what());
    }
}

}  // namespace tallyra
