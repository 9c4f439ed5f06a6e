/*
 * Sets up the shared monthly party ledger for vendors and opens it from the report catalogue. What
 * differs from other parties sits in one constant description, which the constructor passes to the
 * base form along with the messages.
 */
#include "reports/Rep424_VendorsLedger.h"

#include "common/Registries.h"
#include "common/UserRights.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep424_VendorsLedger", "Vendors' ledger", "أستاذ الموردين الشهري");
    RegisterReportEntry("PrintRep424", "Rep424_VendorsLedger", [] { PrintRep424(); });
});

// Being at namespace scope, the description outlives each form built from it. Designated
// initialisers must keep the order in which the struct declares its fields.
const TPartyLedgerKind kVendors{.Party = VendorParty(),
                                .Ledger = "Vendors_ledger",
                                .NumbersCaptionA = "أكواد الموردين",
                                .NumbersCaptionE = "Vendor code(s)",
                                .PartyColumns = "Vendors.Vendor_name, Vendors.Vendor_nameE, Vendors.Vendor_Code",
                                .MonthByCode = false,
                                .Customers = false,
                                .Layout = "424"};

}  // namespace

TRep424::TRep424(TUniMainModule& module)
    : TPartyLedgerForm(module, "Rep424", "Rep424_VendorsLedger", "أستاذ الموردين الشهري", "Vendors' ledger", kVendors,
                       {
                           {4, "الشهر غير صحيح.", "Incorrect month."},
                           {5, "السنة غير صحيحة.", "incorrect year."},
                           {6, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                           {7, "من فضلك حدد حالة السجلات.", "Please specify records status."},
                       }) {
    // The key is a plain string repeated here, in the base's arguments, in both registrations and
    // in PrintRep424, so a rename has to change them together.
    CheckOpenPermission("Rep424_VendorsLedger");
    FinishCreate();
}

void PrintRep424() { ShowCriteriaReport<TRep424>("Rep424_VendorsLedger", true); }

}  // namespace tallyra
