#include "reports/Rep433_CustomersBalance.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "engine/CashLedgerss.h"
#include "reports/ReportStores.h"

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
    // A customer's balance over the user's stores, as the statement and the debts' ages read
    // it: the invoices less the returns of those stores, completed and not deleted, and the
    // vouchers on the account, those settling an invoice only with the invoice's store. The
    // balance lies on one side, as the ledger keeps it.
    const SqlCondition stores = AllowedStoresCriteria("Trans_a.Store_id");
    const SqlCondition following = VouchersFollowingDocuments(7, stores);
    db::Params params = stores.params;
    params.insert(params.end(), following.params.begin(), following.params.end());
    params.insert(params.end(), where.params.begin(), where.params.end());
    const std::string sql =
        std::string("Select Cust_id, Cust_Code, Cust_name, Cust_nameE, CustName, Debits, Credits, "
                    "Round(Credits - Debits, 4) As CD From (Select Customers.Cust_id, Customers.Cust_Code, "
                    "Customers.Cust_name, Customers.Cust_nameE, Customers.Is_active, ") +
        (IsArabicSession() ? "Customers.Cust_name" : "Customers.Cust_nameE") +
        " As CustName, "
        "Case When Coalesce(B.Owed, 0) > 0 Then Round(B.Owed, 4) Else 0 End As Debits, "
        "Case When Coalesce(B.Owed, 0) < 0 Then Round(-B.Owed, 4) Else 0 End As Credits "
        "From Customers Left Join (Select M.Cust_id, Sum(M.Amount) As Owed From ("
        "Select Trans_a.Cust_id, Case When Trans_a.Trans_type = 7 Then Trans_a.Net_cost Else -Trans_a.Net_cost End "
        "As Amount From Trans_a Where Trans_a.Trans_type In (7, 8) And Trans_a.Deleted = 0 And "
        "Trans_a.Postponed = 0 And " +
        stores.text +
        " Union All Select Vouchers.Cust_id, Coalesce(Vouchers.Debits, 0) - Coalesce(Vouchers.Credits, 0) "
        "From Vouchers Where Vouchers.Deleted = 0 And Vouchers.Cust_id Is Not Null" +
        (following.IsBlank() ? std::string() : " And " + following.text) +
        ") M Group By M.Cust_id) B On B.Cust_id = Customers.Cust_id) Balances" +
        (where.IsBlank() ? std::string() : " Where " + where.text) + " Order By Cust_id";
    return {"dbx", sql, params};
}

void PrintRep433() { ShowCriteriaReport<TRep433>("Rep433_CustomersBalance", false); }

}  // namespace tallyra
