/*
 * Lists voucher headers from Trans_a, one query per print. The form's criteria are checked, then
 * joined into one condition, which the query takes as its filter. That condition names its columns
 * with the Trans_a prefix, so the query must keep Trans_a in its From under that name.
 */
#include "reports/Rep411_ItemsTrans.h"

#include "common/DateTexts.h"
#include "common/Messages.h"
#include "common/Registries.h"
#include "reports/Rep404_Additions_Outlay.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep411_ItemsTrans", "Items' transactions", "حركات الأصناف");
    RegisterReportEntry("PrintRep411", "Rep411_ItemsTrans", [] { PrintRep411(); });
});

}  // namespace

TRep411::TRep411(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep411", "Rep411_ItemsTrans", "حركات الأصناف", "  Items transactions") {
    Setup.Holder(Fx);
    Setup.Caption(Store.lblStore, "رقم المستودع", "Store no.");
    // The range starts on today, ready when the user ticks it.
    const int32_t today = TodayIntDate();
    Dates.SetRange(today, today);
    FinishCreate();
}

void TRep411::CheckCriteria() {
    Store.Check(Fx.GetItem(45));
    Trans.Check(Fx.GetItem(43));
    Dates.Check();
}

SqlCondition TRep411::BuildCondition() {
    SqlCondition where = Store.Criteria("Trans_a.Store_id");
    // The four flags go by position, as addition, outlay, adjustment and transfer, so their order
    // here has to match what VoucherKindsCriteria expects.
    AppendCriteria(VoucherKindsCriteria({C4.Checked, C5.Checked, C6.Checked, C7.Checked}), where, true);
    AppendCriteria(Trans.Criteria("Trans_a.Trans_id"), where, true);
    AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
    AppendCriteria(Status.Criteria("Trans_a.Deleted"), where, true);
    return where;
}

TPrintDataSet TRep411::ReportQuery(const SqlCondition& where) {
    // The left joins keep a voucher whose type or user has no matching row; its names come out
    // null. TransType repeats one of the two type names, picked by the session's language. Rows
    // run by store, then date, type and number.
    return WhereQuery(std::string("Select Trans_a.Trans_date, Trans_a.Store_id, Trans_a.Trans_type, "
                                  "LTType.Name_a As TransTypeA, LTType.Name_e As TransTypeE, ") +
                          (IsArabicSession() ? "LTType.Name_a" : "LTType.Name_e") +
                          " As TransType, Trans_a.Trans_id, Trans_a.Remarks, secUsers.User_name, Trans_a.Deleted "
                          "From Trans_a "
                          "Left Join LTType On LTType.Item_id = Trans_a.Trans_type "
                          "Left Join secUsers On secUsers.User_id = Trans_a.User_id",
                      where, " Order By Trans_a.Store_id, Trans_a.Trans_date, Trans_a.Trans_type, Trans_a.Trans_id");
}

void PrintRep411() { ShowCriteriaReport<TRep411>("Rep411_ItemsTrans", true); }

}  // namespace tallyra
