#pragma once
// Customers' balance: the customers (some or all, active or not) with the debits and credits
// their ledger keeps netted to one side, the creditors or the debtors only when asked.
#include "lib/Tx60MsgHolder.h"
#include "reports/CriteriaReportForm.h"

namespace tallyra {

class TRep433 : public TCriteriaReportForm {
public:
    explicit TRep433(TUniMainModule& module);

    // Picks append ids and codes by the list rule.
    TPartyCriterion Customers{*this, "1", "كود العميل (العملاء)", "Customer Code(s)", CustomerParty(), true};
    TStatusCriterion Status{*this,
                            "Status",
                            true,
                            {.all = {"جميع السجلات", "All records"},
                             .deleted = {"المتاح التعامل معهم", "Active only"},
                             .undeleted = {"الغير متاح التعامل معهم", "Non-active only"}}};
    TStatusCriterion Balance{*this,
                             "Balance",
                             true,
                             {.all = {"بدون تصنيف", "No category"},
                              .deleted = {"الدائنون فقط", "Creditors only"},
                              .undeleted = {"المدينون فقط", "Debitors only"},
                              .caption = {"الرصيد", "Balance"}}};

    Tx60MsgHolder Fx{"Fx",
                     {
                         {7, "رقم العميل غير صحيح.", "Incorrect customer number."},
                         {8, "من فضلك حدد حالة السجلات.", "Please specify records status."},
                         {9, "من فضلك حدد نوع الرصيد.", "Please specify balance type."},
                     }};

protected:
    void CheckCriteria() override;
    SqlCondition BuildCondition() override;
    TPrintDataSet ReportQuery(const SqlCondition& where) override;
    std::string LayoutName() override { return "433"; }
};

// The catalogue's entry: the right tested silently, then the session's form.
void PrintRep433();

}  // namespace tallyra
