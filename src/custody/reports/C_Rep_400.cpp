#include "custody/reports/C_Rep_400.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("C_Rep_400", "Asset details", "بطاقة أصل");
    RegisterScreen("C_Rep_408", "Assets list", "قوائم الاصول");
    RegisterProc("PrintRepC_408", [] { PrintRepC_408(); });
});

// The asset with the names of every code it holds, in both languages, and its buyer's in
// the session's.
std::string AssetSql() {
    return std::string(
               "Select Assets.*, L04.Name_a As LocationNameA, L04.Name_e As LocationNameE, L05.Name_a As ClassNameA, "
               "L05.Name_e As ClassNameE, Makers.Maker_name, Dealers.Dealer_name, ") +
           SessionNameSql("Customers.Cust_name", "Customers.Cust_nameE") +
           " As Cust_name, "
           "L01.Name_a As LifeUnitNameA, L01.Name_e As LifeUnitNameE, L00.Name_a As DepMethodNameA, "
           "L00.Name_e As DepMethodNameE, L03.Name_a As StatusnameA, L03.Name_e As StatusNameE "
           "From Assets "
           "Left Join L04 On L04.Item_id = Assets.Location_id "
           "Left Join L05 On L05.Item_id = Assets.Class_id "
           "Left Join Dealers On Dealers.Dealer_id = Assets.Dealer_id "
           "Left Join Customers On Customers.Cust_id = Assets.Cust_id "
           "Left Join Makers On Makers.Maker_id = Assets.Maker_id "
           "Left Join L00 On L00.Item_id = Assets.Dep_method "
           "Left Join L01 On L01.Item_id = Assets.Life_unit "
           "Left Join L03 On L03.Item_id = Assets.Status_id";
}

}  // namespace

TDocumentPrint C_Rep400Print(int32_t assetId) {
    return {.ScreenKey = "C_Rep_400",
            .Right = TPrintRight::Silent,
            .Keys = {assetId},
            .DataSets = {{"db1", AssetSql() + " Where Assets.Asset_id = ?", {assetId}},
                         {"db2",
                          "Select Assets_info.*, L02.Name_a As ItemNameA, L02.Name_e As ItemNameE From Assets_info "
                          "Left Join L02 On L02.Item_id = Assets_info.Item_id Where Assets_info.Asset_id = ? "
                          "Order By Assets_info.Item_id",
                          {assetId}},
                         // A removal re-plans the schedule and starts its values again from
                         // what remains, while Total keeps the first plan's sum: the value
                         // after a period is the row's own, not the start value less Total.
                         {"db3",
                          "Select Asset_id, Trans_id, Trans_date, Amount, Total, Posted, Cur_Val As CurValue "
                          "From Trans_1 Where Asset_id = ? Order By Trans_id",
                          {assetId}}},
            .Layout = "C_400"};
}

bool PrintRepC_400(int32_t assetId) { return RunDocumentPrint(C_Rep400Print(assetId)); }

TDocumentPrint C_Rep408Print() {
    return {.ScreenKey = "C_Rep_408",
            .Right = TPrintRight::Silent,
            .DataSets = {{"db1", AssetSql() + " Order By Assets.Asset_id, Assets.Location_id"}},
            .Layout = "C_408"};
}

bool PrintRepC_408() { return RunDocumentPrint(C_Rep408Print()); }

}  // namespace tallyra
