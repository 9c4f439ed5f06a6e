/*
 * Prints the sales offers through the shared criteria form. At start-up the registration ties the
 * screen's key to its titles and its entry; the constructor then links the messages to the
 * criteria that the header declares. CheckCriteria refuses unusable input, BuildCondition joins
 * the criteria into one condition, and ReportQuery sets that into the SQL.
 */
#include "reports/Rep429_SalesOffers.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep429_SalesOffers", "Sales offers", "عروض الأسعار");
    RegisterReportEntry("PrintRep429", "Rep429_SalesOffers", [] { PrintRep429(); });
});

}  // namespace

TRep429::TRep429(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep429", "Rep429_SalesOffers", "عروض الأسعار", "Sales offers") {
    Setup.Holder(Fx);
    Setup.Caption(Store.lblStore, "رقم المستودع", "Store no.");
    CheckOpenPermission("Rep429_SalesOffers");
    FinishCreate();
}

// The first fault met decides the message, so a missing store hides missing numbers. Dates gets no
// message, as Fx holds none for a period.
void TRep429::CheckCriteria() {
    Store.Check(Fx.GetItem(7));
    Trans.Check(Fx.GetItem(4));
    Dates.Check();
    Customer.Check(Fx.GetItem(6));
}

SqlCondition TRep429::BuildCondition() {
    SqlCondition where;
    AppendCriteria(Trans.Criteria("Offers_a.Trans_id"), where, true);
    AppendCriteria(Dates.Criteria("Offers_a.Trans_date"), where, true);
    AppendCriteria(Customer.Criteria("Offers_a.Cust_id"), where, true);
    AppendCriteria(Commid.Criteria("Offers_a.Comm_id"), where, true);
    AppendCriteria(Status.Criteria("Offers_a.Deleted"), where, true);
    AppendCriteria(Store.Criteria("Offers_a.Store_id"), where, true);
    return where;
}

// Left joins keep an offer whose customer or representative is gone. Deleted leads the order, so 0
// sorts before 1.
TPrintDataSet TRep429::ReportQuery(const SqlCondition& where) {
    return WhereQuery(
        std::string("Select Offers_a.*, Customers.Cust_Code, Customers.Cust_name, Customers.Cust_nameE, ") +
            (IsArabicSession() ? "Customers.Cust_name" : "Customers.Cust_nameE") +
            " As CustName, Commissary.Comm_name "
            "From Offers_a "
            "Left Join Customers On Customers.Cust_id = Offers_a.Cust_id "
            "Left Join Commissary On Commissary.Comm_id = Offers_a.Comm_id",
        where, " Order By Offers_a.Deleted, Offers_a.Trans_id");
}

void PrintRep429() { ShowCriteriaReport<TRep429>("Rep429_SalesOffers", true); }

}  // namespace tallyra
