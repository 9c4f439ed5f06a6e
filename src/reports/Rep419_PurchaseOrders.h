#pragma once
// The purchase orders of the user's stores: by stores, numbers, period, vendor and deleted
// state, in number order.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep419 : public TCriteriaReportForm {
public:
    explicit TRep419(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::Ranges};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)", true};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TPartyCriterion Vendor{*this, "4", "كود المورد", "Vendor Code", VendorParty()};
    TStatusCriterion Status{*this, "F5"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {5, "من فضلك أدخل رقم المستودع.", "Please, Enter the store number."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "419"; }
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep419();

}  // namespace tallyra
