#pragma once
// Expired items: the stock of one of the user's stores, per item, batch and expiry date,
// still on hand and expiring up to a date (and from a date, when one is given), optionally
// of some items, item groups and vendors, with the base unit's purchase and sales prices
// of the batch.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep459 : public TCriteriaReportForm {
public:
    explicit TRep459(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::One};  // F1 B1 StoreName
    TItemCriterion Item{*this, "2", true};                       // C2 F2 B2 ItemName
    TGroupCriterion Group{*this, "3"};                           // C3 F3 B3 GroupName
    TPartyCriterion Vendor{*this, "4", "موردون محددون", "Specific vendor(s)", VendorParty(), true};
    TOneDateCriterion DateTo{*this, "DateRange", "btnPickDate", "إلى تاريخ", "To"};
    TOneDateCriterion DateFrom{*this, "txtDateFrom", "btnPickDateFrom", "من تاريخ", "From Date", &DateTo};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "من فضلك أدخل رقم المستودع.", "Please, Enter the Store number."},
                         {2, "رقم الصنف غير صحيح.", "Incorrect item number."},
                         {3, "من فضلك ادخل تاريخ انتهاء الصلاحية.", "Please, Enter the expire date."},
                         {5, "رقم المجموعة غير صحيح", "Incorrect group number(s)."},
                         {6, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "459"; }
    // GroupName: the group's name when groups are chosen.
    void AddVariables(TPrintVariables& variables) override;
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep459();

}  // namespace tallyra
