/*
 * Sets up the shared party list for customers and opens it from the report catalogue. The captions
 * and the layout sit in one constant description, while the refusal texts go to the base form as a
 * numbered list. The two are tied together by message number.
 */
#include "reports/Rep428_CustomersList.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep428_CustomersList", "Customers' list", "قوائم العملاء");
    RegisterReportEntry("PrintRep428", "Rep428_CustomersList", [] { PrintRep428(); });
});

// PartyMessage is the number of a text in the constructor's list: 6 is the one for an incorrect
// customer number. Changing either number alone would break the link.
const TPartyListKind kCustomers{.Party = CustomerParty(),
                                .NumbersCaptionA = "أكواد العملاء",
                                .NumbersCaptionE = "Customer Code(s)",
                                .NameCaptionA = "اسم العميل",
                                .NameCaptionE = "Customer name",
                                .ByNumberA = "حسب رقم العميل",
                                .ByNumberE = "By customer number",
                                .ByNameA = "حسب اسم العميل",
                                .ByNameE = "By customer name",
                                .PartyMessage = 6,
                                .Layout = "428"};

}  // namespace

// The description is built during static initialisation, so it is ready by the time the catalogue
// entry opens a form.
TRep428::TRep428(TUniMainModule& module)
    : TPartyListForm(module, "Rep428", "Rep428_CustomersList", "قوائم العملاء", "Customers' list", kCustomers,
                     {
                         {6, "رقم العميل غير صحيح.", "Incorrect customer number."},
                         {68, "من فضلك أدخل اسم العميل أو جزء منه.", "Please enter customer name or part of it."},
                         {69, "من فضلك أدخل اسم الشخص المسئول أو جزء منه.", "Please enter contact name or part of it."},
                         {70, "من فضلك أدخل رقم التليفون 1.", "Please enter phone-1."},
                         {71, "من فضلك أدخل رقم التليفون 2.", "Please enter phone-2."},
                         {72, "من فضلك أدخل رقم الفاكس.", "Please enter fax number."},
                         {73, "من فضلك أدخل رقم الجوال.", "Please enter mobile phone number."},
                     }) {
    FinishCreate();
}

// Uses the same key as the registrations above, which must stay identical.
void PrintRep428() { ShowCriteriaReport<TRep428>("Rep428_CustomersList", true); }

}  // namespace tallyra
