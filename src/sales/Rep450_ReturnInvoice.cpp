/*
 * Prints one sales return from the tables it shares with other document types, so the type is
 * bound in both queries beside the store and the number. The description built from them goes to
 * the shared runner, under the same screen key that the registrar supplies. A deleted return is
 * selected like any other.
 */
#include "sales/Rep450_ReturnInvoice.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep450_ReturnInvoice", "Sales Return invoice", "مرتجع مبيعــات"); });

constexpr int kSalesReturn = 8;

std::string HeaderSql() {
    return std::string(
               "Select Trans_a.*, Customers.Cust_Code, Customers.Cust_name, Customers.Cust_nameE, "
               "secUsers.User_name, ") +
           (IsArabicSession() ? "Stores.Store_name" : "Stores.Store_nameE") +
           " As StoreName From Trans_a "
           "Left Join Customers On Customers.Cust_id = Trans_a.Cust_id "
           "Left Join secUsers On secUsers.User_id = Trans_a.User_id "
           "Left Join Stores On Stores.Store_id = Trans_a.Store_id "
           "Where Trans_a.Trans_type = ? And Trans_a.Store_id = ? And Trans_a.Trans_ID = ?";
}

// Gross leaves the discount columns and the bonus out: 3 at 12.5 with 1 bonus gives 37.5.
const char* const kLinesSql =
    "Select Trans_b.*, Round(Trans_b.Price * Trans_b.Qty, 4) As Gross, "
    "Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE "
    "From Trans_b "
    "Left Join Items On Items.Item_id = Trans_b.Item_id "
    "Left Join LUnit On LUnit.Item_id = Trans_b.Unit_id "
    "Where Trans_b.Trans_type = ? And Trans_b.Store_id = ? And Trans_b.Trans_id = ? "
    "Order By Trans_b.Row_id";

}  // namespace

TDocumentPrint Rep450Print(int32_t storeId, int32_t transId) {
    // The order follows the placeholders of both queries: type, store, number. All three are
    // integers, so a swap would compile and simply select the wrong document.
    const db::Params key{kSalesReturn, storeId, transId};
    return {.ScreenKey = "Rep450_ReturnInvoice",
            .Right = TPrintRight::Silent,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", kLinesSql, key}},
            .Layout = "450"};
}

bool PrintRep450(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep450Print(storeId, transId)); }

}  // namespace tallyra
