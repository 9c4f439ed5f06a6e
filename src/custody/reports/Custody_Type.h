#pragma once
// The custody types, edited in a grid. A type a custody item names (Custody_List) keeps
// its number and names and cannot be deleted.
#include "custody/reports/LookupGrid.h"

namespace tallyra {

class TCustodyType : public TLookupGrid {
public:
    explicit TCustodyType(TUniMainModule& module);
};

// The command "CustodyTypes": the Open right of "Custody_Type", silently, then the
// session's form.
void ShowCustodyType();

}  // namespace tallyra
