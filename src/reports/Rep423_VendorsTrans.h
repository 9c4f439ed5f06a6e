#pragma once
// The vendor's statement: every purchase invoice and return and every voucher of one
// vendor in a period, after the opening balance, with the running balance (see
// AccountStatement.h).
#include "reports/AccountStatement.h"

namespace tallyra {

class TRep423 : public TAccountStatement {
public:
    explicit TRep423(TUniMainModule& module);

protected:
    // Also the vendor's code and the period as typed ("DateName").
    void AddVariables(TPrintVariables& variables) override;
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep423();

}  // namespace tallyra
