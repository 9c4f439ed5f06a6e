/*
 * Turns the store, bill numbers and period criteria into one SQL condition on Trans_a, limited to
 * the kinds of bill a derived report passes in.
 */
#include "reports/PostponedBills.h"

namespace tallyra {

// The kinds text is pasted into the SQL as it stands, not bound as a parameter, so it must be a
// complete condition.
TPostponedBillsForm::TPostponedBillsForm(TUniMainModule& module, std::string name, std::string screenKey,
                                         std::string captionA, std::string captionE, std::string kinds)
    : TCriteriaReportForm(module, std::move(name), std::move(screenKey), std::move(captionA), std::move(captionE)),
      kinds_(std::move(kinds)) {
    Setup.Holder(Fx);
}

void TPostponedBillsForm::CheckCriteria() {
    Store.Check(Fx.GetItem(7));
    Trans.Check(Fx.GetItem(4));
    Dates.Check();
}

SqlCondition TPostponedBillsForm::BuildCondition() {
    // Without the brackets, kinds of the form "A Or B" would let rows matching A skip every And
    // that follows.
    SqlCondition where{"(" + kinds_ + ") And (Trans_a.Postponed<>0)", {}};
    AppendCriteria(Trans.Criteria("Trans_a.Trans_id"), where, true);
    AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
    AppendCriteria({"Trans_a.Deleted = 0", {}}, where, true);
    AppendCriteria({"Trans_a.Pay_Method_no = 1", {}}, where, true);
    // Not yet fully paid.
    AppendCriteria({"Trans_a.Amount < Trans_a.Net_cost", {}}, where, true);
    AppendCriteria(RestrictUserCriteria("Trans_a.User_id"), where, true);
    AppendCriteria(Store.Criteria("Trans_a.Store_id"), where, true);
    return where;
}

}  // namespace tallyra
