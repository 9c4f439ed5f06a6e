/*
 * Builds SQL text for voucher lists and runs none of it: a filter on voucher type and a Select
 * that stops before any Where, so a caller can add its own. The filter names the Vouchers table
 * directly, so it fits a query that leaves that table unaliased, as the Select here does.
 */
#include "reports/CashVoucherLists.h"

#include "common/Messages.h"
#include "shell/MainModule.h"

namespace tallyra {

bool PurchasesMoveCashBox() { return UniMainModule().SharedSettings().PurchaseAffectCashBox; }

// Works by exclusion: a type outside the list counts, so type 0 passes either way, while a null
// type fails Not In.
SqlCondition CashBoxTypesCriteria() {
    return {PurchasesMoveCashBox() ? "Vouchers.Trans_type Not In (7,2)" : "Vouchers.Trans_type Not In (2,5,6,7)", {}};
}

std::string VoucherListSelect() {
    const bool arabic = IsArabicSession();
    // Shared by both Case expressions so code and name come from the same party: type 6 gives the
    // vendor's, type 0 the customer's.
    const std::string vendor = "Vouchers.Trans_type In (5,6,7)";
    // Left joins keep a voucher whose party, pay method or user has no match; those columns are
    // then null.
    return std::string(
               "Select Vouchers.*, LVType.Name_a As TypeNameA, LVType.Name_e As TypeNameE, Customers.Cust_name, "
               "Customers.Cust_nameE, Customers.Cust_Code, Vendors.Vendor_Code, Vendors.Vendor_name, "
               "Vendors.Vendor_nameE, ") +
           (arabic ? "LVType.Name_a" : "LVType.Name_e") + " As TypeName, Case When " + vendor +
           " Then Vendors.Vendor_Code Else Customers.Cust_Code End As PartyCode, Case When " + vendor + " Then " +
           (arabic ? "Vendors.Vendor_name Else Customers.Cust_name"
                   : "Vendors.Vendor_nameE Else Customers.Cust_nameE") +
           " End As PartyName, " + (arabic ? "LPayMethod.Name_a" : "LPayMethod.Name_e") +
           " As PayModeName, secUsers.User_name "
           "From Vouchers "
           "Left Join LVType On Vouchers.Trans_type = LVType.Item_id "
           "Left Join Customers On Vouchers.Cust_id = Customers.Cust_id "
           "Left Join Vendors On Vouchers.Vendor_id = Vendors.Vendor_id "
           "Left Join LPayMethod On Coalesce(Vouchers.Pay_mode, 0) = LPayMethod.Item_id "
           "Left Join secUsers On Vouchers.User_id = secUsers.User_id";
}

}  // namespace tallyra
