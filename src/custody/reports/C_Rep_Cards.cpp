/*
 * Four prints of a single record are described here: maker, dealer, check-out or check-in, and
 * removal. Each C_Rep…Print function hands its key, SQL and layout to OneRecord, and the matching
 * PrintRepC function runs the resulting description. The screen keys registered at start-up are
 * the ones the prints name for their right.
 */
#include "custody/reports/C_Rep_Cards.h"

#include <string>

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("C_Rep_402", "Maker details", "بيانات مصنّع");
    RegisterScreen("C_Rep_403", "Dealer details", "بيانات مورد");
    // Rights of the customer's and the employee's cards: keys the rights editor lists,
    // though no print of them exists.
    RegisterScreen("C_Rep_404", "Customer details", "بيانات عميل");
    RegisterScreen("C_Rep_405", "Employee details", "بيانات موظف");
    // This key and the next must stay equal to those C_Rep406Print and C_Rep407Print pass on,
    // since the right is looked up by that text.
    RegisterScreen("C_Rep_406", "Check out/in details", "بيانات تسليم/استلام اصل");
    RegisterScreen("C_Rep_407", "Asset Remove details", "بيانات استبعاد اصل");
});

// The key is used twice: as the print's key and as the dataset's only bound parameter. The SQL
// therefore needs exactly one question mark, as in "Where Maker_id = ?" with key 2.
TDocumentPrint OneRecord(const char* screenKey, int32_t key, std::string sql, const char* layout) {
    return {.ScreenKey = screenKey,
            .Right = TPrintRight::Silent,
            .Keys = {key},
            .DataSets = {{"db", std::move(sql), {key}}},
            .Layout = layout};
}

}  // namespace

// Selecting every column means a column added to Makers reaches the dataset without a change here.
TDocumentPrint C_Rep402Print(int32_t makerId) {
    return OneRecord("C_Rep_402", makerId, "Select * From Makers Where Maker_id = ?", "C_402");
}
bool PrintRepC_402(int32_t makerId) { return RunDocumentPrint(C_Rep402Print(makerId)); }

TDocumentPrint C_Rep403Print(int32_t dealerId) {
    return OneRecord("C_Rep_403", dealerId, "Select * From Dealers Where Dealer_id = ?", "C_403");
}
bool PrintRepC_403(int32_t dealerId) { return RunDocumentPrint(C_Rep403Print(dealerId)); }

// The SQL is put together on each call because the name column depends on the session's language;
// keeping the text across a language change would keep the old name column.
TDocumentPrint C_Rep406Print(int32_t transId) {
    return OneRecord("C_Rep_406", transId,
                     std::string("Select Trans_3.Trans_id, Trans_3.Emp_id, Trans_3.Date_out, Trans_3.Date_in, "
                                 "Assets.Asset_name, Assets.Asset_id, Assets.Status_id, ") +
                         SessionNameSql("Employees.Name_a", "Employees.Name_e") +
                         " As Emp_name From Trans_3 Inner Join Assets On Assets.Asset_id = Trans_3.Asset_id "
                         "Inner Join Employees On Employees.Emp_id = Trans_3.Emp_id Where Trans_3.Trans_id = ?",
                     "C_406");
}
bool PrintRepC_406(int32_t transId) { return RunDocumentPrint(C_Rep406Print(transId)); }

// No condition on Locked here, unlike the removal report: the voucher is found by its number
// alone, confirmed or not.
TDocumentPrint C_Rep407Print(int32_t transId) {
    return OneRecord("C_Rep_407", transId,
                     "Select Trans_4.Trans_id, Trans_4.Removed_Qty, Trans_4.Trans_Date, Assets.Asset_name, "
                     "Assets.Asset_id, Assets.Status_id From Trans_4 "
                     "Inner Join Assets On Assets.Asset_id = Trans_4.Asset_id Where Trans_4.Trans_id = ?",
                     "C_407");
}
bool PrintRepC_407(int32_t transId) { return RunDocumentPrint(C_Rep407Print(transId)); }

}  // namespace tallyra
