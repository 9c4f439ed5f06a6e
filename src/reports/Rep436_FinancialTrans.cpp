/*
 * Lists money vouchers by criteria that depend on whether purchases move the cash box. The
 * constructor reads that setting once into vendors_, which decides whether the vendor criteria are
 * shown, checked and used. BuildCondition reads the setting again for the limit on types, so that
 * limit follows the saved value even while the form stays open.
 */
#include "reports/Rep436_FinancialTrans.h"

#include "common/Registries.h"
#include "reports/CashVoucherLists.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep436_FinancialTrans", "Financial transactions", "الحركات المالية");
    RegisterReportEntry("PrintRep436", "Rep436_FinancialTrans", [] { PrintRep436(); });
});

// "(Vouchers.Source_type = Type) And (the invoice numbers)" when the list is ticked.
SqlCondition SettledInvoices(const TNumbersCriterion& invoices, int type) {
    // An unticked list gives an empty condition; otherwise the source type alone would limit the
    // report to vouchers of that kind.
    if (!invoices.Ticked()) return {};
    SqlCondition where{"Vouchers.Source_type = " + std::to_string(type), {}};
    AppendCriteria(invoices.Criteria("Vouchers.Source_id"), where, true);
    return where;
}

}  // namespace

// VType calls this while the members are being built, before vendors_ has its value, so it is
// static and reads the setting itself.
std::string TRep436::VoucherTypesSql() {
    return PurchasesMoveCashBox() ? "Select * From LVType Where Item_id In (0,1,2) Order By Item_id"
                                  : "Select * From LVType Where Item_id In (0,1,2,3,4) Order By Item_id";
}

TRep436::TRep436(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep436", "Rep436_FinancialTrans", "  الحركات المالية", "  Financial transaction"),
      vendors_(PurchasesMoveCashBox()) {
    Setup.Holder(Fx);
    if (!vendors_)
        for (ui::TUniControl* c : std::initializer_list<ui::TUniControl*>{&Vendor.C, &Vendor.Code, &Vendor.B,
                                                                          &Vendor.Name, &Purchases.C, &Purchases.F})
            c->Visible = false;
    FinishCreate();
}

// The order matters: when several criteria are wrong, the first check that fails gives the
// message. Hidden vendor criteria are not checked.
void TRep436::CheckCriteria() {
    Dates.Check(Fx.GetItem(4));
    Customer.Check(Fx.GetItem(7));
    if (vendors_) Vendor.Check(Fx.GetItem(9));
    Sales.Check(Fx.GetItem(10));
    if (vendors_) Purchases.Check(Fx.GetItem(5));
    Trans.Check(Fx.GetItem(6));
}

SqlCondition TRep436::BuildCondition() {
    SqlCondition where;
    AppendCriteria(Dates.Criteria("Vouchers.Trans_date"), where, true);
    // A customer and a vendor: the vouchers of either.
    SqlCondition parties;
    // Either party is joined with Or in a condition of its own, then added with And, so a period
    // still limits both.
    AppendCriteria(Customer.Criteria("Vouchers.Cust_id"), parties, false);
    if (vendors_) AppendCriteria(Vendor.Criteria("Vouchers.Vendor_id"), parties, false);
    AppendCriteria(parties, where, true);
    // Sales and purchase invoices: the vouchers that settle one of either.
    SqlCondition invoices;
    // The source type goes with each list because the numbers alone do not tell the kinds apart:
    // sales 12 and purchases 21 give (type 7 and 12) or (type 5 and 21).
    AppendCriteria(SettledInvoices(Sales, 7), invoices, false);
    if (vendors_) AppendCriteria(SettledInvoices(Purchases, 5), invoices, false);
    AppendCriteria(invoices, where, true);
    AppendCriteria(Trans.Criteria("Vouchers.Trans_id"), where, true);
    AppendCriteria(Status.Criteria("Vouchers.Deleted"), where, true);
    // The setting as saved now: another session may have changed it since the form opened.
    if (VType.Blank()) {
        if (!PurchasesMoveCashBox()) AppendCriteria({"Vouchers.Trans_type In (0,1,2,3,4)", {}}, where, true);
    } else {
        AppendCriteria(VType.Criteria("Vouchers.Trans_type"), where, true);
    }
    // An empty pay mode is cash.
    AppendCriteria(PayMode.Criteria("Coalesce(Vouchers.Pay_mode, 0)"), where, true);
    return where;
}

TPrintDataSet TRep436::ReportQuery(const SqlCondition& where) {
    return WhereQuery(VoucherListSelect(), where,
                      " Order By Vouchers.Trans_date, Vouchers.Trans_type, Vouchers.Trans_id");
}

void PrintRep436() { ShowCriteriaReport<TRep436>("Rep436_FinancialTrans", false); }

}  // namespace tallyra
