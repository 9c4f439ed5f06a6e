#pragma once
// Postponed sales bills of the user's stores not yet fully paid, with what is still due.
#include "reports/PostponedBills.h"

namespace tallyra {

class TRep455 : public TPostponedBillsForm {
public:
    explicit TRep455(TUniMainModule& module);

protected:
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "455"; }
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep455();

}  // namespace tallyra
