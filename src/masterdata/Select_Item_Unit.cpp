/*
 * Offers the units recorded for one item and passes the chosen one on by callback. The spec fixes
 * the query and columns, ShowSelectItemUnit narrows the query to the item, and CopyResult copies
 * the list's current row into the Selected fields.
 */
#include "masterdata/Select_Item_Unit.h"

#include "lib/Tx60ADODataSet.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec ItemUnitPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار وحدة الصنف";
    spec.CaptionE = "Select item unit";
    // LUnit keeps its unit number in Item_id, so the join matches that to Unit_id and not to an
    // item's code. Being an inner join, it leaves out a unit number that has no row in LUnit.
    spec.Select =
        "Select Items_units.Unit_id As Unit_id, LUnit.Name_a As Name_a, LUnit.Name_e As Name_e "
        "From Items_units Inner Join LUnit On Items_units.Unit_id = LUnit.Item_id";
    spec.KeyColumn = "Unit_id";
    spec.NameColumnA = "LUnit.Name_a";
    spec.NameColumnE = "LUnit.Name_e";
    spec.Columns = {{"Unit_id", "الرقم", "Unit", 80},
                    {"Name_a", "الاسم", "Arabic name", 200},
                    {"Name_e", "الاسم الانجليزي", "English name", 200}};
    return spec;
}

}  // namespace

TUniFormSelectItemUnit::TUniFormSelectItemUnit(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectItemUnit", ItemUnitPickerSpec()) {}

void TUniFormSelectItemUnit::CopyResult() {
    SelectedUnitId = int16_t(List.Current("Unit_id").AsInt());
    SelectedNameA = List.Current("Name_a").AsString();
    SelectedNameE = List.Current("Name_e").AsString();
}

TUniFormSelectItemUnit& UniFormSelectItemUnit() { return UniMainModule().Form<TUniFormSelectItemUnit>(); }

void ShowSelectItemUnit(const std::string& itemCode, TSelectItemUnitCallback callback) {
    TUniFormSelectItemUnit& picker = UniFormSelectItemUnit();
    // While the picker is open its item and condition stay as they are, so the list still fits the
    // caller that opened it.
    if (!picker.PickerShown()) {
        picker.ItemCode = itemCode;
        picker.SetCondition("Items_units.Item_id = ?", {itemCode});
    }
    ShowPickerWith(picker, std::move(callback));
}

void ShowSelectItemUnitForField(const TField& itemField, TSelectItemUnitCallback callback) {
    ShowSelectItemUnit(itemField.AsString(), std::move(callback));
}

}  // namespace tallyra
