#pragma once
// The check-out and check-in reports: the asset movements of Trans_3 with the asset's and
// the employee's names, for a date range (today to today until the calendar is opened)
// and an employee. Without a range the check-out report lists every check-out, the
// check-in report every asset returned. Each is the session's one form, staying open to
// print again.
#include <string>

#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TC_Rep414 : public TCriteriaReportForm {
public:
    explicit TC_Rep414(TUniMainModule& module);

    TDateCriterion Dates{*this, "DateRange", "مجال التاريخ", "Date range"};
    TComboCriterion Employee{*this, "xEmployee", "xEmp", "الموظف", "Employee"};
    Tx60MsgHolder Fx{"Fx", {{1, "قم باختيار الموظف", "Please choose employee"}}};

protected:
    // The form of one of the two movements: DateColumn is the date it reports on.
    TC_Rep414(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
              std::string captionE, std::string dateColumn, std::string layout);
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return layout_; }
    // The condition when no range is ticked.
    virtual SqlCondition WithoutRange() const { return {}; }
    const std::string& DateColumn() const { return dateColumn_; }

private:
    std::string dateColumn_, layout_;
};

// Check-in: Trans_3.Date_in; without a range only the assets returned (Date_in > 0).
class TC_Rep415 : public TC_Rep414 {
public:
    explicit TC_Rep415(TUniMainModule& module);

protected:
    SqlCondition WithoutRange() const override { return {"Trans_3.Date_in > 0", {}}; }
};

// The entries: the Open right of "C_Rep_414" / "C_Rep_415" silently, then the form.
void PrintRepC_414();
void PrintRepC_415();

}  // namespace tallyra
