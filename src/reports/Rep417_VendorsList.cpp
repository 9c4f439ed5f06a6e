/*
 * Supplies what sets the vendors' list apart from other party lists: the party, the captions, the
 * messages and the layout. TRep417 hands these to TPartyListForm, which does the form's work, and
 * PrintRep417 opens the form from the report entry registered at start-up.
 */
#include "reports/Rep417_VendorsList.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

// The key "Rep417_VendorsList" is repeated in the constructor and in PrintRep417, and the places
// must stay the same.
const TRegistrar registration([] {
    RegisterScreen("Rep417_VendorsList", "Vendors' list", "قوائم الموردين");
    RegisterReportEntry("PrintRep417", "Rep417_VendorsList", [] { PrintRep417(); });
});

// PartyMessage 21 is the number of the "Incorrect vendor number." entry in the constructor's
// messages. Renumber one and the other must follow.
const TPartyListKind kVendors{.Party = VendorParty(),
                              .NumbersCaptionA = "أرقام الموردين",
                              .NumbersCaptionE = "Vendor number",
                              .NameCaptionA = "اسم المورد",
                              .NameCaptionE = "Vendor Name",
                              .ByNumberA = "حسب رقم المورد",
                              .ByNumberE = "By vendor number",
                              .ByNameA = "حسب اسم المورد",
                              .ByNameE = "By vendor name",
                              .PartyMessage = 21,
                              .Layout = "417"};

}  // namespace

TRep417::TRep417(TUniMainModule& module)
    : TPartyListForm(module, "Rep417", "Rep417_VendorsList", "قوائم الموردين", "Vendors' list", kVendors,
                     {
                         {21, "رقم المورد غير صحيح.", "Incorrect vendor number."},
                         {68, "من فضلك أدخل اسم المورد أو جزء منه.", "Please enter vendor name or part of it."},
                         {69, "من فضلك أدخل اسم الشخص المسئول أو جزء منه.", "Please enter contact name or part of it."},
                         {70, "من فضلك أدخل رقم التليفون 1.", "Please enter phone-1."},
                         {71, "من فضلك أدخل رقم التليفون 2.", "Please enter phont-2."},
                         {72, "من فضلك أدخل رقم الفاكس.", "Please enter fax number."},
                         {73, "من فضلك أدخل رقم الجوال.", "Please enter mobile phone number."},
                     }) {
    // Called in the body, when the base class already has the party, the captions and the
    // messages.
    FinishCreate();
}

// Being a template call on TRep417, this ties the registered entry to the form class. The key it
// passes is the screen registered above.
void PrintRep417() { ShowCriteriaReport<TRep417>("Rep417_VendorsList", true); }

}  // namespace tallyra
