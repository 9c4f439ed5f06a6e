#include "reports/Rep445_DebtsAges.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "reports/ReportStores.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

// The screen key and its two titles are registered by the customers' vouchers report.
const TRegistrar registration([] {
    RegisterReportEntry("PrintRep445", "Rep434_CustomersVouchers", [] { PrintRep445(); });
});

// The buckets' first and last day before today; the first also holds later days, the last
// is open-ended.
struct TBucket {
    int from, to;
};
constexpr TBucket kBuckets[] = {{0, 30}, {31, 60}, {61, 90}, {91, 120}, {121, 150}};

}  // namespace

TRep445::TRep445(int32_t today) : today_(today) {}

TPrintDataSet TRep445::Query() const {
    const std::string unpaid = "Trans_a.Net_cost - Coalesce(Trans_a.Amount, 0)";
    std::string sums, totals, columns;
    db::Params params;
    int n = 0;
    for (const TBucket& b : kBuckets) {
        const std::string debt = "debt" + std::to_string(++n);
        // The youngest bucket also holds what is dated after today: owed all the same.
        if (b.from == 0) {
            sums += "Sum(Case When Trans_a.Trans_date >= ? Then " + unpaid + " Else 0 End) As " + debt + ", ";
            params.push_back(IncIntDateDays(today_, -b.to));
            continue;
        }
        sums += "Sum(Case When Trans_a.Trans_date Between ? And ? Then " + unpaid + " Else 0 End) As " + debt + ", ";
        params.push_back(IncIntDateDays(today_, -b.to));
        params.push_back(IncIntDateDays(today_, -b.from));
    }
    sums += "Sum(Case When Trans_a.Trans_date < ? Then " + unpaid + " Else 0 End) As debt6";
    params.push_back(IncIntDateDays(today_, -150));
    for (int i = 1; i <= 6; ++i) {
        const std::string debt = "Coalesce(D.debt" + std::to_string(i) + ", 0)";
        columns += "Round(" + debt + ", 4) As debt" + std::to_string(i) + ", ";
        totals += (i > 1 ? " + " : "") + debt;
    }
    // Deleted invoices were taken off the customer's ledger, so they are no debt.
    const SqlCondition stores = AllowedStoresCriteria("Trans_a.Store_id");
    params.insert(params.end(), stores.params.begin(), stores.params.end());
    // The installation's cash customer as saved now.
    params.push_back(UniMainModule().SharedSettings().CashCustomer);
    const std::string sql =
        std::string("Select Customers.Cust_id, Customers.Cust_Code, Customers.Cust_name, Customers.Cust_nameE, ") +
        (IsArabicSession() ? "Customers.Cust_name" : "Customers.Cust_nameE") + " As CustName, " + columns + "Round(" +
        totals +
        ", 4) As Total "
        "From Customers Left Join (Select Trans_a.Cust_id, " +
        sums + " From Trans_a Where Trans_a.Trans_type = 7 And Trans_a.Deleted = 0 And " + stores.text +
        " Group By Trans_a.Cust_id) D On D.Cust_id = Customers.Cust_id "
        "Where Customers.Cust_id <> ? Order By Customers.Cust_id";
    return {"Db", sql, params};
}

TDocumentPrint TRep445::Print() const {
    const int32_t today = today_;
    return {.ScreenKey = "Rep434_CustomersVouchers",
            .Right = TPrintRight::Shown,
            .DataSets = {Query()},
            .Layout = "445",
            .Variables =
                [today](const TPrintData&) {
                    return TPrintVariables{{"Today", report::Value::Date(today)}};
                },
            .EmptyPrints = true};
}

bool PrintRep445() { return RunDocumentPrint(TRep445(DateToInt(Today())).Print()); }

}  // namespace tallyra
