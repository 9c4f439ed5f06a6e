#pragma once
// The asset sale report: the sold assets (state 2) with their buyers, for a sale-date
// range (today to today until the calendar is opened), a customer and an asset; without a
// range every sold asset with a sale date.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TC_Rep416 : public TCriteriaReportForm {
public:
    explicit TC_Rep416(TUniMainModule& module);

    TDateCriterion Dates{*this, "DateRange", "مجال التاريخ", "Date range"};
    TComboCriterion Customer{*this, "xCustomer", "xCust", "الجهة", "Customer"};
    TComboCriterion Asset{*this, "xchkAsset", "xAsset", "الاصل", "Asset"};
    Tx60MsgHolder Fx{
        "Fx", {{1, "قم باختيار الجهة", "Please choose customer"}, {2, "قم باختيار الاصل", "Please choose asset"}}};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "C_416"; }
};

// The Open right of "C_Rep_416" silently, then the form.
void PrintRepC_416();

}  // namespace tallyra
