#include "reports/Rep433_CustomersBalance.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep433_CustomersBalance", "Cutomers' balance", "أرصدة العملاء");
    RegisterReportEntry("PrintRep433", "Rep433_CustomersBalance", [] { PrintRep433(); });
});

}  // namespace

TRep433::TRep433(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep433", "Rep433_CustomersBalance", "أرصدة العملاء", "  Customers' balance") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep433::CheckCriteria() {
    Customers.Check(Fx.GetItem(7));
    if (Status.Combo.ItemIndex() < 0) Refuse(Fx.GetItem(8), &Status.Combo);
    if (Balance.Combo.ItemIndex() < 0) Refuse(Fx.GetItem(9), &Balance.Combo);
}

SqlCondition TRep433::BuildCondition() {
    SqlCondition where;
    AppendCriteria(Customers.Criteria("Cust_id"), where, true);
    AppendCriteria(Status.Criteria("Is_active"), where, true);
    // The ledger keeps a customer's latest closing on one side, so a creditor is a customer
    // with credits and a debtor one with debits.
    switch (Balance.Combo.ItemIndex()) {
        case 1:
            AppendCriteria({"Credits > 0", {}}, where, true);
            break;
        case 2:
            AppendCriteria({"Debits > 0", {}}, where, true);
            break;
        default:
            break;
    }
    return where;
}

TPrintDataSet TRep433::ReportQuery(const SqlCondition& where) {
    return WhereQuery(std::string("Select Customers.Cust_id, Customers.Cust_Code, Customers.Cust_name, "
                                  "Customers.Cust_nameE, ") +
                          (IsArabicSession() ? "Customers.Cust_name" : "Customers.Cust_nameE") +
                          " As CustName, Customers.Debits, Customers.Credits, "
                          "Round(Coalesce(Customers.Credits, 0) - Coalesce(Customers.Debits, 0), 4) As CD "
                          "From Customers",
                      where, " Order By Customers.Cust_id");
}

void PrintRep433() { ShowCriteriaReport<TRep433>("Rep433_CustomersBalance", false); }

}  // namespace tallyra
