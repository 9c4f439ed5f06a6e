#pragma once
// The vendors' monthly ledger (see PartyLedger.h).
#include "reports/PartyLedger.h"

namespace tallyra {

class TRep424 : public TPartyLedgerForm {
public:
    explicit TRep424(TUniMainModule& module);
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep424();

}  // namespace tallyra
