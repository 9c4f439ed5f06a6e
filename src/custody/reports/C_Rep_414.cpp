/*
 * Two criteria reports over the movements of Trans_3 share one form: check-outs and check-ins
 * differ in the names, date column and layout given to the protected constructor, and in what
 * WithoutRange returns. CheckCriteria looks at the date range and the employee, BuildCondition
 * turns them into one condition, and ReportQuery places that condition in a query joined to assets
 * and employees. The entry functions at the end open each form under its own screen key.
 */
#include "custody/reports/C_Rep_414.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("C_Rep_414", "Check out Report", "تقرير تسليم اصل");
    RegisterScreen("C_Rep_415", "Check in Report", "تقرير استلام اصل");
});

}  // namespace

TC_Rep414::TC_Rep414(TUniMainModule& module)
    : TC_Rep414(module, "C_Rep414", "C_Rep_414", "تقرير تسليم اصل", "Check out Report", "Trans_3.Date_out", "C_414") {}

// Both public constructors end here, so the criteria are set up once for the two reports.
// FinishCreate stays last, after the dates and the employee list have their contents.
TC_Rep414::TC_Rep414(TUniMainModule& module, std::string name, std::string screenKey, std::string captionA,
                     std::string captionE, std::string dateColumn, std::string layout)
    : TCriteriaReportForm(module, std::move(name), std::move(screenKey), std::move(captionA), std::move(captionE)),
      dateColumn_(std::move(dateColumn)),
      layout_(std::move(layout)) {
    Setup.Holder(Fx);
    Dates.StartToday();
    Employee.Fill("Select Emp_id, Name_a, Name_e From Employees Order By Emp_id", "Emp_id", "Name_a", "Name_e");
    FinishCreate();
}

void TC_Rep414::CheckCriteria() {
    Dates.Check();
    Employee.Check(Fx.GetItem(1));
}

// WithoutRange is virtual, which is how check-ins narrow an unticked range. With no range and
// employee 7, the check-in form combines Trans_3.Date_in > 0 with Trans_3.Emp_id for 7; the
// check-out form keeps only the employee part.
SqlCondition TC_Rep414::BuildCondition() {
    SqlCondition where = Dates.Ticked() ? Dates.Criteria(dateColumn_) : WithoutRange();
    AppendCriteria(Employee.Criteria("Trans_3.Emp_id"), where, true);
    return where;
}

TPrintDataSet TC_Rep414::ReportQuery(const SqlCondition& where) {
    // The date column is joined into the SQL text rather than bound, so it must remain a fixed
    // column name like those the constructors pass. The inner joins drop a movement whose employee
    // or asset has no row.
    TPrintDataSet query = WhereQuery("Select Assets.Asset_name, Trans_3.Asset_id, Trans_3.Trans_id, " + dateColumn_ +
                                         ", Trans_3.Emp_id, " + SessionNameSql("Employees.Name_a", "Employees.Name_e") +
                                         " As Emp_name From Trans_3 "
                                         "Inner Join Employees On Employees.Emp_id = Trans_3.Emp_id "
                                         "Inner Join Assets On Assets.Asset_id = Trans_3.Asset_id",
                                     where, " Order By Trans_3.Trans_id");
    query.Name = "db";
    return query;
}

TC_Rep415::TC_Rep415(TUniMainModule& module)
    : TC_Rep414(module, "C_Rep415", "C_Rep_415", "تقرير استلام اصل", "Check in Report", "Trans_3.Date_in", "C_415") {}

void PrintRepC_414() { ShowCriteriaReport<TC_Rep414>("C_Rep_414", false); }
void PrintRepC_415() { ShowCriteriaReport<TC_Rep415>("C_Rep_415", false); }

}  // namespace tallyra
