/*
 * Offers measurement units, either all of them or those recorded for one item. One form serves
 * both cases, and ShowSelectUnits picks between them by the condition it sets before showing it.
 */
#include "masterdata/Select_Units.h"

#include "lib/TextUtils.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec UnitsPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار الوحدة";
    spec.CaptionE = "Select unit";
    spec.Select = "Select Item_id, Name_a, Name_e From LUnit";
    spec.KeyColumn = "Item_id";
    spec.NameColumnA = "Name_a";
    spec.NameColumnE = "Name_e";
    spec.Columns = {{"Item_id", "الرقم", "item id", 80}, {kNameField, "الاسم", "Name", 300}};
    return spec;
}

}  // namespace

TUniFormSelectUnits::TUniFormSelectUnits(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectUnits", UnitsPickerSpec()) {}

void TUniFormSelectUnits::CopyResult() {
    SelectedUnitId = int16_t(List.Current("Item_id").AsInt());
    SelectedNameA = List.Current("Name_a").AsString();
    SelectedNameE = List.Current("Name_e").AsString();
}

TUniFormSelectUnits& UniFormSelectUnits() { return UniMainModule().Form<TUniFormSelectUnits>(); }

void ShowSelectUnits(TSelectUnitsCallback callback, const std::string& itemCode) {
    TUniFormSelectUnits& picker = UniFormSelectUnits();
    if (!picker.PickerShown()) {
        // A blank code must not reach the query as a value, where it would look for an item with
        // that code. With A1, only units whose number stands in Items_units for A1 are listed,
        // each one once even if the subquery gives its number twice.
        if (IsBlank(itemCode))
            picker.SetCondition({});
        else
            picker.SetCondition(
                "Item_id In (Select Items_units.Unit_id From Items_units Where Items_units.Item_id = ?)", {itemCode});
    }
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
