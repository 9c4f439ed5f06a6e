#pragma once
// The vendors' list (see PartyList.h).
#include "reports/PartyList.h"

namespace tallyra {

class TRep417 : public TPartyListForm {
public:
    explicit TRep417(TUniMainModule& module);
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep417();

}  // namespace tallyra
