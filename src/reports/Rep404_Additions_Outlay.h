#pragma once
// The stock vouchers of a store (receiving, issue, adjustment and transfer vouchers), each
// with the cost and the sales value of its lines, by kind, date range and deleted state.
// Vouchers without lines are not listed.
#include <array>

#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep404_ : public TCriteriaReportForm {
public:
    explicit TRep404_(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::Ranges};
    TDateCriterion Dates{*this, "2", "خلال فترة", "Date range"};
    TCriteriaFlag C3{*this, "C3", "سندات الإدخال", "Additions vouchers"};
    TCriteriaFlag C4{*this, "C4", "سندات الإخراج", "Outlay vouchers", TRowPlace::SameRow};
    TCriteriaFlag C6{*this, "C6", "سندات التسوية", "Adjustment vouchers"};
    TCriteriaFlag C5{*this, "C5", "سندات التحويل", "Transfer vouchers", TRowPlace::SameRow};
    TCriteriaChoice G2{*this,
                       "G2",
                       "نوع السجلات",
                       "  Records type  ",
                       {{"جميع السجلات", "All records"},
                        {"السجلات الملغاة فقط", "Deleted records only"},
                        {"السجلات غير الملغاة فقط", "Undeleted records only"}},
                       3};

    Tx60MsgHolder Fx{"Fx", {{2, "من فضلك أدخل رقم المستودع.", "Please, Enter the Store number."}}};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "404"; }
};

// The kinds of stock voucher ticked, by type (addition 1, outlay 2, adjustment 3, transfer
// 4), as one criterion on Trans_a.Trans_type: the ticked ones joined by " Or ", or all four
// when none is ticked.
SqlCondition VoucherKindsCriteria(const std::array<bool, 4>& ticked);

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep404();

}  // namespace tallyra
