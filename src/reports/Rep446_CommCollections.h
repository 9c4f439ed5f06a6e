#pragma once
// A commissary's collections: every customer voucher one sales representative collected,
// whatever its type, optionally within a period; a deleted voucher is listed and marked,
// and left out of the totals by the layout.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep446 : public TCriteriaReportForm {
public:
    explicit TRep446(TUniMainModule& module);

    TCodeCriterion xComm{*this,     "xComm",     "المندوب",  "Commissary", "Select * From Commissary Order By Comm_id",
                         "Comm_id", "Comm_name", "Comm_name"};
    TDateCriterion Dates{*this, "1", "خلال فترة", "Date range"};

    Tx60MsgHolder Fx{"Fx", {{1, "قم باختيار المحصل", "Please select collector"}}};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "446"; }
    // CommName: the chosen commissary's name; DateName: the period as its two dates show
    // it, or two blanks without one.
    void AddVariables(TPrintVariables& variables) override;
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep446();

}  // namespace tallyra
