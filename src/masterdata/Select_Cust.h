#pragma once
// The customer picker: customers (the active ones when asked), typed-ahead by the name of
// the session's language, found by either name.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectCust : public TListPickerForm {
public:
    explicit TUniFormSelectCust(TUniMainModule& module);

    // -1 until a customer is chosen: customer 0 is the cash customer.
    int16_t Cust_id = -1;
    std::string Cust_Code, Cust_name, Cust_nameE;

protected:
    void CopyResult() override;
};

using TSelectCustCallback = std::function<void(TUniFormSelectCust&, ui::TModalResult)>;

TUniFormSelectCust& UniFormSelectCust();
// An open customer picker is brought to the front and keeps its first caller. Returns -1.
int ShowSelectCust(TSelectCustCallback callback, bool activeOnly);

}  // namespace tallyra
