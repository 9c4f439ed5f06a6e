#pragma once
// The makers of assets (Makers). A new maker is numbered at its save; maker 0 is kept as
// it is. The key is read-only while an asset names the maker. Go to finds a maker by
// number or by the start of the name.
#include "custody/reports/AssetParties.h"

namespace tallyra {

class TMakersEdit : public TAssetPartyEdit {
public:
    explicit TMakersEdit(TUniMainModule& module);
};

// The command "MakersEdit": without the Open right of "Makers_Edit" the refusal is shown;
// an open form comes to the front; otherwise the session's form opens on a new maker.
void MakersEdit();

}  // namespace tallyra
