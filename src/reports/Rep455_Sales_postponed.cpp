/*
 * Lists postponed sales bills with the amount still due on each. The class adds only the bill
 * types, the select and the layout; the checks and the condition come from TPostponedBillsForm.
 * That condition is written for the table name Trans_a, so the select must not give the table an
 * alias.
 */
#include "reports/Rep455_Sales_postponed.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep455_Sales_postponed", "Postponed Sales bill", "الفواتير المعلقة مبيعات");
    RegisterReportEntry("PrintRep455", "Rep455_Sales_postponed", [] { PrintRep455(); });
});

}  // namespace

TRep455::TRep455(TUniMainModule& module)
    : TPostponedBillsForm(module, "Rep455", "Rep455_Sales_postponed", "الفواتير المعلقة مبيعات", "Postponed Sales bill",
                          "Trans_a.Trans_type In (7,11)") {
    // Called from this constructor and not from the base one, because virtual calls made while a
    // base is being built do not reach the overrides of TRep455.
    FinishCreate();
}

TPrintDataSet TRep455::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    // Due is worked out in the query: net 100 with 60 paid gives 40. The store closes the sort
    // because bills of different stores can share date, type and number.
    TPrintDataSet query = WhereQuery(
        std::string("Select Trans_a.Trans_type, Trans_a.Trans_date, Trans_a.Store_id, LTType.Name_a As TransNameA, "
                    "LTType.Name_e As TransNameE, Trans_a.Trans_id, Trans_a.Cust_id, Customers.Cust_name, "
                    "Customers.Cust_nameE, ") +
            (arabic ? "Customers.Cust_name" : "Customers.Cust_nameE") +
            " As CustName, Customers.Cust_Code, Trans_a.Net_cost, Trans_a.Amount, "
            "Round(Trans_a.Net_cost - Trans_a.Amount, 4) As Due, Trans_a.Deleted, Trans_a.User_id, "
            "Trans_a.Pay_Method_no, Payment_methods.name_a, Payment_methods.name_e "
            "From Trans_a "
            "Left Join LTType On Trans_a.Trans_type = LTType.Item_id "
            "Left Join Customers On Trans_a.Cust_id = Customers.Cust_id "
            "Left Join Payment_methods On Payment_methods.id = Trans_a.Pay_Method_no",
        where, " Order By Trans_a.Trans_date, Trans_a.Trans_type, Trans_a.Trans_id, Trans_a.Store_id");
    // Replaces the name that WhereQuery gave the data set; Rep453, Rep456 and Rep457 keep theirs.
    query.Name = "dbX";
    return query;
}

void PrintRep455() { ShowCriteriaReport<TRep455>("Rep455_Sales_postponed", false); }

}  // namespace tallyra
