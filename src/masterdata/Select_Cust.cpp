/*
 * Offers the rows of Customers as a pick list and keeps the chosen one on the form. The spec
 * configures the shared list picker, CopyResult moves the list's current row into the form's
 * fields, and ShowSelectCust sets the active-only choice before it hands form and callback to
 * ShowPickerWith. The result travels in the form's fields, not in a return value.
 */
#include "masterdata/Select_Cust.h"

#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec CustPickerSpec() {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار عميل";
    spec.CaptionE = "Select customer";
    spec.Select = "Select Cust_id, Cust_Code, Cust_name, Cust_nameE From Customers";
    spec.KeyColumn = "Cust_id";
    spec.NameColumnA = "Cust_name";
    spec.NameColumnE = "Cust_nameE";
    spec.Columns = {{"Cust_id", "الرقم", "Cust id", 60, false},
                    {"Cust_Code", "كود العميل", "Customer Code", 100},
                    {kNameField, "اسم العميل", "Customer Name", 320}};
    spec.ActiveOnlyCondition = "Is_active <> 0";
    spec.TypeAhead = true;
    spec.Find = true;
    spec.FindEitherName = true;
    spec.Sort = false;
    spec.Refresh = true;
    spec.AddCommand = "CusTuniEdit";
    return spec;
}

}  // namespace

TUniFormSelectCust::TUniFormSelectCust(TUniMainModule& module)
    : TListPickerForm(module, "FormSelectCust", CustPickerSpec()) {}

void TUniFormSelectCust::CopyResult() {
    Variant id = List.Current("Cust_id");
    // An id without a value becomes -1, because 0 is itself a customer.
    Cust_id = id.IsNothing() ? -1 : int16_t(id.AsInt());
    Cust_Code = List.Current("Cust_Code").AsString();
    Cust_name = List.Current("Cust_name").AsString();
    Cust_nameE = List.Current("Cust_nameE").AsString();
}

TUniFormSelectCust& UniFormSelectCust() { return UniMainModule().Form<TUniFormSelectCust>(); }

int ShowSelectCust(TSelectCustCallback callback, bool activeOnly) {
    TUniFormSelectCust& picker = UniFormSelectCust();
    // A picker on screen keeps the filter of the call that opened it.
    if (!picker.PickerShown()) picker.ActiveOnly = activeOnly;
    ShowPickerWith(picker, std::move(callback));
    return -1;
}

}  // namespace tallyra
