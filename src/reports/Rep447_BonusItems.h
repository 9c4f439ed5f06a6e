#pragma once
// Bonus items: the document lines that carry a bonus quantity, in purchases and their
// returns, sales and their returns, or both, of the user's chosen stores in a period typed
// as one or two dates, optionally of one item (its code or a barcode); in short or with
// each line's vendor, batch, expiry, cost, price and discounts.
#include <cstdint>

#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep447 : public TCriteriaReportForm {
public:
    explicit TRep447(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::List};  // C1 F1 B1 StoreName
    TItemCriterion Item{*this, "2", true};                        // C2 F2 B2 ItemName
    TDateCriterion Dates{*this, "", " مجال التاريخ", " Date range", TDateCriterion::TEntry::Typed};
    // No choice acts as the first.
    TStatusCriterion F8{*this,
                        "F8",
                        true,
                        {.all = {"مشتريات ومبيعات", "Purchase and Sales"},
                         .deleted = {"مشتريات", "Purchase"},
                         .undeleted = {"مبيعات", "Sales"},
                         .caption = {"النوع", "Type"}}};
    TCriteriaFlag C3{*this, "C3", "عرض التقرير تفصيلى", "View report in details"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {36, "رقم الصنف غير صحيح.", "Incorrect item number."},
                         {45, "رقم المستودع غير صحيح.", "Incorrect Store number."},
                     }};

    // The period of the last OK that got past the checks.
    int32_t DateA = 0, DateB = 0;

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return C3.Checked ? "447-1" : "447"; }
    // DateName (the period), QtyUnit 0, UNITNAM empty, QtyStart 0.
    void AddVariables(TPrintVariables& variables) override;
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep447();

}  // namespace tallyra
