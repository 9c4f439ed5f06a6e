#pragma once
// The current stock of one store: per item ("Totals") or per batch and expiry date
// ("Detailed"), with the movement totals by kind ("Received" counts the transfers from
// other stores in both, so totals and details state one figure), optionally grouped by
// item group, in the base unit or in a unit of one item, and optionally only the items at
// or under their reorder quantity.
#include "lib/Tx60MsgHolder.h"
#include "platform/rtl/Currency.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep406 : public TCriteriaReportForm {
public:
    explicit TRep406(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::One};
    TItemCriterion Item{*this, "2", true, true};
    TGroupCriterion Group{*this, "3"};
    TPartyCriterion Vendor{*this, "4", "موردين محددين", "Specific vendor(s)", VendorParty(), true};
    TCriteriaChoice G1{*this, "G1", "النوع", "  Type  ", {{"إجمالي", "Totals"}, {"تفصيلي", "Detailed"}}};
    TCriteriaFlag C5{*this, "C5", "عرض التقرير حسب المجموعات", "View report by groups"};
    TCriteriaFlag C6{*this, "C6", "إظهار الأرصدة الصفرية", "Show zero stock items", TRowPlace::SameRow};
    TCriteriaFlag C7{*this, "C7", "ترتيب الأصناف بالاسم", "Arrange items by name"};
    TCriteriaFlag C8{*this, "C8", "الأصناف المطلوب طلبها", "Items to be requested", TRowPlace::SameRow};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "رقم أو أرقام الأصناف غير صحيحة.", "incorrect item number(s)."},
                         {2, "رقم أو أرقام المجموعات غير صحيحة.", "Incorrect group number(s)."},
                         {3, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {5, "من فضلك أدخل رقم المستودع المطلوب.", "Please, Enter The required Store No."},
                         {8, "Items.Name_a", "Items.Name_e"},
                     }};

    bool Detailed() const { return G1.ItemIndex == 1; }
    // The unit the quantities are shown in (base units: all 1), as the last confirm read it.
    Currency QtyUnit{1}, Item_Cost{1}, Item_Price{1};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override;
    void AddVariables(TPrintVariables& variables) override;

private:
    void ReadUnit();
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep406();

}  // namespace tallyra
