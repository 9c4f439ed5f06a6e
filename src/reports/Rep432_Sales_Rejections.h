#pragma once
// Sales and returns: the sales invoices (type 7) and sales returns (type 8) of the user's
// stores, by numbers, a period, one customer, kind and deleted state; postponed invoices
// are left out only when no kind is ticked.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep432 : public TCriteriaReportForm {
public:
    explicit TRep432(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::List};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)"};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TPartyCriterion Customer{*this, "4", "عميل محدد", "Specific customer", CustomerParty()};
    TCriteriaFlag C5{*this, "C5", "الفواتير", "Invoices"};
    TCriteriaFlag C6{*this, "C6", "المرتجعات", "Rejections", TRowPlace::SameRow};
    TStatusCriterion Status{*this, "F5", false};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter transaction(s) number(s)."},
                         {5, "من فضلك أدخل التاريخ أو مجال الفترة.", "Please enter date or date range."},
                         {6, "رقم العميل غير صحيح.", "Incorrect customer number."},
                         {7, "من فضلك أدخل رقم المستودع.", "Please,Enter the store number."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "432"; }
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep432();

}  // namespace tallyra
