/*
 * Lists vendors with their debits, credits and balance. The criteria are checked first, then
 * turned into one condition, which the query places before its ordering by vendor number.
 */
#include "reports/Rep425_VendorsBalance.h"

#include "common/Registries.h"
#include "common/UserRights.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep425_VendorsBalance", "Vendors' balance", "أرصدة الموردين");
    RegisterReportEntry("PrintRep425", "Rep425_VendorsBalance", [] { PrintRep425(); });
});

}  // namespace

TRep425::TRep425(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep425", "Rep425_VendorsBalance", "أرصدة الموردين", "Vendors' balance") {
    Setup.Holder(Fx);
    CheckOpenPermission("Rep425_VendorsBalance");
    // Comes last: the criteria and Fx are member initialisers, so they exist before this body
    // runs.
    FinishCreate();
}

void TRep425::CheckCriteria() {
    Vendor.Check(Fx.GetItem(7));
    if (Status.Index() < 0) Refuse(Fx.GetItem(8), &Status.Combo);
    if (Balance.Index() < 0) Refuse(Fx.GetItem(9), &Balance.Combo);
    Range.Check(Fx.GetItem(10));
}

SqlCondition TRep425::BuildCondition() {
    SqlCondition where;
    AppendCriteria(Vendor.Criteria("Vendor_id"), where, true);
    AppendCriteria(Status.Criteria("Is_active"), where, true);
    // Index 0 adds no condition. The test is on the gross column, not the balance: debits 200 and
    // credits 50 pass both choices.
    if (Balance.Index() == 1) AppendCriteria({"Credits > 0", {}}, where, true);
    if (Balance.Index() == 2) AppendCriteria({"Debits > 0", {}}, where, true);
    // The difference is spelled out because a Where clause cannot refer to the select alias CD.
    AppendCriteria(Range.Criteria("(Credits - Debits)"), where, true);
    return where;
}

TPrintDataSet TRep425::ReportQuery(const SqlCondition& where) {
    return WhereQuery(
        "Select Vendor_id, Vendor_name, Vendor_nameE, Vendor_Code, Debits, Credits, (Credits - Debits) As CD "
        "From Vendors",
        where, " Order By Vendor_id");
}

void PrintRep425() { ShowCriteriaReport<TRep425>("Rep425_VendorsBalance", true); }

}  // namespace tallyra
