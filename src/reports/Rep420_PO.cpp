/*
 * Prints one purchase order from two datasets, a header and its lines. Rep420Print binds the same
 * store and number to both queries, and PrintRep420 runs the result. The store is part of the key
 * in both, because order numbers repeat between stores.
 */
#include "reports/Rep420_PO.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] { RegisterScreen("Rep420_PO", "Purchase order", "طلب شراء"); });

// The left joins keep the order's row when its vendor, user or store is not found; those fields
// are then null. Only StoreName depends on the session's language.
std::string HeaderSql() {
    return std::string(
               "Select Purchase_a.*, Vendors.Vendor_name, Vendors.Vendor_nameE, Vendors.Vendor_Code, "
               "Vendors.Contact, Vendors.Phone_1, Vendors.Phone_2, Vendors.Address, secUsers.User_name, ") +
           (IsArabicSession() ? "Stores.Store_name" : "Stores.Store_nameE") +
           " As StoreName "
           "From Purchase_a "
           "Left Join Vendors On Vendors.Vendor_id = Purchase_a.Vendor_id "
           "Left Join secUsers On secUsers.User_id = Purchase_a.User_id "
           "Left Join Stores On Stores.Store_id = Purchase_a.Store_id "
           "Where Purchase_a.Store_id = ? And Purchase_a.Trans_id = ? And Purchase_a.Trans_Type = 1";
}

// The order's own lines: an order of the same number in another store is another order.
std::string LinesSql() {
    // The unit is found by matching LUnit.Item_id to the line's Unit_id, not to its Item_id. Gross
    // is rounded to 4 places: 3 x 12.5 gives 37.5.
    return "Select Purchase_b.*, Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, "
           "LUnit.Name_e As UnitNameE, Round(Cast(Purchase_b.Qty * Purchase_b.Cost As Numeric), 4) As Gross "
           "From Purchase_b "
           "Left Join Items On Items.Item_id = Purchase_b.Item_id "
           "Left Join LUnit On LUnit.Item_id = Purchase_b.Unit_id "
           "Where Purchase_b.Store_id = ? And Purchase_b.Trans_id = ? And Purchase_b.Trans_Type = 1 "
           "Order By Purchase_b.Row_id";
}

}  // namespace

TDocumentPrint Rep420Print(int32_t storeId, int32_t transId) {
    // Both queries expect the store first and the number second, so a change of placeholders in
    // one needs the same in the other.
    const db::Params key{storeId, transId};
    return {.ScreenKey = "Rep420_PO",
            .Right = TPrintRight::Silent,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", LinesSql(), key}},
            .Layout = "420"};
}

bool PrintRep420(int32_t storeId, int32_t transId) { return RunDocumentPrint(Rep420Print(storeId, transId)); }

}  // namespace tallyra
