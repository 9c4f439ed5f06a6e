/*
 * Lists the point-of-sale invoices or returns that match the boxes filled in on a criteria form.
 * CheckCriteria tests the boxes, BuildCondition turns them into one condition, and ReportQuery
 * places that condition in the select. The condition names its columns with the Trans_pos_a
 * prefix, so the select must go on using that table without an alias.
 */
#include "reports/Rep453_POS_Rejections.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep453_POS_Rejections", "Sales & rejections", "المبيعات والمرتجعات");
    RegisterReportEntry("PrintRep453", "Rep453_POS_Rejections", [] { PrintRep453(); });
});

}  // namespace

TRep453::TRep453(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep453", "Rep453_POS_Rejections", "المبيعات والمرتجعات", "Sales & rejections") {
    // Fx is a member of this class and is built only after the base constructor has ended, so it
    // can be handed over no earlier than here.
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep453::CheckCriteria() {
    // The order decides which message is shown when several boxes are wrong: a period without
    // dates is reported before a bad store.
    Dates.Check(Fx.GetItem(5));
    Store.Check(Fx.GetItem(7));
    Trans.Check(Fx.GetItem(4));
}

SqlCondition TRep453::BuildCondition() {
    // Only index 1 gives returns; with any other index the report lists invoices. The type is
    // written into the text itself, so the parameter list starts empty.
    SqlCondition where{Kind.ItemIndex == 1 ? "Trans_pos_a.Trans_type = 8" : "Trans_pos_a.Trans_type = 7", {}};
    AppendCriteria(Trans.Criteria("Trans_pos_a.Trans_id"), where, true);
    AppendCriteria(Dates.Criteria("Trans_pos_a.Trans_date"), where, true);
    AppendCriteria(Status.Criteria("Trans_pos_a.Deleted"), where, true);
    AppendCriteria(RestrictUserCriteria("Trans_pos_a.User_id"), where, true);
    AppendCriteria(Store.Criteria("Trans_pos_a.Store_id"), where, true);
    return where;
}

TPrintDataSet TRep453::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    // The select ends before its Where, and the sort part starts with a space because it follows
    // the condition. The left joins keep documents that have no matching customer.
    return WhereQuery(
        std::string("Select Trans_pos_a.Trans_type, Trans_pos_a.Store_id, Trans_pos_a.Cashier_id, "
                    "Trans_pos_a.Trans_date, LTType.Name_a As TransNameA, LTType.Name_e As TransNameE, ") +
            (arabic ? "LTType.Name_a" : "LTType.Name_e") +
            " As TransName, Trans_pos_a.Trans_id, Trans_pos_a.Cust_id, Customers.Cust_name, Customers.Cust_nameE, " +
            (arabic ? "Customers.Cust_name" : "Customers.Cust_nameE") +
            " As CustName, Trans_pos_a.Net_cost, Trans_pos_a.Deleted, Trans_pos_a.User_id, Trans_pos_a.Rej_Trans_id, "
            "Trans_pos_a.Rej_Store_id, Trans_pos_a.Rej_Cashier_id "
            "From Trans_pos_a "
            "Left Join LTType On Trans_pos_a.Trans_type = LTType.Item_id "
            "Left Join Customers On Trans_pos_a.Cust_id = Customers.Cust_id",
        where, " Order By Trans_pos_a.Trans_date, Trans_pos_a.Trans_type, Trans_pos_a.Trans_id, Trans_pos_a.Store_id");
}

void PrintRep453() { ShowCriteriaReport<TRep453>("Rep453_POS_Rejections", false); }

}  // namespace tallyra
