#pragma once
// Postponed purchase bills of the user's stores not yet fully paid, with what is still due
// to each vendor.
#include "reports/PostponedBills.h"

namespace tallyra {

class TRep456 : public TPostponedBillsForm {
public:
    explicit TRep456(TUniMainModule& module);

protected:
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "456"; }
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep456();

}  // namespace tallyra
