/*
 * Lists the vouchers whose Collect_id is the chosen commissary, with an optional period.
 * CheckCriteria turns away a missing commissary or an incomplete period. BuildCondition makes the
 * where clause that ReportQuery sets behind the shared customer voucher select, and AddVariables
 * gives the title the name and the period.
 */
#include "reports/Rep446_CommCollections.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "reports/Rep434_CustomersVouchers.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep446_CommCollections", "Commissary Collections", "متحصلات مندوب خلال فترة");
    RegisterReportEntry("PrintRep446", "Rep446_CommCollections", [] { PrintRep446(); });
});

}  // namespace

TRep446::TRep446(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep446", "Rep446_CommCollections", "متحصلات مندوب خلال فترة",
                          "Commissary Collections") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep446::CheckCriteria() {
    xComm.Check(Fx.GetItem(1));
    Dates.Check();
}

SqlCondition TRep446::BuildCondition() {
    SqlCondition where = xComm.Criteria("Vouchers.Collect_id");
    AppendCriteria(Dates.Criteria("Vouchers.Trans_date"), where, true);
    return where;
}

TPrintDataSet TRep446::ReportQuery(const SqlCondition& where) {
    // The added columns open with a comma because they continue a select list that already has
    // columns.
    return WhereQuery(CustomerVouchersSelect(", Commissary.Comm_id, Commissary.Comm_name",
                                             " Left Join Commissary On Commissary.Comm_id = Vouchers.Collect_id"),
                      where, " Order By Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
}

// Code() is dereferenced without a test, so this relies on CheckCriteria having refused an empty
// choice first.
void TRep446::AddVariables(TPrintVariables& variables) {
    // No row gives the number 0, not a name.
    const Variant name = UniMainModule().Conn.DLookup("Commissary", "Comm_name", "Comm_id = ?", {*xComm.Code()});
    variables.emplace_back("CommName", report::Value::Text(name.IsText() ? name.AsString() : std::string()));
    // With both dates picked this reads like "(02-03-2024)  -  (05-03-2024)".
    variables.emplace_back("DateName", report::Value::Text(Dates.Ticked() ? "(" + Dates.DateRange_a.Text() + ")  -  (" +
                                                                                Dates.DateRange_b.Text() + ")"
                                                                          : std::string("  ")));
}

void PrintRep446() { ShowCriteriaReport<TRep446>("Rep446_CommCollections", false); }

}  // namespace tallyra
