#pragma once
// The check-in screen: the check-out rows, each completed by its check-in date. Only the
// date of an open check-out is entered; the save asks first (the asset named) and then, in
// one unit, writes the date of a row still open and makes the asset available again.
// Deleting an open check-out frees its asset here too; a closed one is refused. New rows
// are made on the check-out screen only.
#include "custody/assets/AssetCheckForm.h"

namespace tallyra {

class TAssetcheckin : public TAssetCheckForm {
public:
    explicit TAssetcheckin(TUniMainModule& module);

    // Save: the confirmation, the save in its Yes.
    void ConfirmSave();

protected:
    void CheckRecord() override;
    void AfterSaveInUnit() override;
    void ShowRow() override;

private:
    bool saidEmpty_ = false;
};

// The command "Assetcheckin": the Open right, silently; an open screen comes to the front.
void ShowAssetcheckin();

}  // namespace tallyra
