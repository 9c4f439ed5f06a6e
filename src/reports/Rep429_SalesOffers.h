#pragma once
// The sales offers of one of the user's stores: by numbers, period, customer, sales
// representative and deleted state, the deleted offers after the others, each group in
// number order.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep429 : public TCriteriaReportForm {
public:
    explicit TRep429(TUniMainModule& module);

    TStoreCriterion Store{*this, TStoreCriterion::TEntry::One};
    TNumbersCriterion Trans{*this, "2", "أرقام السندات", "Transaction number(s)", true};
    TDateCriterion Dates{*this, "3", "خلال فترة", "Date range"};
    TPartyCriterion Customer{*this, "4", "كود العميل", "Customer Code", CustomerParty()};
    TCodeCriterion Commid{
        *this,     "Commid",    "المندوب",  "Commissary", "Select Comm_id, Comm_name From Commissary Order By Comm_id",
        "Comm_id", "Comm_name", "Comm_name"};
    TStatusCriterion Status{*this, "Status"};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {4, "من فضلك أدخل رقم أو أرقام السندات.", "Please enter transaction(s) number(s)."},
                         {6, "رقم العميل غير صحيح.", "Incorrect customer number."},
                         {7, "من فضلك أدخل رقم المستودع.", "Please, Enter Store number."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "429"; }
};

// The catalogue's entry: the right tested silently, then the session's form, modally.
void PrintRep429();

}  // namespace tallyra
