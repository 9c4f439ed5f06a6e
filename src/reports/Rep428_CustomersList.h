#pragma once
// The customers' list (see PartyList.h).
#include "reports/PartyList.h"

namespace tallyra {

class TRep428 : public TPartyListForm {
public:
    explicit TRep428(TUniMainModule& module);
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep428();

}  // namespace tallyra
