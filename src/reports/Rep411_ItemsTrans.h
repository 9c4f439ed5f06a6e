#pragma once
// The stock vouchers of a store (receiving, issue, adjustment and transfer vouchers) with
// their remarks and user, by numbers, kind, date range and deleted state: the twin of the
// additions and outlays report (Rep404_Additions_Outlay.h), vouchers without lines
// included.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep411 : public TCriteriaReportForm {
public:
    explicit TRep411(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::Ranges};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)"};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TCriteriaFlag C4{*this, "C4", "إدخال", "Addition"};
    TCriteriaFlag C5{*this, "C5", "إخراج", "Outlay", TRowPlace::SameRow};
    TCriteriaFlag C6{*this, "C6", "تسوية", "Adjustment", TRowPlace::SameRow};
    TCriteriaFlag C7{*this, "C7", "تحويل", "Transfer "};
    TStatusCriterion Status{*this, "Status", true,
                            TStatusTexts{.all = {"جميع السجلات", "All records"},
                                         .deleted = {"السجلات الملغاة فقط", "Deleted records only"},
                                         .undeleted = {"السجلات غير الملغاة فقط", "Undeleted records only"}}};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {43, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter transaction(s) number(s)."},
                         {45, "من فضلك أدخل رقم المستودع.", "Please, Enter the Store Number."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "411"; }
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep411();

}  // namespace tallyra
