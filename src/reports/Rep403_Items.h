#pragma once
// The items' list: each item once per unit with the unit's cost and price, its group,
// vendor, vendor's code and country of origin, by items, groups, vendors, countries and
// three item flags, in one of four orders. Items belong to no store.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep403 : public TCriteriaReportForm {
public:
    explicit TRep403(TUniMainModule& module);

    TItemCriterion Item{*this, "1"};
    TGroupCriterion Group{*this, "2"};
    TPartyCriterion Vendor{*this, "3", "موردين محددين", "Specific vendor(s)", VendorParty(), true};
    TCountryCriterion Country{*this, "4", "بلد المنشأ", "Specific Country", "C7"};
    TCriteriaFlag C4{*this, "C4", "يمكن شراؤه", "Can buy"};
    TCriteriaFlag C5{*this, "C5", "يمكن بيعه", "Can sell", TRowPlace::SameRow};
    TCriteriaFlag C6{*this, "C6", "صنف مجمع", "Assembled", TRowPlace::SameRow};
    TCriteriaChoice G1{
        *this,
        "G1",
        "الترتيب",
        "  Sorting  ",
        {{"رقم الصنف", "Item number"}, {"اسم الصنف", "Item name"}, {"المجموعة", "Group"}, {"المورد", "Vendor"}},
        4};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "رقم أو أرقام الأصناف غير صحيحة.", "incorrect item number(s)."},
                         {2, "رقم أو أرقام المجموعات غير صحيحة.", "Incorrect group umber(s)."},
                         {3, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {4, "بلد المنشأ غير صحيح.", "Incorrect Country of origin."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "403"; }
};

// The catalogue's entry: the right tested silently, then the session's form, not modally.
void PrintRep403();

}  // namespace tallyra
