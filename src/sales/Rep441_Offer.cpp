/*
 * Describes one offer's print as data, a header query and a lines query bound to the same store
 * and number, and hands it to the shared runner. A static registrar supplies the screen key, which
 * has to stay the same one the print names. The header SQL is built anew for each print because
 * its store name column follows the session's language, while the lines carry both names and can
 * stay constant.
 */
#include "sales/Rep441_Offer.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep441_Offer", "Sales offer", "عرض أسعار"); });

std::string HeaderSql() {
    return std::string(
               "Select Offers_a.*, Customers.Cust_Code, Customers.Cust_name, Customers.Cust_nameE, "
               "Commissary.Comm_name, secUsers.User_name, ") +
           (IsArabicSession() ? "Stores.Store_name" : "Stores.Store_nameE") +
           " As StoreName From Offers_a "
           "Left Join Customers On Customers.Cust_id = Offers_a.Cust_id "
           "Left Join Commissary On Commissary.Comm_id = Offers_a.Comm_id "
           "Left Join secUsers On secUsers.User_id = Offers_a.User_id "
           "Left Join Stores On Stores.Store_id = Offers_a.Store_id "
           "Where Offers_a.Store_id = ? And Offers_a.Trans_id = ?";
}

// A Price of 12.5 less Disc_a 1.25 at Qty 2 gives a Gross of 22.5; Disc_b takes no part. The left
// joins keep a line whose item or unit row is missing.
const char* const kLinesSql =
    "Select Offers_b.*, Round((Offers_b.Price - Offers_b.Disc_a) * Offers_b.Qty, 4) As Gross, "
    "Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE "
    "From Offers_b "
    "Left Join Items On Items.Item_id = Offers_b.Item_id "
    "Left Join LUnit On LUnit.Item_id = Offers_b.Unit_id "
    "Where Offers_b.Store_id = ? And Offers_b.Trans_id = ? "
    "Order By Offers_b.Row_id";

}  // namespace

TDocumentPrint Rep441Print(int32_t storeId, int32_t transId) {
    const db::Params key{storeId, transId};
    return {.ScreenKey = "Rep441_Offer",
            .Right = TPrintRight::Silent,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", kLinesSql, key}},
            .Layout = "441"};
}

bool PrintRep441(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep441Print(storeId, transId)); }

}  // namespace tallyra
