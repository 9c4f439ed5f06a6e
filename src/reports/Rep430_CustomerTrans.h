#pragma once
// The customer's statement: every sales invoice and return and every voucher of one
// customer in a period, after the opening balance, with the running balance (see
// AccountStatement.h). Its screen key, and so its open right, is the sales offers'
// ("Rep429_SalesOffers"), registered a second time with the statement's titles.
#include "reports/AccountStatement.h"

namespace tallyra {

class TRep430 : public TAccountStatement {
public:
    explicit TRep430(TUniMainModule& module);
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep430();

}  // namespace tallyra
