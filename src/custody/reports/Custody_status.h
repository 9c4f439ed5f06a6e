#pragma once
// The custody states, edited in a grid. A state a custody request names (Custody_b_REQ)
// keeps its number and names and cannot be deleted.
#include "custody/reports/LookupGrid.h"

namespace tallyra {

class TCustodystatus : public TLookupGrid {
public:
    explicit TCustodystatus(TUniMainModule& module);
};

// The command "Custodystatuss": the Open right of "Custody_status", silently, then the
// session's form.
void ShowCustodystatus();

}  // namespace tallyra
