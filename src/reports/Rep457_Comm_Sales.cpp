/*
 * Lists the sales bills of chosen commissaries with the net cost and the amount paid on each.
 * CheckCriteria tests the commissary list and the period, BuildCondition joins them with fixed
 * limits and the user's stores, and ReportQuery builds the select around the result. AddVariables
 * passes the chosen period to the print as text. The condition and the paid amount both refer to
 * Trans_a by name, so that table must stay without an alias.
 */
#include "reports/Rep457_Comm_Sales.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "reports/InvoicePaid.h"
#include "reports/ReportStores.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep457_Comm_Sales", "Commissary  Sales", "مبيعات مندوب");
    RegisterReportEntry("PrintRep457", "Rep457_Comm_Sales", [] { PrintRep457(); });
});

}  // namespace

TRep457::TRep457(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep457", "Rep457_Comm_Sales", "مبيعات مندوب", "Commissary  Sales") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep457::CheckCriteria() {
    // The commissary list is tested before the period, so its message comes first when both are
    // wrong.
    CommIdlist.Check(Fx.GetItem(5));
    Dates.Check(Fx.GetItem(4));
}

SqlCondition TRep457::BuildCondition() {
    // Fixed limits that no box can lift: type 7, not deleted and not postponed. Bills listed by
    // Rep455 are therefore left out here.
    SqlCondition where{"(Trans_a.Trans_type=7)and (Trans_a.Deleted=0) And (Trans_a.Postponed=0)", {}};
    AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
    AppendCriteria(CommIdlist.Criteria("Trans_a.Comm_id"), where, true);
    // The commissary's bills of any of the user's stores.
    AppendCriteria(AllowedStoresCriteria("Trans_a.Store_id"), where, true);
    return where;
}

TPrintDataSet TRep457::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    // Paid comes from the expression that PaidByVouchersSql writes for the customer side, not from
    // Trans_a.Amount as in Rep455. The sort begins with commissary and then store, which keeps the
    // bills of one commissary together; sorting by date first would mix them.
    return WhereQuery(
        std::string("Select Trans_a.Trans_type, Trans_a.Trans_date, Trans_a.Store_id, ") +
            (arabic ? "Stores.Store_name" : "Stores.Store_nameE") +
            " As StoreName, LTType.Name_a As TransNameA, LTType.Name_e As TransNameE, Trans_a.Trans_id, "
            "Trans_a.Cust_id, Customers.Cust_name, Customers.Cust_nameE, " +
            (arabic ? "Customers.Cust_name" : "Customers.Cust_nameE") +
            " As CustName, Customers.Cust_Code, Trans_a.Net_cost, " +
            PaidByVouchersSql("Trans_a", TInvoiceParty::Customer) +
            " As Paid, Trans_a.Deleted, "
            "Trans_a.User_id, Trans_a.Pay_Method_no, Payment_methods.name_a, Payment_methods.name_e, "
            "Trans_a.Comm_id, Commissary.Comm_name "
            "From Trans_a "
            "Left Join LTType On Trans_a.Trans_type = LTType.Item_id "
            "Left Join Customers On Trans_a.Cust_id = Customers.Cust_id "
            "Left Join Payment_methods On Payment_methods.id = Trans_a.Pay_Method_no "
            "Left Join Commissary On Trans_a.Comm_id = Commissary.Comm_id "
            "Left Join Stores On Stores.Store_id = Trans_a.Store_id",
        where, " Order By Trans_a.Comm_id, Trans_a.Store_id, Trans_a.Trans_date, Trans_a.Trans_type, Trans_a.Trans_id");
}

void TRep457::AddVariables(TPrintVariables& variables) {
    // With the period ticked, dates D1 and D2 give "(D1 )(D2)". Otherwise the variable is still
    // added, holding two spaces, so the print finds DateName in both cases.
    variables.emplace_back("DateName", report::Value::Text(Dates.Ticked() ? "(" + Dates.DateRange_a.Text() + " )(" +
                                                                                Dates.DateRange_b.Text() + ")"
                                                                          : std::string("  ")));
}

void PrintRep457() { ShowCriteriaReport<TRep457>("Rep457_Comm_Sales", false); }

}  // namespace tallyra
