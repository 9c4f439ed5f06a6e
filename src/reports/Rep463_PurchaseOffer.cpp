/*
 * Describes the printout of one purchase offer as a header query and a lines query, both found by
 * the offer's number alone. Rep463Print puts them together with the right and the layout, and
 * PrintRep463 runs the result through the shared document print.
 */
#include "reports/Rep463_PurchaseOffer.h"

#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep463_PurchaseOffer", "Purchase price offer order", "عروض اسعار مشتريات");
});

std::string HeaderSql() {
    return "Select Purchase_Offers_a.*, Vendors.Vendor_name, Vendors.Vendor_nameE, Vendors.Vendor_Code, "
           "secUsers.User_name From Purchase_Offers_a "
           "Left Join Vendors On Vendors.Vendor_id = Purchase_Offers_a.Vendor_ID "
           "Left Join secUsers On secUsers.User_id = Purchase_Offers_a.User_id "
           "Where Purchase_Offers_a.Trans_id = ?";
}

// Gross takes Disc_a off the unit cost before multiplying, then rounds to four places: Qty 3, Cost
// 10.5 and Disc_a 0.5 give 3 x 10 = 30. The unit's names follow the line's own Unit_id, and a line
// whose item or unit has no row is still listed.
std::string LinesSql() {
    return "Select Purchase_Offers_b.*, Round(Cast(Purchase_Offers_b.Qty * (Purchase_Offers_b.Cost - "
           "Purchase_Offers_b.Disc_a) As Numeric), 4) As Gross, Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, "
           "LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitnameE From Purchase_Offers_b "
           "Left Join Items On Items.Item_id = Purchase_Offers_b.Item_id "
           "Left Join LUnit On LUnit.Item_id = Purchase_Offers_b.Unit_id "
           "Where Purchase_Offers_b.Trans_id = ? Order By Purchase_Offers_b.Row_id";
}

}  // namespace

TDocumentPrint Rep463Print(int32_t transId) {
    const db::Params key{transId};
    return {.ScreenKey = "Rep463_PurchaseOffer",
            .Right = TPrintRight::Silent,
            .Keys = {transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", LinesSql(), key}},
            .Layout = "463"};
}

bool PrintRep463(int32_t transId) { return RunDocumentPrint(Rep463Print(transId)); }

}  // namespace tallyra
