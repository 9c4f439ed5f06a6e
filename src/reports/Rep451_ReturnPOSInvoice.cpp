/*
 * Describes and runs the print of one return document, found by type, store, terminal and number.
 * Rep451Print puts a header query and a lines query into one description, both bound to the same
 * key, and PrintRep451 hands that description to RunDocumentPrint. The session language is read
 * while the description is built, so it has to be set before either function is called.
 */
#include "reports/Rep451_ReturnPOSInvoice.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep451_ReturnPOSInvoice", "Return invoice", "مرتجع مبيعــات"); });

constexpr int kPosReturn = 8;

// A function and not a constant because the store name column follows the session language. Areas
// is reached through the Customers row, so a return without a customer has no area either, but the
// left joins still keep its header.
std::string HeaderSql() {
    return std::string(
               "Select Trans_pos_a.*, Customers.Cust_name, Customers.Area_id, Areas.Area_name As AreaName, "
               "Commissary.Comm_name, Drivers.Driver_name, secUsers.User_name, ") +
           (IsArabicSession() ? "Stores.Store_name" : "Stores.Store_nameE") +
           " As StoreName From Trans_pos_a "
           "Left Join Customers On Customers.Cust_id = Trans_pos_a.Cust_id "
           "Left Join Areas On Areas.Area_id = Customers.Area_id "
           "Left Join Commissary On Commissary.Comm_id = Trans_pos_a.Comm_id "
           "Left Join Drivers On Drivers.Driver_id = Trans_pos_a.Driver_id "
           "Left Join secUsers On secUsers.User_id = Trans_pos_a.User_id "
           "Left Join Stores On Stores.Store_id = Trans_pos_a.Store_id "
           "Where Trans_pos_a.Trans_type = ? And Trans_pos_a.Store_id = ? And Trans_pos_a.Cashier_id = ? And "
           "Trans_pos_a.Trans_id = ?";
}

// Can be a constant since the names are fetched in both languages. Coalesce counts a missing
// discount as 0, where a null would make Gross null: (12.5 - 0) x 3 gives 37.5.
const char* const kLinesSql =
    "Select Trans_pos_b.*, Round((Trans_pos_b.Price - Coalesce(Trans_pos_b.Disc_a, 0)) * Trans_pos_b.Qty, 4) As "
    "Gross, Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, LUnit.Name_e As "
    "UnitNameE From Trans_pos_b "
    "Left Join Items On Items.Item_id = Trans_pos_b.Item_id "
    "Left Join LUnit On LUnit.Item_id = Trans_pos_b.Unit_id "
    "Where Trans_pos_b.Trans_type = ? And Trans_pos_b.Store_id = ? And Trans_pos_b.Cashier_id = ? And "
    "Trans_pos_b.Trans_id = ? Order By Trans_pos_b.Row_id";

}  // namespace

TDocumentPrint Rep451Print(int32_t storeId, int32_t cashierId, int32_t transId) {
    // The order must match the four placeholders in both queries: type, store, terminal, number.
    const db::Params key{kPosReturn, storeId, cashierId, transId};
    return {.ScreenKey = "Rep451_ReturnPOSInvoice",
            .Right = TPrintRight::Shown,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", kLinesSql, key}},
            .Layout = "451"};
}

bool PrintRep451(int32_t storeId, int32_t cashierId, int32_t transId) {
    return RunDocumentPrint(Rep451Print(storeId, cashierId, transId));
}

}  // namespace tallyra
