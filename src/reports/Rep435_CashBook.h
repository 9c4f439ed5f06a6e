#pragma once
// The cash book: the cash vouchers of the box that are not deleted, in a period or all of
// them, with a running balance. Vouchers without a pay mode count as cash; which types
// move the box follows the setting PurchaseAffectCashBox.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep435 : public TCriteriaReportForm {
public:
    explicit TRep435(TUniMainModule& module);

    TDateCriterion Dates{*this, "DateRange", "خلال فترة", "Date range"};

    Tx60MsgHolder Fx{"Fx", {{4, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter date or date range."}}};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "435"; }
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep435();

}  // namespace tallyra
