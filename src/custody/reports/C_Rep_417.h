#pragma once
// The asset removal report: every removal (Trans_4) with its asset's name, for a date
// range (today to today until the calendar is opened) or all of them.
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TC_Rep417 : public TCriteriaReportForm {
public:
    explicit TC_Rep417(TUniMainModule& module);

    TDateCriterion Dates{*this, "DateRange", "مجال التاريخ", "Date range"};

protected:
    void CheckCriteria() override { Dates.Check(); }
    SqlCondition BuildCondition() override { return Dates.Criteria("Trans_4.Trans_Date"); }
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "C_417"; }
};

// The Open right of "C_Rep_417" silently, then the form.
void PrintRepC_417();

}  // namespace tallyra
