/*
 * Opens a customer's statement of account. TAccountStatement does the work; this class hands it
 * the titles, the customer as party and the messages.
 */
#include "reports/Rep430_CustomerTrans.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep429_SalesOffers", "Customer transactions", "كشف حساب عميل");
    RegisterReportEntry("PrintRep430", "Rep429_SalesOffers", [] { PrintRep430(); });
});

}  // namespace

// Messages 3 and 4 are words for the period's ends, not refusals like 1.
TRep430::TRep430(TUniMainModule& module)
    : TAccountStatement(module, "Rep430", "Rep429_SalesOffers", "كشف حساب عميل", "Customer transactions",
                        CustomerStatement(), "كود العميل", "Customer Code",
                        {
                            {1, "رقم العميل غير صحيح.", "Incorrect customer number."},
                            {3, "من", "from"},
                            {4, "إلى", "to"},
                        }) {
    FinishCreate();
}

void PrintRep430() { ShowCriteriaReport<TRep430>("Rep429_SalesOffers", true); }

}  // namespace tallyra
