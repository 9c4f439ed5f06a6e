/*
 * Confirmed removals are listed with their asset's name, for a date range or without one. The form
 * has a single criterion, whose condition ReportQuery joins to its own test of the Locked column.
 */
#include "custody/reports/C_Rep_417.h"

#include "common/Criteria.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("C_Rep_417", "Asset remove Report", "تقرير استبعاد اصل"); });

}  // namespace

TC_Rep417::TC_Rep417(TUniMainModule& module)
    : TCriteriaReportForm(module, "C_Rep417", "C_Rep_417", "تقرير استبعاد اصل", "Asset remove Report") {
    Dates.StartToday();
    FinishCreate();
}

TPrintDataSet TC_Rep417::ReportQuery(const SqlCondition& where) {
    // A removal saved and not yet confirmed has removed nothing.
    SqlCondition confirmed{"Trans_4.Locked <> 0", {}};
    // The confirmed test comes first and the form's condition is added to it, so an unticked
    // range, which adds nothing, still leaves unconfirmed removals out.
    AppendCriteria(where, confirmed, true);
    TPrintDataSet query = WhereQuery(
        "Select Assets.Asset_name, Trans_4.* From Assets Inner Join Trans_4 On Assets.Asset_id = Trans_4.Asset_id",
        confirmed, " Order By Assets.Asset_id, Trans_4.Trans_id");
    query.Name = "db";
    return query;
}

void PrintRepC_417() { ShowCriteriaReport<TC_Rep417>("C_Rep_417", false); }

}  // namespace tallyra
