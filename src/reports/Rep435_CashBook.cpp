#include "reports/Rep435_CashBook.h"

#include "common/Registries.h"
#include "reports/CashVoucherLists.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep435_CashBook", "Cash book", "يومية الصندوق");
    RegisterReportEntry("PrintRep435", "Rep435_CashBook", [] { PrintRep435(); });
});

}  // namespace

TRep435::TRep435(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep435", "Rep435_CashBook", "  يومية الصندوق", "  Cash book") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep435::CheckCriteria() { Dates.Check(Fx.GetItem(4)); }

SqlCondition TRep435::BuildCondition() {
    // Cash only: a voucher saved without a pay mode (a deposit, a withdrawal) is cash too.
    SqlCondition where{"(Coalesce(Vouchers.Pay_mode, 0) = 0) And (Vouchers.Deleted = 0)", {}};
    AppendCriteria(CashBoxTypesCriteria(), where, true);
    AppendCriteria(Dates.Criteria("Vouchers.Trans_date"), where, true);
    return where;
}

TPrintDataSet TRep435::ReportQuery(const SqlCondition& where) {
    return WhereQuery(VoucherListSelect(), where,
                      " Order By Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
}

void PrintRep435() { ShowCriteriaReport<TRep435>("Rep435_CashBook", false); }

}  // namespace tallyra
