/*
 * Registers and runs the customers' vouchers report, whose criteria become one SQL condition.
 * CheckCriteria turns away incomplete input, BuildCondition joins the criteria with And onto a
 * fixed customer filter, and ReportQuery puts that condition behind the shared select and sets the
 * row order. CustomerVouchersSelect stands apart from the form, so another report can reuse its
 * columns and joins and add its own.
 */
#include "reports/Rep434_CustomersVouchers.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

// The debt ages report shares this screen key, and so its right. Both rows are registered
// here, this report's first, so that the key's title is this report's whatever order the
// units start in.
const TRegistrar registration([] {
    RegisterScreen("Rep434_CustomersVouchers", "Customers' vouchers", "سندات العملاء المالية");
    RegisterScreen("Rep434_CustomersVouchers", "Debts Ages", "اعمار الديون");
    RegisterReportEntry("PrintRep434", "Rep434_CustomersVouchers", [] { PrintRep434(); });
});

}  // namespace

TRep434::TRep434(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep434", "Rep434_CustomersVouchers", "سندات العملاء المالية",
                          "  Customers' vouchers") {
    // The criteria are members and are built after the base class, so the messages and the
    // finishing step wait for the constructor body, when they all exist.
    Setup.Holder(Fx);
    FinishCreate();
}

// Voucher type and pay method have no check here, because leaving them blank is a valid choice
// that selects every code. The status must have an item selected.
void TRep434::CheckCriteria() {
    Dates.Check(Fx.GetItem(4));
    Invoices.Check(Fx.GetItem(5));
    Trans.Check(Fx.GetItem(6));
    Customer.Check(Fx.GetItem(7));
    if (Status.Combo.ItemIndex() < 0) Refuse(Fx.GetItem(8), &Status.Combo);
}

SqlCondition TRep434::BuildCondition() {
    // Only the vouchers that belong to a customer.
    SqlCondition where{"(Vouchers.Cust_id > 0)", {}};
    // A criterion that is not in use adds nothing, so with no choices made the customer filter
    // stands alone. It also drops a null Cust_id, since null > 0 is not true in SQL.
    AppendCriteria(Dates.Criteria("Vouchers.Trans_date"), where, true);
    AppendCriteria(Invoices.Criteria("Vouchers.Source_id"), where, true);
    AppendCriteria(Trans.Criteria("Vouchers.Trans_id"), where, true);
    AppendCriteria(Customer.Criteria("Vouchers.Cust_id"), where, true);
    AppendCriteria(Status.Criteria("Vouchers.Deleted"), where, true);
    AppendCriteria(VType.Criteria("Vouchers.Trans_type"), where, true);
    AppendCriteria(PayMode.Criteria("Vouchers.Pay_mode"), where, true);
    return where;
}

// Left joins keep a voucher whose customer, type or pay method has no matching row; its name
// columns are then null.
std::string CustomerVouchersSelect(std::string_view moreColumns, std::string_view moreJoins) {
    const bool arabic = IsArabicSession();
    return std::string("Select LVType.Name_a As VTypeA, LVType.Name_e As VTypeE, ") +
           (arabic ? "LVType.Name_a" : "LVType.Name_e") +
           " As VTypeName, Vouchers.Trans_type, Vouchers.Trans_id, Vouchers.Trans_date, Vouchers.Vendor_id, "
           "Customers.Cust_id, Customers.Cust_name, Customers.Cust_nameE, " +
           (arabic ? "Customers.Cust_name" : "Customers.Cust_nameE") +
           " As CustName, Customers.Cust_Code, Vouchers.Source_id, Vouchers.Debits, Vouchers.Credits, "
           "LPayMethod.Name_a As PayModeA, LPayMethod.Name_e As PayModeE, " +
           (arabic ? "LPayMethod.Name_a" : "LPayMethod.Name_e") + " As PayModeName, Vouchers.Deleted" +
           std::string(moreColumns) +
           " From Vouchers "
           "Left Join Customers On Vouchers.Cust_id = Customers.Cust_id "
           "Left Join LVType On Vouchers.Trans_type = LVType.Item_id "
           "Left Join LPayMethod On Vouchers.Pay_mode = LPayMethod.Item_id" +
           std::string(moreJoins);
}

// Deleted sorts first, so undeleted vouchers (0) come before deleted ones (1) whatever their
// dates.
TPrintDataSet TRep434::ReportQuery(const SqlCondition& where) {
    return WhereQuery(CustomerVouchersSelect(), where,
                      " Order By Vouchers.Deleted, Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
}

void PrintRep434() { ShowCriteriaReport<TRep434>("Rep434_CustomersVouchers", false); }

}  // namespace tallyra
