/*
 * Lists the box's cash vouchers and works out the balance they start from. BuildCondition must run
 * before MoreQueries, since it stores the period's first day in from_, which the opening query
 * reads. Compose then hands that query's result to the layout as the variable Opening.
 */
#include "reports/Rep435_CashBook.h"

#include "common/Registries.h"
#include "reports/CashVoucherLists.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep435_CashBook", "Cash book", "يومية الصندوق");
    RegisterReportEntry("PrintRep435", "Rep435_CashBook", [] { PrintRep435(); });
});

constexpr const char* kOpeningSet = "dbOpening";

// The vouchers the book lists and counts: cash (a voucher saved without a pay mode, a
// deposit or a withdrawal, is cash too), not deleted, of the types that move the box.
SqlCondition CashBookVouchers() {
    SqlCondition where{"(Coalesce(Vouchers.Pay_mode, 0) = 0) And (Vouchers.Deleted = 0)", {}};
    // The list and the opening sum both start from this condition, so they count the same kinds of
    // voucher; a change to only one would break the running balance.
    AppendCriteria(CashBoxTypesCriteria(), where, true);
    return where;
}

}  // namespace

TRep435::TRep435(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep435", "Rep435_CashBook", "  يومية الصندوق", "  Cash book") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep435::CheckCriteria() { Dates.Check(Fx.GetItem(4)); }

SqlCondition TRep435::BuildCondition() {
    // Dates are whole numbers such as 20240302. With no period, from_ is 0 and no voucher is
    // earlier, so the opening is zero.
    from_ = Dates.Ticked() ? Dates.Range().fromDate : 0;
    SqlCondition where = CashBookVouchers();
    AppendCriteria(Dates.Criteria("Vouchers.Trans_date"), where, true);
    return where;
}

TPrintDataSet TRep435::ReportQuery(const SqlCondition& where) {
    return WhereQuery(VoucherListSelect(), where,
                      " Order By Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
}

std::vector<TPrintDataSet> TRep435::MoreQueries(const SqlCondition&) {
    // Nothing came before every day.
    SqlCondition before = CashBookVouchers();
    AppendCriteria({"Vouchers.Trans_date < ?", {from_}}, before, true);
    // A sum over no rows is null, which the outer Coalesce turns into 0.
    return {{kOpeningSet,
             "Select Round(Coalesce(Sum(Coalesce(Vouchers.Credits, 0) - Coalesce(Vouchers.Debits, 0)), 0), 4) As "
             "Opening From Vouchers Where " +
                 before.text,
             before.params}};
}

void TRep435::Compose(TPrintData& data) {
    const db::RecordSet& opening = data.Rows(kOpeningSet);
    data.Variables.emplace_back("Opening",
                                report::Value::Money(opening.Empty() ? Currency() : opening.Value(0, 0).AsCurrency()));
}

void PrintRep435() { ShowCriteriaReport<TRep435>("Rep435_CashBook", false); }

}  // namespace tallyra
