/*
 * Sets up the shared account statement for vendors and opens it from the report catalogue. The
 * constructor passes the base form its captions, messages and vendor texts, and the base's print
 * variables are then extended with values taken from the criteria.
 */
#include "reports/Rep423_VendorsTrans.h"

#include <algorithm>

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep423_VendorsTrans", "Vendors transactions", "كشف حساب مورد");
    RegisterReportEntry("PrintRep423", "Rep423_VendorsTrans", [] { PrintRep423(); });
});

}  // namespace

TRep423::TRep423(TUniMainModule& module)
    : TAccountStatement(module, "Rep423", "Rep423_VendorsTrans", "كشف حساب مورد", "Vendors transactions",
                        VendorStatement(), "كود المورد", "Vendor Code",
                        {
                            {1, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                            {3, "من", "from"},
                            {4, "إلى", "to"},
                        }) {
    FinishCreate();
}

void TRep423::AddVariables(TPrintVariables& variables) {
    TAccountStatement::AddVariables(variables);
    // The base's list is filled first, so a DateName it holds has to go before the one below is
    // added. Otherwise the name would stand twice.
    std::erase_if(variables, [](const auto& v) { return v.first == "DateName"; });
    variables.emplace_back("VendorCode", report::Value::Text(Party.Code.Text()));
    variables.emplace_back(
        "DateName", report::Value::Text("(" + Dates.DateRange_a.Text() + " )(" + Dates.DateRange_b.Text() + ")"));
}

void PrintRep423() { ShowCriteriaReport<TRep423>("Rep423_VendorsTrans", true); }

}  // namespace tallyra
