/*
 * Prints the list of items that meet the criteria ticked on a form. CheckCriteria gives each
 * criterion its error message, BuildCondition joins the criteria into one condition with its
 * parameters, and ReportQuery puts that condition into a single Select. The session's language
 * decides the name columns and G1 the sort. The registration ties the screen's key to PrintRep403,
 * which opens the form.
 */
#include "reports/Rep403_Items.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep403_Items", "Items' list", "قوائم الأصناف");
    RegisterReportEntry("PrintRep403", "Rep403_Items", [] { PrintRep403(); });
});

}  // namespace

// The criteria and Fx are default member initialisers in the header, built after the base class
// and before this body, so Fx is ready when it is handed over.
TRep403::TRep403(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep403", "Rep403_Items", "قوائم الأصناف", "Items' list") {
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep403::CheckCriteria() {
    Item.Check(Fx.GetItem(1));
    Group.Check(Fx.GetItem(2));
    Vendor.Check(Fx.GetItem(3));
    Country.Check(Fx.GetItem(4));
}

SqlCondition TRep403::BuildCondition() {
    SqlCondition where;
    AppendCriteria(Item.Criteria("Items.Item_id"), where, true);
    AppendCriteria(Group.Criteria("Items.Group_id"), where, true);
    AppendCriteria(Vendor.Criteria("Items.Vendor_id"), where, true);
    // The flags carry no parameters. A null flag fails <>0 in SQL, so such an item is left out
    // once the box is ticked.
    if (C4.Checked) AppendCriteria({"Items.Can_buy<>0", {}}, where, true);
    if (C5.Checked) AppendCriteria({"Items.Can_sell<>0", {}}, where, true);
    if (C6.Checked) AppendCriteria({"Items.Is_asm<>0", {}}, where, true);
    AppendCriteria(Country.Criteria("Items.Country_of_origin_id"), where, true);
    return where;
}

// Left joins keep an item that lacks units, group, vendor or country: without units it gives one
// row with no unit, cost or price.
TPrintDataSet TRep403::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    const char* name = arabic ? "Items.Name_a" : "Items.Name_e";
    // Each order ends with the item and its unit, so an item's units stay together.
    const std::string order[] = {"Items.Item_id", std::string(name) + ", Items.Item_id",
                                 "Items.Group_id, Items.Item_id", "Items.Vendor_id, Items.Item_id"};
    // An index outside 0 to 3, such as -1 for no choice, falls back to the order by item number
    // and keeps the array access in range.
    const int chosen = G1.ItemIndex >= 0 && G1.ItemIndex < 4 ? int(G1.ItemIndex) : 0;
    const auto pick = [arabic](const char* a, const char* e) { return std::string(arabic ? a : e); };
    return WhereQuery(
        "Select Items.Item_id, Items.Name_a As ItemsName_a, Items.Name_e As ItemsName_e, " + std::string(name) +
            " As ItemName, IGroups.Group_name, IGroups.Group_name_E, " +
            pick("IGroups.Group_name", "IGroups.Group_name_E") +
            " As GroupName, LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE, " +
            pick("LUnit.Name_a", "LUnit.Name_e") +
            " As UnitName, Items_units.Cost, Items_units.Price, Vendors.Vendor_name, Vendors.Vendor_nameE, " +
            pick("Vendors.Vendor_name", "Vendors.Vendor_nameE") +
            " As VendorName, Items.Vendor_code, Items.Country_of_origin_id, LCountry.Name_a As CountryName_a, "
            "LCountry.Name_e As CountryName_e, " +
            pick("LCountry.Name_a", "LCountry.Name_e") +
            " As CountryName "
            "From Items "
            "Left Join Items_units On Items_units.Item_id = Items.Item_id "
            "Left Join LUnit On LUnit.Item_id = Items_units.Unit_id "
            "Left Join IGroups On IGroups.Group_id = Items.Group_id "
            "Left Join Vendors On Vendors.Vendor_id = Items.Vendor_id "
            "Left Join LCountry On LCountry.Item_id = Items.Country_of_origin_id",
        where, " Order By " + order[chosen] + ", Items_units.Unit_id");
}

void PrintRep403() { ShowCriteriaReport<TRep403>("Rep403_Items", false); }

}  // namespace tallyra
