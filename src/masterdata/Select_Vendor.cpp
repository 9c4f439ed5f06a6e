/*
 * Offers vendors to choose from and passes the choice on by callback. ShowSelectVendor sets
 * whether only active vendors are wanted before the form is shown, and CopyResult takes over the
 * number, the code and both names.
 */
#include "masterdata/Select_Vendor.h"

#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec VendorPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار مورد";
    spec.CaptionE = "Select vendor";
    spec.Select = "Select Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE From Vendors";
    spec.KeyColumn = "Vendor_id";
    spec.NameColumnA = "Vendor_name";
    spec.NameColumnE = "Vendor_nameE";
    spec.Columns = {{"Vendor_id", "الرقم", "Vendor id", 60, false},
                    {"Vendor_Code", "كود المورد", "Vendor Code", 100},
                    {kNameField, "اسم المورد", "Vendor Name", 320}};
    // In SQL a null Is_active does not satisfy this test either, so such a vendor counts as
    // inactive.
    spec.ActiveOnlyCondition = "Is_active <> 0";
    spec.TypeAhead = true;
    spec.Find = true;
    spec.FindEitherName = true;
    spec.Refresh = true;
    spec.AddCommand = "VendorEdit";
    return spec;
}

}  // namespace

TUniFormSelectVendor::TUniFormSelectVendor(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectVendor", VendorPickerSpec()) {}

void TUniFormSelectVendor::CopyResult() {
    Variant id = List.Current("Vendor_id");
    // A row without a number gives -1 because 0 would mean the general vendor.
    Vendor_id = id.IsNothing() ? -1 : int16_t(id.AsInt());
    Vendor_Code = List.Current("Vendor_Code").AsString();
    Vendor_name = List.Current("Vendor_name").AsString();
    Vendor_nameE = List.Current("Vendor_nameE").AsString();
}

TUniFormSelectVendor& UniFormSelectVendor() { return UniMainModule().Form<TUniFormSelectVendor>(); }

int ShowSelectVendor(TSelectVendorCallback callback, bool activeOnly) {
    TUniFormSelectVendor& picker = UniFormSelectVendor();
    if (!picker.PickerShown()) picker.ActiveOnly = activeOnly;
    ShowPickerWith(picker, std::move(callback));
    // The result is the same whatever happens in the picker; the chosen vendor is in the object
    // the callback receives.
    return -1;
}

}  // namespace tallyra
