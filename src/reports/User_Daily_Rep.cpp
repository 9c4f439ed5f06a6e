/*
 * Prints the undeleted cash vouchers of a day or a period, sorted by user and then by date.
 * CheckCriteria refuses bad input and leaves the chosen user in user_, on which BuildCondition
 * relies. BuildCondition joins that user, the cash-box types and the dates of Period into the
 * condition that ReportQuery puts behind the voucher select.
 */
#include "reports/User_Daily_Rep.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "reports/CashVoucherLists.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("User_Daily_Rep", "User Daily Report", "يومية المستخدم");
    RegisterReportEntry("PrintRep454", "User_Daily_Rep", [] { PrintRep454(); });
});

}  // namespace

TRep454::TRep454(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep454", "User_Daily_Rep", "يومية المستخدم", "User Daily Report") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep454::CheckCriteria() {
    // Cleared first, so that a user checked for an earlier print does not narrow a print for every
    // user.
    user_ = 0;
    if (cbSpecificUser.Checked) {
        UserIdlist.Check(Fx.GetItem(1));
        std::optional<int32_t> user;
        try {
            user = UserIdlist.Code();
        } catch (const TCriteriaError&) {
        }
        // A code that could not be read left user empty and is refused here like an unknown one.
        // The count comes last, after the test that there is a value to look up.
        if (!user || *user <= 0 ||
            UniMainModule().Conn.DCount("secUsers", "User_id = ? And Parent_id > 0", {*user}) == 0)
            Refuse(Fx.GetItem(3), &UserIdlist.Combo);
        user_ = *user;
    }
    if (Dates.BoundA == 0) Refuse(Fx.GetItem(2), &Dates.btnPickDate_a);
}

TDateRange TRep454::Period() const {
    const TDateRange range = Dates.Range();
    // With 2 March alone, {20240302, 0} becomes {20240302, 20240302}, which BuildCondition writes
    // with "=" instead of Between.
    return {range.fromDate, range.toDate != 0 ? range.toDate : range.fromDate};
}

SqlCondition TRep454::BuildCondition() {
    SqlCondition where;
    if (user_ > 0) AppendCriteria({"Vouchers.User_id = ?", {user_}}, where, true);
    AppendCriteria({"Vouchers.Deleted = 0", {}}, where, true);
    AppendCriteria(CashBoxTypesCriteria(), where, true);
    const TDateRange period = Period();
    AppendCriteria(period.fromDate == period.toDate
                       ? SqlCondition{"Vouchers.Trans_date = ?", {period.fromDate}}
                       : SqlCondition{"Vouchers.Trans_date Between ? And ?", {period.fromDate, period.toDate}},
                   where, true);
    return where;
}

TPrintDataSet TRep454::ReportQuery(const SqlCondition& where) {
    return WhereQuery(VoucherListSelect(), where,
                      " Order By Vouchers.User_id, Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
}

void TRep454::AddVariables(TPrintVariables& variables) {
    // The period as it was picked (a Hijri pick shows its Hijri dates).
    const int32_t from = Dates.BoundA, to = Dates.BoundB != 0 ? Dates.BoundB : Dates.BoundA;
    variables.emplace_back("_Title", report::Value::Text(PeriodName(from, to)));
}

void PrintRep454() { ShowCriteriaReport<TRep454>("User_Daily_Rep", false); }

}  // namespace tallyra
