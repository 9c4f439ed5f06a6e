#pragma once
// The asset classes (L05), edited in a grid; both names are unique. A class an asset names
// keeps its number and names; a class an asset or an information item (L02) names cannot
// be deleted, so a number given again never inherits the old class's items.
#include "custody/reports/LookupGrid.h"

namespace tallyra {

class TList05 : public TLookupGrid {
public:
    explicit TList05(TUniMainModule& module);

protected:
    void CheckDeletion() override;
};

// The command "List05": the Open right of "List05", silently, then the session's form.
void ShowList05();

}  // namespace tallyra
