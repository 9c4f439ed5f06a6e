#pragma once
// The user daily report: the money vouchers that are not deleted and that users recorded
// on a day or in a period, for every user or one, by user, so that each user's cash work
// can be checked. The cash-box types follow the setting PurchaseAffectCashBox; stores and
// RestrictUser do not limit it.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep454 : public TCriteriaReportForm {
public:
    explicit TRep454(TUniMainModule& module);

    TCriteriaFlag cbSpecificUser{*this, "cbSpecificUser", "مستخدم محدد", "Specific User"};
    // "User_id: User_name", the users (not their groups).
    TCodeCriterion UserIdlist{*this,
                              "UserIdlist",
                              "المستخدم",
                              "User",
                              "Select User_id, User_name From secUsers Where User_id > 0 And Parent_id > 0 "
                              "Order By User_id",
                              "User_id",
                              "User_name",
                              "User_name"};
    // Always applies; one date is that day alone.
    TDateCriterion Dates{*this, "", "التاريخ", "Date"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {1, "من فضلك ادخل اسم المستخدم ", "Please Select User "},
                         {2, "من فضلك ادخل التاريخ ", "Please Select Date"},
                         {3, "رقم المستخدم غير صحيح", "Incorrect User ID "},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "454"; }
    // _Title: the period.
    void AddVariables(TPrintVariables& variables) override;

private:
    // The period: the "to" date is the "from" date when only that one was picked.
    TDateRange Period() const;
    int32_t user_ = 0;  // the user checked last
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep454();

}  // namespace tallyra
