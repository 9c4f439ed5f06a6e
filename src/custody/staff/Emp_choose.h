#pragma once
// The employee picker every custody screen chooses a custodian with: the employees by
// number, the search box matching inside the name of the session's language. OK (Enter,
// or a double click) hands back the current row's number as text; an empty list opens
// all the same, and OK then hands back "".
//
//     ShowEmpChoose([this](TEmpChoose& picker, ui::TModalResult r) {
//         if (r != ui::mrOk) return;
//         Currency emp = VarAsCurr(Variant(picker.SelectedEmpId));
//         if (emp > Currency()) SetCustodian(emp);
//     });
//
// The picker has no right of its own: the screen that opens it has tested its own.
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TEmpChoose : public TListPickerForm {
public:
    explicit TEmpChoose(TUniMainModule& module);

    // The chosen Emp_id as text ("17"); "" until a row is chosen.
    std::string SelectedEmpId;

protected:
    void CopyResult() override;
};

using TEmpChooseCallback = std::function<void(TEmpChoose&, ui::TModalResult)>;

// Gets or makes the session's picker, starting from the full list; an open picker is
// brought to the front and keeps its first caller.
void ShowEmpChoose(TEmpChooseCallback callback);

}  // namespace tallyra
