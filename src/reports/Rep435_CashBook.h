#pragma once
// The cash book: the cash vouchers of the box that are not deleted, in a period or all of
// them, with the box's running balance: a period opens with what the box held at its start
// ("Opening": every earlier voucher the book counts), so each line's balance is the box's
// after it. Vouchers without a pay mode count as cash; which types move the box follows the
// setting PurchaseAffectCashBox as saved now.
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
    // The box before the period, in the rows' read unit.
    std::vector<TPrintDataSet> MoreQueries(const SqlCondition& where) override;
    void Compose(TPrintData& data) override;
    std::string LayoutName() override { return "435"; }

private:
    int32_t from_ = 0;  // the period's first day at the last confirm; 0 for every day
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep435();

}  // namespace tallyra
