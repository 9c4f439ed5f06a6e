/*
 * Sets up the shared list picker for assets: a fixed query and columns, narrowed by a state and by
 * the caller's own condition. ShowAssetSelect prepares the form before it is shown;
 * PickerConditions supplies the state's clause with its value, and CopyResult leaves the current
 * row's number in SelectedAssetId for the caller's callback to read.
 */
#include "custody/assets/Asset_Select.h"

#include "common/FieldConversions.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec AssetPickerSpec(bool arabic) {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار أصل";
    spec.CaptionE = "Asset select";
    // The inner join drops an asset whose Status_id has no row in L03.
    spec.Select =
        "Select Assets.Asset_id, Assets.Asset_name, Assets.Status_id, L03.Name_a As SNameA, L03.Name_e As SnameE "
        "From Assets Inner Join L03 On L03.Item_id = Assets.Status_id";
    spec.KeyColumn = "Asset_id";
    spec.NameColumnA = "Asset_name";
    spec.NameColumnE = "Asset_name";
    spec.Columns = {{"Asset_id", "#", "#", 70},
                    {"Asset_name", "الوصف", "Description", 320},
                    {arabic ? "SNameA" : "SnameE", "الحالة", "Status", 120}};
    spec.TypeAhead = true;
    spec.ContainsColumns = {"Asset_name"};
    spec.Sort = false;
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    return spec;
}

}  // namespace

TAssetSelect::TAssetSelect(TUniMainModule& module)
    : TListPickerForm(module, "AssetSelect", AssetPickerSpec(module.RTL())) {}

void TAssetSelect::CopyResult() { SelectedAssetId = VarAsInt(List.Current("Asset_id")); }

std::vector<std::string> TAssetSelect::PickerConditions(db::Params& values) const {
    // State 0 is a real filter, so only a negative number adds no clause.
    if (StateFilter < 0) return {};
    values.push_back(StateFilter);
    return {"Assets.Status_id = ?"};
}

void ShowAssetSelect(TAssetSelectCallback callback, int32_t stateFilter, std::string condition, db::Params values) {
    TAssetSelect& picker = UniMainModule().Form<TAssetSelect>();
    // A picker already on screen keeps its filter, condition and typed text; such a call only
    // passes on its callback.
    if (!picker.PickerShown()) {
        picker.StateFilter = stateFilter;
        picker.SelectedAssetId = 0;
        picker.xName.Text = "";
        picker.SetCondition(std::move(condition), std::move(values));
    }
    ShowPickerWith(picker, std::move(callback));
}

}  // namespace tallyra
