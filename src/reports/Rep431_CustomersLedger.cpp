/*
 * Opens the customers' monthly ledger. TPartyLedgerForm does the work, told by kCustomers which
 * party, ledger and layout to use, while the constructor adds the titles and the messages for
 * refused input.
 */
#include "reports/Rep431_CustomersLedger.h"

#include "common/Registries.h"
#include "common/UserRights.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep431_CustomersLedger", "Customers' ledger", "أستاذ العملاء الشهري");
    RegisterReportEntry("PrintRep431", "Rep431_CustomersLedger", [] { PrintRep431(); });
});

// Designated initialisers must follow the order in which the struct declares its members.
// PartyColumns goes into SQL with the table's name in front, so the query has to know the table as
// Customers. At namespace scope the object outlives each form built from it.
const TPartyLedgerKind kCustomers{.Party = CustomerParty(),
                                  .Ledger = "Cust_ledger",
                                  .NumbersCaptionA = "أكواد العملاء",
                                  .NumbersCaptionE = "Customer Code(s)",
                                  .PartyColumns = "Customers.Cust_name, Customers.Cust_nameE, Customers.Cust_Code",
                                  .MonthByCode = true,
                                  .Customers = true,
                                  .Layout = "431"};

}  // namespace

TRep431::TRep431(TUniMainModule& module)
    : TPartyLedgerForm(module, "Rep431", "Rep431_CustomersLedger", "أستاذ العملاء الشهري", "Customers' ledger",
                       kCustomers,
                       {
                           {4, "الشهر غير صحيح.", "Incorrect month."},
                           {5, "السنة غير صحيحة.", "incorrect year."},
                           {6, "رقم العميل غير صحيح.", "Incorrect Customer number."},
                           {7, "من فضلك حدد حالة السجلات.", "Please specify records status."},
                       }) {
    CheckOpenPermission("Rep431_CustomersLedger");
    FinishCreate();
}

void PrintRep431() { ShowCriteriaReport<TRep431>("Rep431_CustomersLedger", true); }

}  // namespace tallyra
