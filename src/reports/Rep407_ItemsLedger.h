#pragma once
// The monthly item ledger of a store (each item's opening, received, issued and closing
// quantity per month) for one month or a period of months, by items, groups and vendors,
// optionally grouped by item group, in the base unit or in a unit of one item.
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Currency.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep407_ : public TCriteriaReportForm {
public:
    explicit TRep407_(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::Ranges};
    TItemCriterion Item{*this, "2", true, true};
    TGroupCriterion Group{*this, "3"};
    TPartyCriterion Vendor{*this, "4", "موردين محددين", "Specific vendor(s)", VendorParty(), true};
    TMonthRangeCriterion Period{*this};
    TCriteriaFlag C5{*this, "C5", "عرض التقرير حسب المجموعات", "View report by groups"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "رقم المستودع غير صحيح.", "Incorrect store number."},
                         {20, "رقم المجموعة غير صحيح.", "Incorrect group number."},
                         {21, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {36, "رقم الصنف غير صحيح.", "Incorrect item number."},
                         {91, "الشهر غير صحيح.", "Incorrect month."},
                         {92, "السنة غير صحيحة.", "Incorrect year."},
                         {93, "الفترة غير صحيحة.", "Invalid duration ."},
                     }};

    // The factor the quantities are divided by, as the last confirm read it.
    Currency QtyUnit{1};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return C5.Checked ? "407-2" : "407-1"; }
    void AddVariables(TPrintVariables& variables) override;
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep407();

}  // namespace tallyra
