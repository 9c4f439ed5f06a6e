/*
 * Sold assets are reported with their buyers, narrowed by sale date, customer and asset. The
 * constructor fills the two choice lists, CheckCriteria tests the three criteria, and
 * BuildCondition joins them with the sold state before ReportQuery reads the rows in asset order.
 */
#include "custody/reports/C_Rep_416.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("C_Rep_416", "Asset sell Report", "تقرير بيع اصل"); });

}  // namespace

TC_Rep416::TC_Rep416(TUniMainModule& module)
    : TCriteriaReportForm(module, "C_Rep416", "C_Rep_416", "تقرير بيع اصل", "Asset sell Report") {
    Setup.Holder(Fx);
    Dates.StartToday();
    Customer.Fill("Select Cust_id, Cust_name From Customers Order By Cust_id", "Cust_id", "Cust_name", "Cust_name");
    // The choice holds the same state 2 that BuildCondition demands, so no asset is offered that
    // the report would then filter out for its state.
    Asset.Fill("Select Asset_id, Asset_name From Assets Where Status_id = 2 Order By Asset_id", "Asset_id",
               "Asset_name", "Asset_name");
    FinishCreate();
}

void TC_Rep416::CheckCriteria() {
    Dates.Check();
    // The item numbers pick the message in Fx: 1 asks for the customer, 2 for the asset.
    Customer.Check(Fx.GetItem(1));
    Asset.Check(Fx.GetItem(2));
}

SqlCondition TC_Rep416::BuildCondition() {
    // Without a range a sold asset still needs a sale date above 0 to appear. The state is tested
    // separately below because a date alone proves no sale: an asset dated 20240311 in another
    // state is left out.
    SqlCondition where = Dates.Ticked() ? Dates.Criteria("Assets.Sell_date") : SqlCondition{"Assets.Sell_date > 0", {}};
    AppendCriteria(Customer.Criteria("Assets.Cust_id"), where, true);
    AppendCriteria(Asset.Criteria("Assets.Asset_id"), where, true);
    // Only sold assets, whatever else is chosen.
    AppendCriteria({"Assets.Status_id = 2", {}}, where, true);
    return where;
}

TPrintDataSet TC_Rep416::ReportQuery(const SqlCondition& where) {
    // The inner join needs a customer row for the asset's Cust_id; a sold asset without one does
    // not appear.
    TPrintDataSet query = WhereQuery("Select Assets.Asset_id, Assets.Asset_name, Assets.Invoice_2, Assets.Cust_id, " +
                                         SessionNameSql("Customers.Cust_name", "Customers.Cust_nameE") +
                                         " As Cust_name, Assets.Status_id, Assets.Price, Assets.Sell_date From Assets "
                                         "Inner Join Customers On Customers.Cust_id = Assets.Cust_id",
                                     where, " Order By Assets.Asset_id");
    query.Name = "db";
    return query;
}

void PrintRepC_416() { ShowCriteriaReport<TC_Rep416>("C_Rep_416", false); }

}  // namespace tallyra
