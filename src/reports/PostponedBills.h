#pragma once
// The postponed bills of the user's stores that are not yet fully paid (sales or purchase):
// the store, bill numbers and a period as criteria; undeleted bills paid by the postponed
// method whose amount paid is below their net, the user's own with RestrictUser. Each
// report says which kinds it lists and how it reads them.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TPostponedBillsForm : public TCriteriaReportForm {
public:
    TStoreCriterion Store{*this, TStoreCriterion::TEntry::List};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)"};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter transaction(s) number(s)."},
                         {7, "من فضلك أدخل رقم المستودع.", "Please,Enter the store number."},
                     }};

protected:
    // Kinds: the condition on the kinds of bill listed ("Trans_a.Trans_type In (7,11)").
    TPostponedBillsForm(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
                        std::string captionE, std::string kinds);
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;

private:
    std::string kinds_;
};

}  // namespace tallyra
