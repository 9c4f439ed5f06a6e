/*
 * Lists postponed purchase bills with the amount still owed to each vendor. It follows the same
 * path as Rep455: the base form checks the boxes and builds the condition, and this class supplies
 * the select and the layout. What differs is the pair of bill types, 5 and 10, and the join to
 * Vendors in place of Customers.
 */
#include "reports/Rep456_Purchase_postponed.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep456_Purchase_postponed", "Postponed Purchase bill Report", " تقرير الفواتير المعلقة");
    RegisterReportEntry("PrintRep456", "Rep456_Purchase_postponed", [] { PrintRep456(); });
});

}  // namespace

// The last argument is SQL text that limits the bill types, so it must use the table name found in
// the From part of ReportQuery.
TRep456::TRep456(TUniMainModule& module)
    : TPostponedBillsForm(module, "Rep456", "Rep456_Purchase_postponed", "تقرير الفواتير المعلقة",
                          "Postponed Purchase bill Report", "Trans_a.Trans_type In (5,10)") {
    FinishCreate();
}

TPrintDataSet TRep456::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    // The vendor name shown follows the session language at the time of the query, while both
    // stored names are fetched as well. A bill whose vendor is not found keeps its row, with empty
    // vendor fields.
    return WhereQuery(
        std::string("Select Trans_a.Trans_type, Trans_a.Trans_date, Trans_a.Store_id, LTType.Name_a As TransNameA, "
                    "LTType.Name_e As TransNameE, Trans_a.Trans_id, Trans_a.Vendor_id, Vendors.Vendor_name, "
                    "Vendors.Vendor_nameE, ") +
            (arabic ? "Vendors.Vendor_name" : "Vendors.Vendor_nameE") +
            " As VendorName, Vendors.Vendor_Code, Trans_a.Net_cost, Trans_a.Amount, "
            "Round(Trans_a.Net_cost - Trans_a.Amount, 4) As Due, Trans_a.Deleted, Trans_a.User_id, "
            "Trans_a.Pay_Method_no, Payment_methods.name_a, Payment_methods.name_e "
            "From Trans_a "
            "Left Join LTType On Trans_a.Trans_type = LTType.Item_id "
            "Left Join Vendors On Trans_a.Vendor_id = Vendors.Vendor_id "
            "Left Join Payment_methods On Payment_methods.id = Trans_a.Pay_Method_no",
        where, " Order By Trans_a.Trans_date, Trans_a.Trans_type, Trans_a.Trans_id");
}

void PrintRep456() { ShowCriteriaReport<TRep456>("Rep456_Purchase_postponed", false); }

}  // namespace tallyra
