#pragma once
// The vendor picker: vendors (the active ones when asked), typed-ahead by the name of the
// session's language, found by either name.
#include <cstdint>
#include <functional>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TUniFormSelectVendor : public TListPickerForm {
public:
    explicit TUniFormSelectVendor(TUniMainModule& module);

    // -1 until a vendor is chosen: vendor 0 is the general vendor.
    int16_t Vendor_id = -1;
    std::string Vendor_Code, Vendor_name, Vendor_nameE;

protected:
    void CopyResult() override;
};

using TSelectVendorCallback = std::function<void(TUniFormSelectVendor&, ui::TModalResult)>;

TUniFormSelectVendor& UniFormSelectVendor();
// An open vendor picker is brought to the front and keeps its first caller. Returns -1.
int ShowSelectVendor(TSelectVendorCallback callback, bool activeOnly);

}  // namespace tallyra
