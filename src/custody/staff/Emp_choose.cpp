/*
 * Describes the employee list to the shared picker form and turns the chosen row into text. The
 * description is built in the constructor from the session's language; CopyResult later fills
 * SelectedEmpId.
 */
#include "custody/staff/Emp_choose.h"

#include "common/FieldConversions.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

TListPickerSpec EmployeePickerSpec(bool arabic) {
    TListPickerSpec spec;
    spec.CaptionA = "اختيار موظف";
    spec.CaptionE = "Empchoose";
    spec.Select = "Select Emp_id, Name_a, Name_e From Employees";
    spec.KeyColumn = "Emp_id";
    spec.NameColumnA = "Name_a";
    spec.NameColumnE = "Name_e";
    spec.Columns = {{"Emp_id", "رقم الموظف", "Emp. #", 90}, {kNameField, "اسم الموظف", "Employee name", 330}};
    spec.TypeAhead = true;
    // An English session therefore does not find an employee by his Arabic name.
    spec.ContainsColumns = {arabic ? "Name_a" : "Name_e"};
    spec.Sort = false;
    spec.EmptyMessage = false;
    spec.EmptyCloses = false;
    return spec;
}

}  // namespace

TEmpChoose::TEmpChoose(TUniMainModule& module)
    : TListPickerForm(module, "EmpChoose", EmployeePickerSpec(module.RTL())) {}

void TEmpChoose::CopyResult() {
    Variant id = List.Current("Emp_id");
    // Without a current row the text is emptied, so an earlier choice is not left behind.
    SelectedEmpId = id.IsNothing() ? std::string() : VarCurrText(id);
}

void ShowEmpChoose(TEmpChooseCallback callback) {
    ShowPickerWith(UniMainModule().Form<TEmpChoose>(), std::move(callback));
}

}  // namespace tallyra
