/*
 * Describes the printout of one offer collection as a header query and a lines query sharing one
 * key. The lines start from a join text kept in common code, to which this query adds the names,
 * the gross and the order. PrintRep464 runs what Rep464Print builds.
 */
#include "reports/Rep464_POCollect.h"

#include "common/CollectedOfferLines.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep464_POCollect", "Purchase offers collection", "تجميع عروض شراء");
});

// Posted and Deleted are handed on as columns; the number is the one condition here.
std::string HeaderSql() {
    return "Select c.Trans_id, c.Trans_date, c.Remarks, c.User_id As UID, c.Posted, c.Deleted, secUsers.User_name "
           "From Purchase_Offer_Collect_a c Left Join secUsers On secUsers.User_id = c.User_id Where c.Trans_id = ?";
}

// The lines the collection's screen shows: those of its live offers.
std::string LinesSql() {
    // The aliases c and o must come from kCollectedOfferLines, since only v, i and u are joined
    // here. Gross is taken before discounts: Qty 3 at Cost 10.5 gives 31.5. Within an item the
    // lowest Item_Cost comes first, and Row_id settles ties.
    return "Select c.*, o.Item_id, o.Trans_date, o.Unit_id, o.Unit_qty, o.Qty, o.Bonus_Qty, o.Cost, o.Price, o.Disc_a, "
           "o.Disc_b, o.Item_Cost, Round(Cast(o.Qty * o.Cost As Numeric), 4) As Gross, v.Vendor_Code, v.Vendor_name, "
           "v.Vendor_nameE, i.Name_a As ItemNameA, i.Name_e As ItemNameE, u.Name_a As UnitNameA, u.Name_e As "
           "UnitNameE From " +
           std::string(kCollectedOfferLines) +
           " Left Join Vendors v On v.Vendor_id = c.Vendor_id "
           "Left Join Items i On i.Item_id = o.Item_id "
           "Left Join LUnit u On u.Item_id = o.Unit_id "
           "Where c.Trans_id = ? Order By o.Item_id, o.Item_Cost, c.Row_id";
}

}  // namespace

TDocumentPrint Rep464Print(int32_t transId) {
    const db::Params key{transId};
    return {.ScreenKey = "Rep464_POCollect",
            .Right = TPrintRight::Silent,
            .Keys = {transId},
            .DataSets = {{"db1", HeaderSql(), key}, {"db2", LinesSql(), key}},
            .Layout = "464"};
}

bool PrintRep464(int32_t transId) { return RunDocumentPrint(Rep464Print(transId)); }

}  // namespace tallyra
