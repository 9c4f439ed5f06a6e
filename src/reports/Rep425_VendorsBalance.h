#pragma once
// The vendors' balances: each vendor's debits, credits and balance owed to it (CD =
// credits - debits), chosen by numbers, the active state, creditors or debitors, and a
// range of the balance.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep425 : public TCriteriaReportForm {
public:
    explicit TRep425(TUniMainModule& module);

    TPartyCriterion Vendor{*this, "1", "أكواد الموردين", "Vendor Code(s)", VendorParty(), TPartyEntry::List};
    TAmountRangeCriterion Range{*this, "F2", "F3", "حدود الرصيد", "Balance range"};
    TStatusCriterion Status{*this, "Status", true, ActiveStatusTexts()};
    TCriteriaList Balance{
        *this,
        "Balance",
        "نوع الرصيد",
        "Balance",
        {{"بدون تصنيف", "No category"}, {"الدائنون فقط", "Creditors only"}, {"المدينون فقط", "Debitors only"}}};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {7, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {8, "من فضلك حدد حالة السجلات.", "Please specify records status."},
                         {9, "من فضلك حدد نوع الرصيد.", "Please specify balance type."},
                         {10, "حدود الرصيد غير صحيحة.", "Incorrect Balance Range."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "425"; }
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep425();

}  // namespace tallyra
