/*
 * A criteria form that lists purchase invoices and returns. Its parts supply the steps of the base
 * form: CheckCriteria refuses wrong input, BuildCondition turns the criteria into one SQL
 * condition, and ReportQuery puts that condition into the query whose rows layout "402" prints.
 * The column names in the condition must match the tables and the Trans_a prefix used in the
 * query.
 */
#include "reports/Rep402_Purchases_Rejections.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep402_Purchases_Rejections", "Purchases & rejections", "فواتير المشتريات والمرتجعات");
    RegisterReportEntry("PrintRep402", "Rep402_Purchases_Rejections", [] { PrintRep402(); });
});

}  // namespace

TRep402::TRep402(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep402", "Rep402_Purchases_Rejections", "فواتير المشتريات والمرتجعات",
                          "Purchases & rejections") {
    Setup.Holder(Fx);
    // The space bar in the store and vendor edits opens the vendor picker.
    for (ui::TUniEdit* edit : {&Store.F1, &Vendor.Code}) SpaceClicks(*edit, [this] { Vendor.B.OnClick(); });
    FinishCreate();
}

// The numbers pick the refusal texts held in Fx. The period is given none and words its own
// refusal.
void TRep402::CheckCriteria() {
    Store.Check(Fx.GetItem(4));
    Trans.Check(Fx.GetItem(43));
    Dates.Check();
    Vendor.Check(Fx.GetItem(21));
}

// The parts narrow each other: vendor 7 alone finds nothing if his only invoice in the chosen
// store is postponed and no kind is ticked. The Trans_a prefix is needed because Vendor_id is also
// a column of the joined Vendors.
SqlCondition TRep402::BuildCondition() {
    // Postponed invoices are left out only when no kind is asked for.
    SqlCondition where = DocumentKindsCriteria(C5.Checked, C6.Checked, 5, 6);
    AppendCriteria(Trans.Criteria("Trans_a.Trans_id"), where, true);
    AppendCriteria(Dates.Criteria("Trans_a.Trans_date"), where, true);
    AppendCriteria(Vendor.Criteria("Trans_a.Vendor_id"), where, true);
    AppendCriteria(Status.Criteria("Trans_a.Deleted"), where, true);
    AppendCriteria(RestrictUserCriteria("Trans_a.User_id"), where, true);
    AppendCriteria(Store.Criteria("Trans_a.Store_id"), where, true);
    return where;
}

// TransName and VendorName carry the session's language, next to the names in both languages. The
// left joins keep a document whose kind or vendor has no row, with empty names. Store_id comes
// last in the order so that equal numbers from several stores print in a fixed order.
TPrintDataSet TRep402::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    return WhereQuery(std::string("Select Trans_a.Trans_type, Trans_a.Trans_date, LTType.Name_a As TransNameA, "
                                  "LTType.Name_e As TransNameE, ") +
                          (arabic ? "LTType.Name_a" : "LTType.Name_e") +
                          " As TransName, Trans_a.Trans_id, Trans_a.Vendor_id, Vendors.Vendor_name, "
                          "Vendors.Vendor_nameE, " +
                          (arabic ? "Vendors.Vendor_name" : "Vendors.Vendor_nameE") +
                          " As VendorName, Vendors.Vendor_Code, Trans_a.Purch_Rej_InvID, Trans_a.Net_cost, "
                          "Trans_a.Deleted, Trans_a.User_id, Trans_a.Store_id, Trans_a.Vendor_Inv_ID "
                          "From Trans_a "
                          "Left Join LTType On Trans_a.Trans_type = LTType.Item_id "
                          "Left Join Vendors On Trans_a.Vendor_id = Vendors.Vendor_id",
                      where, " Order By Trans_a.Trans_type, Trans_a.Trans_date, Trans_a.Trans_id, Trans_a.Store_id");
}

void PrintRep402() { ShowCriteriaReport<TRep402>("Rep402_Purchases_Rejections", true); }

}  // namespace tallyra
