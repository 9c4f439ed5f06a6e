/*
 * Prints the sales representatives' list without a criteria form: Rep405Print describes the print,
 * and PrintRep405 runs it. The query is built at each call, so the deal type's name follows the
 * session's language at that moment.
 */
#include "reports/Rep405_CommList.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "shell/MainModule.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep405_CommList", "Commissary list", "مندوبين المبيعات");
    RegisterProc("PrintRep405", [] { PrintRep405(); });
    RegisterReportEntry("PrintRep405", "Rep405_CommList", [] { PrintRep405(); });
});

// The left join keeps a representative whose Deal_type is null, with the deal type's names left
// empty.
std::string CommissarySql() {
    return std::string("Select Commissary.*, LDealType.Name_a As DealTypeA, LDealType.Name_e As DealTypeE, ") +
           (IsArabicSession() ? "LDealType.Name_a" : "LDealType.Name_e") +
           " As DealType "
           "From Commissary Left Join LDealType On Commissary.Deal_type = LDealType.Item_id "
           "Order By Commissary.Comm_id";
}

}  // namespace

TDocumentPrint Rep405Print() {
    return {.ScreenKey = "Rep405_CommList",
            .Right = TPrintRight::Shown,
            .DataSets = {{"dbx", CommissarySql()}},
            .Layout = "405",
            .PrinterIndex = UniMainModule().SetupData.DefaultPrinter};
}

bool PrintRep405() { return RunDocumentPrint(Rep405Print()); }

}  // namespace tallyra
