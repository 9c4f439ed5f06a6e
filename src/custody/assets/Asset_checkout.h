#pragma once
// The check-out screen: an available asset handed to an employee on a date. It opens on a
// new check-out; the asset comes from the picker of available assets (or by number), the
// employee from the employee picker, the date from the calendar. The save claims the asset
// (available to checked out) in the unit that writes the row, so two sessions never check
// one asset out twice; moving an open check-out to another asset frees the first. Deleting
// an open check-out frees its asset; a closed one stays as it is. Cancel closes the screen
// when no check-out remains.
#include "custody/assets/AssetCheckForm.h"

namespace tallyra {

class TAssetcheckout : public TAssetCheckForm {
public:
    explicit TAssetcheckout(TUniMainModule& module);

    // The pickers' OK: the row takes the asset or the employee.
    void SetAsset(int32_t assetId);
    void SetEmployee(Currency empId);

protected:
    void CheckRecord() override;
    void ShowRow() override;
};

// The command "Assetcheckout": the Open right, silently; an open screen comes to the front.
void ShowAssetcheckout();

}  // namespace tallyra
