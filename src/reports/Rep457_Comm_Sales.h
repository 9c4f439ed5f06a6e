#pragma once
// A commissary's sales: the undeleted, not postponed sales invoices of one sales
// representative in the user's stores, optionally within a period named in the title.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep457 : public TCriteriaReportForm {
public:
    explicit TRep457(TUniMainModule& module);

    TCodeCriterion CommIdlist{
        *this,     "CommIdlist", "اسم المندوب", "Commissary", "Select * From Commissary Order By Comm_id",
        "Comm_id", "Comm_name",  "Comm_name"};
    TDateCriterion Dates{*this, "DateRange", "خلال فترة", "Date range"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter date or date range."},
                         {5, "من فضلك اختر اسم المندوب .", "Please Select  commissary Name."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "457"; }
    // DateName: the period as its two dates show it, or two blanks without one.
    void AddVariables(TPrintVariables& variables) override;
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep457();

}  // namespace tallyra
