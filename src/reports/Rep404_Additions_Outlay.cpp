/*
 * Prints the stock vouchers of the chosen stores with the cost and sales value of their lines.
 * BuildCondition starts from the store and adds the kinds of voucher, the dates and the deleted
 * state. ReportQuery applies that condition to the headers, after a subquery has totalled the
 * lines of each voucher. VoucherKindsCriteria stands outside the form and works from four flags
 * alone, placed in the order of the voucher types.
 */
#include "reports/Rep404_Additions_Outlay.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep404_Additions_Outlay", "Additions and outlay vouchers", "سندات الإدخال والإخراج");
    RegisterReportEntry("PrintRep404", "Rep404_Additions_Outlay", [] { PrintRep404(); });
});

}  // namespace

SqlCondition VoucherKindsCriteria(const std::array<bool, 4>& ticked) {
    SqlCondition kinds;
    // Position i stands for type i + 1, so ticks at positions 1 and 3 give types 2 and 4, joined
    // by Or.
    for (size_t i = 0; i < ticked.size(); ++i)
        if (ticked[i]) AppendCriteria({"Trans_a.Trans_type=" + std::to_string(i + 1), {}}, kinds, false);
    // With nothing ticked the types must still be named, or other kinds in Trans_a, such as sales
    // invoices, would no longer be ruled out here.
    if (kinds.IsBlank()) kinds.text = "Trans_a.Trans_type In (1,2,3,4)";
    return kinds;
}

TRep404_::TRep404_(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep404", "Rep404_Additions_Outlay", "سندات الإدخال والإخراج والتحويل",
                          "  Additions and outlays and Transfers") {
    Setup.Holder(Fx);
    Setup.Caption(Store.lblStore, "رقم المستودع", "Store no.");
    FinishCreate();
}

void TRep404_::CheckCriteria() {
    Store.Check(Fx.GetItem(2));
    Dates.Check();
}

SqlCondition TRep404_::BuildCondition() {
    SqlCondition where = Store.Criteria("Trans_a.Store_id");
    // C6 comes before C5 because the array follows the type numbers: adjustments are type 3 and
    // transfers type 4. Swapping them would make each box select the other's vouchers.
    AppendCriteria(VoucherKindsCriteria({C3.Checked, C4.Checked, C6.Checked, C5.Checked}), where, true);
    AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
    AppendCriteria(DeletedStateCriteria(G2.ItemIndex, "Trans_a.Deleted"), where, true);
    return where;
}

// The lines are grouped by store, type and number together, since a number alone does not identify
// a voucher. The left joins keep a voucher whose user or type has no name row.
TPrintDataSet TRep404_::ReportQuery(const SqlCondition& where) {
    // Each voucher's lines summed once, joined to their own header (store, type, number):
    // a voucher without lines is no voucher here.
    return WhereQuery(std::string("Select Trans_a.Trans_type, Trans_a.Store_id, Trans_a.Trans_id, Trans_a.Trans_date, "
                                  "LTType.Name_a As TransTypeA, LTType.Name_e As TransTypeE, ") +
                          (IsArabicSession() ? "LTType.Name_a" : "LTType.Name_e") +
                          " As TransType, secUsers.User_name, Trans_a.Deleted, T.Netpurch, T.NetSale "
                          "From Trans_a "
                          "Inner Join (Select Trans_b.Store_id, Trans_b.Trans_type, Trans_b.Trans_id, "
                          "Round(Coalesce(Sum(Trans_b.Cost * Trans_b.Qty), 0), 4) As Netpurch, "
                          "Round(Coalesce(Sum(Trans_b.Price * Trans_b.Qty), 0), 4) As NetSale "
                          "From Trans_b Where Trans_b.Trans_type In (1, 2, 3, 4) "
                          "Group By Trans_b.Store_id, Trans_b.Trans_type, Trans_b.Trans_id) T "
                          "On T.Store_id = Trans_a.Store_id And T.Trans_type = Trans_a.Trans_type "
                          "And T.Trans_id = Trans_a.Trans_ID "
                          "Left Join secUsers On secUsers.User_id = Trans_a.User_id "
                          "Left Join LTType On LTType.Item_id = Trans_a.Trans_type",
                      where, " Order By Trans_a.Store_id, Trans_a.Trans_date, Trans_a.Trans_type, Trans_a.Trans_id");
}

void PrintRep404() { ShowCriteriaReport<TRep404_>("Rep404_Additions_Outlay", true); }

}  // namespace tallyra
