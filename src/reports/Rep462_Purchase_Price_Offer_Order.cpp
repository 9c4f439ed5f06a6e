/*
 * Describes the printout of one price request as three queries and passes it to the shared
 * document print. Rep462Print only builds the description, with the SQL and its parameters side by
 * side, and PrintRep462 runs it and returns the outcome. The header and lines are found by store
 * and number together, the vendors by number alone.
 */
#include "reports/Rep462_Purchase_Price_Offer_Order.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep462_Purchase_Price_Offer_Order", "Purchase price offer order", "طلب عرض اسعار شراء");
});

// The store's name column is picked while the SQL is built, so the session's language must be set
// before Rep462Print is called. The left joins keep the header when its user or store has no row.
std::string HeaderSql() {
    return std::string("Select Purchase_a_REQ.*, secUsers.User_name, ") +
           (IsArabicSession() ? "Stores.Store_name" : "Stores.Store_nameE") +
           " As StoreName From Purchase_a_REQ "
           "Left Join secUsers On secUsers.User_id = Purchase_a_REQ.User_id "
           "Left Join Stores On Stores.Store_id = Purchase_a_REQ.Store_id "
           "Where Purchase_a_REQ.Store_id = ? And Purchase_a_REQ.Trans_id = ?";
}

std::string LinesSql() {
    return "Select Purchase_b_REQ.*, Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As "
           "UnitNameA, LUnit.Name_e As UnitNameE From Purchase_b_REQ "
           "Left Join Items On Items.Item_id = Purchase_b_REQ.Item_id "
           "Left Join LUnit On LUnit.Item_id = Purchase_b_REQ.Unit_id "
           "Where Purchase_b_REQ.Store_id = ? And Purchase_b_REQ.Trans_id = ? Order By Purchase_b_REQ.Row_id";
}

// This query has one placeholder, so it takes {transId} and not the two-part key of the others.
std::string VendorsSql() {
    return "Select Purchase_Offers_Vend_Req.*, Vendors.Vendor_name, Vendors.Vendor_nameE, Vendors.Vendor_Code "
           "From Purchase_Offers_Vend_Req Left Join Vendors On Vendors.Vendor_id = Purchase_Offers_Vend_Req.Vendor_id "
           "Where Purchase_Offers_Vend_Req.Trans_id = ? Order By Vendors.Vendor_Code";
}

}  // namespace

TDocumentPrint Rep462Print(int32_t storeId, int32_t transId) {
    // The order matters: both queries that use this key compare Store_id first, then Trans_id.
    const db::Params key{storeId, transId};
    return {.ScreenKey = "Rep462_Purchase_Price_Offer_Order",
            .Right = TPrintRight::Silent,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", LinesSql(), key}, {"db3", VendorsSql(), {transId}}},
            .Layout = "462"};
}

bool PrintRep462(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep462Print(storeId, transId)); }

}  // namespace tallyra
