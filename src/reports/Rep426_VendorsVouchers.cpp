/*
 * Lists the vouchers that carry a vendor, with the vendor's name and the names of the voucher type
 * and pay method. CheckCriteria refuses incomplete input, BuildCondition joins the criteria to a
 * fixed vendor condition, and ReportQuery adds the lookup tables and the order.
 */
#include "reports/Rep426_VendorsVouchers.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "common/UserRights.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep426_VendorsVouchers", "Vendors' vouchers", "سندات الموردين المالية");
    RegisterReportEntry("PrintRep426", "Rep426_VendorsVouchers", [] { PrintRep426(); });
});

}  // namespace

TRep426::TRep426(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep426", "Rep426_VendorsVouchers", "سندات الموردين المالية", "Vendors' vouchers") {
    Setup.Holder(Fx);
    CheckOpenPermission("Rep426_VendorsVouchers");
    FinishCreate();
}

void TRep426::CheckCriteria() {
    Dates.Check();
    Invoices.Check(Fx.GetItem(5));
    Trans.Check(Fx.GetItem(6));
    Vendor.Check(Fx.GetItem(7));
    // Only the status must have a choice. Voucher type and pay method are not checked here, since
    // a blank list means no restriction.
    if (Status.Index() < 0) Refuse(Fx.GetItem(8), &Status.Combo);
}

SqlCondition TRep426::BuildCondition() {
    // Also leaves out vouchers whose vendor is Null, because a comparison with Null is not true.
    SqlCondition where{"Vouchers.Vendor_id > 0", {}};
    AppendCriteria(Dates.Criteria("Vouchers.Trans_date"), where, true);
    AppendCriteria(Invoices.Criteria("Vouchers.Source_id"), where, true);
    AppendCriteria(Trans.Criteria("Vouchers.Trans_id"), where, true);
    AppendCriteria(Vendor.Criteria("Vouchers.Vendor_id"), where, true);
    AppendCriteria(Status.Criteria("Vouchers.Deleted"), where, true);
    AppendCriteria(VType.Criteria("Vouchers.Trans_type"), where, true);
    AppendCriteria(PayMode.Criteria("Vouchers.Pay_mode"), where, true);
    return where;
}

TPrintDataSet TRep426::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    // The leading std::string makes each + join text; two bare literals cannot be added. The left
    // joins keep a voucher whose vendor, type or pay method has no matching row, where an inner
    // join would drop it from the report. VType, VendorName and PayMode repeat the name in the
    // session's language beside the A and E columns.
    return WhereQuery(std::string("Select LVType.Name_a As VTypeA, LVType.Name_e As VTypeE, ") +
                          (arabic ? "LVType.Name_a" : "LVType.Name_e") +
                          " As VType, Vouchers.Trans_type, Vouchers.Trans_id, Vouchers.Trans_date, "
                          "Vouchers.Vendor_id, Vendors.Vendor_name, Vendors.Vendor_nameE, " +
                          (arabic ? "Vendors.Vendor_name" : "Vendors.Vendor_nameE") +
                          " As VendorName, Vendors.Vendor_Code, Vouchers.Source_id, Vouchers.Debits, "
                          "Vouchers.Credits, LPayMethod.Name_a As PayModeA, LPayMethod.Name_e As PayModeE, " +
                          (arabic ? "LPayMethod.Name_a" : "LPayMethod.Name_e") +
                          " As PayMode, Vouchers.Deleted "
                          "From Vouchers "
                          "Left Join Vendors On Vendors.Vendor_id = Vouchers.Vendor_id "
                          "Left Join LVType On LVType.Item_id = Vouchers.Trans_type "
                          "Left Join LPayMethod On LPayMethod.Item_id = Vouchers.Pay_mode",
                      where, " Order By Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
}

void PrintRep426() { ShowCriteriaReport<TRep426>("Rep426_VendorsVouchers", true); }

}  // namespace tallyra
