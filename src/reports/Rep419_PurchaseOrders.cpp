/*
 * Lists purchase orders by the criteria the user sets. CheckCriteria tests the entries,
 * BuildCondition turns them into one SQL condition, and ReportQuery puts that condition into the
 * query for the report. The constructor wires the messages, the store caption and the vendor
 * picker's key before the form is finished.
 */
#include "reports/Rep419_PurchaseOrders.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep419_PurchaseOrders", "Purchase orders", "طلبات الشراء");
    RegisterReportEntry("PrintRep419", "Rep419_PurchaseOrders", [] { PrintRep419(); });
});

}  // namespace

TRep419::TRep419(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep419", "Rep419_PurchaseOrders", "طلبات الشراء", "Purchase orders") {
    Setup.Holder(Fx);
    Setup.Caption(Store.lblStore, "رقم المستودع", "Store no.");
    // The space bar in the store and vendor edits opens the vendor picker.
    SpaceClicks(Store.F1, [this] { Vendor.B.OnClick(); });
    // Comes last, after the message holder, the caption and the key handler are set.
    FinishCreate();
}

// Message 5 belongs to the store and 4 to the vendor, as numbered in Fx.
void TRep419::CheckCriteria() {
    Store.Check(Fx.GetItem(5));
    Dates.Check();
    Vendor.Check(Fx.GetItem(4));
}

SqlCondition TRep419::BuildCondition() {
    SqlCondition where;
    AppendCriteria(Trans.Criteria("Purchase_a.Trans_id"), where, true);
    AppendCriteria(Dates.Criteria("Purchase_a.Trans_date"), where, true);
    AppendCriteria(Vendor.Criteria("Purchase_a.Vendor_id"), where, true);
    AppendCriteria(Status.Criteria("Purchase_a.Deleted"), where, true);
    AppendCriteria(Store.Criteria("Purchase_a.Store_id"), where, true);
    // Purchase_a also holds rows of other types. This fixed condition, which has no parameters,
    // keeps them out whatever the user chose.
    AppendCriteria({"Purchase_a.Trans_Type = 1", {}}, where, true);
    return where;
}

TPrintDataSet TRep419::ReportQuery(const SqlCondition& where) {
    // The left join keeps an order whose vendor is not found, with null names. VendorName follows
    // the session's language. Orders with the same number come in store order.
    return WhereQuery(std::string("Select Purchase_a.*, Vendors.Vendor_name, Vendors.Vendor_nameE, ") +
                          (IsArabicSession() ? "Vendors.Vendor_name" : "Vendors.Vendor_nameE") +
                          " As VendorName, Vendors.Vendor_Code "
                          "From Purchase_a Left Join Vendors On Vendors.Vendor_id = Purchase_a.Vendor_id",
                      where, " Order By Purchase_a.Trans_id, Purchase_a.Store_id");
}

void PrintRep419() { ShowCriteriaReport<TRep419>("Rep419_PurchaseOrders", true); }

}  // namespace tallyra
