#pragma once
// The dealers assets are bought from (Dealers). A new dealer takes its number when it is
// made (the next number again at the save, when another user took it meanwhile). Cancel
// on a table without dealers closes the form. Go to finds a dealer by number.
#include "custody/reports/AssetParties.h"

namespace tallyra {

class TDealersEdit : public TAssetPartyEdit {
public:
    explicit TDealersEdit(TUniMainModule& module);

protected:
    void SetDefaults() override;
    void CheckRecord() override;

private:
    Variant proposed_;  // the number the new record was given when it was made
};

// The command "DealersEdit": without the Open right of "Dealers_Edit" the refusal is
// shown; an open form comes to the front; otherwise the session's form opens on a new
// dealer.
void DealersEdit();

}  // namespace tallyra
