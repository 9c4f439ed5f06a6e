#pragma once
// The point of sale's sales and returns: its invoices (7) or returns (8) by store (all of
// the user's stores when the store box is cleared), numbers, period and deleted state,
// only the user's own with RestrictUser.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep453 : public TCriteriaReportForm {
public:
    explicit TRep453(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::List, true};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)"};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TCriteriaChoice Kind{*this, "Kind", "النوع", "Kind", {{"الفواتير", "Invoices"}, {"المرتجعات", "Rejections"}}};
    TStatusCriterion Status{*this, "F5", false};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter transaction(s) number(s)."},
                         {5, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter date or date range."},
                         {7, "من فضلك أدخل رقم المستودع.", "Please,Enter the store number."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "453"; }
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep453();

}  // namespace tallyra
