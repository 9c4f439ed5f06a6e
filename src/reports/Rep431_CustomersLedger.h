#pragma once
// The customers' monthly ledger (see PartyLedger.h).
#include "reports/PartyLedger.h"

namespace tallyra {

class TRep431 : public TPartyLedgerForm {
public:
    explicit TRep431(TUniMainModule& module);
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep431();

}  // namespace tallyra
