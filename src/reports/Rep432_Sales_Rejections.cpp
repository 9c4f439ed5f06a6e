/*
 * Prints sales invoices and returns through the shared criteria form. CheckCriteria stops at the
 * first unusable criterion, BuildCondition starts from the kinds of document and adds the other
 * criteria, and ReportQuery reads Trans_a with the result, taking names in the session's language.
 */
#include "reports/Rep432_Sales_Rejections.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep432_Sales_Rejections", "Sales & rejections", "المبيعات والمرتجعات");
    RegisterReportEntry("PrintRep432", "Rep432_Sales_Rejections", [] { PrintRep432(); });
});

}  // namespace

TRep432::TRep432(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep432", "Rep432_Sales_Rejections", "المبيعات والمرتجعات", "Sales & rejections") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep432::CheckCriteria() {
    Store.Check(Fx.GetItem(7));
    Trans.Check(Fx.GetItem(4));
    // A ticked period without both of its dates would read nothing sensible.
    Dates.Check(Fx.GetItem(5));
    Customer.Check(Fx.GetItem(6));
}

SqlCondition TRep432::BuildCondition() {
    // With neither box ticked this gives types 7 and 8 with Postponed=0, so the condition never
    // starts blank then. C5 alone gives invoices, postponed ones included.
    SqlCondition where = DocumentKindsCriteria(C5.Checked, C6.Checked, 7, 8);
    AppendCriteria(Trans.Criteria("Trans_a.Trans_id"), where, true);
    AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
    AppendCriteria(Customer.Criteria("Trans_a.Cust_id"), where, true);
    AppendCriteria(Status.Criteria("Trans_a.Deleted"), where, true);
    // Adds nothing unless the set-up restricts users to their own documents.
    AppendCriteria(RestrictUserCriteria("Trans_a.User_id"), where, true);
    AppendCriteria(Store.Criteria("Trans_a.Store_id"), where, true);
    return where;
}

TPrintDataSet TRep432::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    // Left joins keep a document that has no matching customer or payment method. Store_id closes
    // the order to settle equal numbers from different stores.
    TPrintDataSet query = WhereQuery(
        std::string("Select Trans_a.Trans_type, Trans_a.Trans_date, Trans_a.Store_id, LTType.Name_a As TransNameA, "
                    "LTType.Name_e As TransNameE, ") +
            (arabic ? "LTType.Name_a" : "LTType.Name_e") +
            " As TransName, Trans_a.Trans_id, Trans_a.Cust_id, Customers.Cust_name, Customers.Cust_nameE, " +
            (arabic ? "Customers.Cust_name" : "Customers.Cust_nameE") +
            " As CustName, Customers.Cust_Code, Trans_a.Net_cost, Trans_a.Deleted, Trans_a.User_id, "
            "Trans_a.Sales_Trans_ID, Trans_a.Pay_Method_no, Payment_methods.name_a, Payment_methods.name_e, " +
            (arabic ? "Payment_methods.name_a" : "Payment_methods.name_e") +
            " As PayName "
            "From Trans_a "
            "Left Join LTType On Trans_a.Trans_type = LTType.Item_id "
            "Left Join Customers On Trans_a.Cust_id = Customers.Cust_id "
            "Left Join Payment_methods On Payment_methods.id = Trans_a.Pay_Method_no",
        where, " Order By Trans_a.Deleted, Trans_a.Trans_date, Trans_a.Trans_type, Trans_a.Trans_id, Trans_a.Store_id");
    // The tests expect this exact spelling.
    query.Name = "dbX";
    return query;
}

// False opens the form without making it modal, unlike Rep429's true.
void PrintRep432() { ShowCriteriaReport<TRep432>("Rep432_Sales_Rejections", false); }

}  // namespace tallyra
