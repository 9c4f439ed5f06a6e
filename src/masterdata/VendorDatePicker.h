#pragma once
// A list picker narrowed by a vendor and a date (the purchase invoice search, the price
// request and offer pickers): a vendor box filled by the vendor picker ("..." or Space;
// Delete or Backspace clears it) and a date box filled by the calendar (likewise). Each
// change reads the list again with the member's conditions (PickerConditions), which read
// VendorCriterion() and ChosenDate().
#include <cstdint>
#include <string>

#include "common/ListPicker.h"

namespace tallyra {

class TUniMainModule;

class TVendorDatePicker : public TListPickerForm {
public:
    ui::TUniLabel lblVendor{pnlTop, "lblVendor"}, xVendorName{pnlTop, "xVendorName"}, lblDate{pnlTop, "lblDate"};
    ui::TUniEdit xVendor_Code{pnlTop, "xVendor_Code"}, xVendor_id{pnlTop, "xVendor_id"},
        xTrans_date{pnlTop, "xTrans_date"};
    ui::TUniButton btnPickVendor{pnlTop, "btnPickVendor"}, btnPickDate{pnlTop, "btnPickDate"};

    // The vendor or the date as its picker sets it (-1 or 0 clears it); the list is read again.
    void SetVendor(int32_t vendorId);
    void SetDate(int32_t yyyymmdd);
    int32_t ChosenDate() const { return date_; }
    // The chosen vendor's number, -1 for none (0 is the general vendor).
    int32_t VendorCriterion() const;

protected:
    // activeVendors: the vendor picker lists the active vendors only.
    TVendorDatePicker(TUniMainModule& module, std::string name, TListPickerSpec spec, bool activeVendors = false);
    // The form of that size with the boxes laid out at the top, and the list's date column
    // "Trans_datestr" (Trans_date as the session shows dates); the member calls
    // Setup.ApplyLanguage once its own texts are set.
    void PlaceCriteria(int width, int height);

private:
    void PickVendor();
    void PickDate();

    bool activeVendors_ = false;
    int32_t date_ = 0;
};

}  // namespace tallyra
