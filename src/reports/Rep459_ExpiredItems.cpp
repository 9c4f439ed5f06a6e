#include "reports/Rep459_ExpiredItems.h"

#include "common/Messages.h"
#include "common/Registries.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep459_ExpiredItems", "Expired items report", "تقرير الاصناف منتهية الصلاحية");
    RegisterReportEntry("PrintRep459", "Rep459_ExpiredItems", [] { PrintRep459(); });
});

}  // namespace

TRep459::TRep459(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep459", "Rep459_ExpiredItems", "تقرير الاصناف منتهية الصلاحية",
                          "Expired items report") {
    // An item code or a barcode (13 digits and more), as wide as the columns that hold them.
    Item.F.MaxLength = 15;
    // A group picked stands for itself or for the groups below it, in place of what F3 held.
    Group.PickReplaces = true;
    // Names may have changed while the form stood open.
    OnShow = [this] {
        Store.LookUp();
        Item.LookUp();
    };
    Setup.Holder(Fx);
    FinishCreate();
}

void TRep459::CheckCriteria() {
    Store.Check(Fx.GetItem(1));
    Group.Check(Fx.GetItem(5));
    Vendor.Check(Fx.GetItem(6));
    Item.Check(Fx.GetItem(2));
    DateTo.Check(Fx.GetItem(3));
}

SqlCondition TRep459::BuildCondition() {
    const int32_t to = DateTo.Date(), from = DateFrom.Date();
    SqlCondition where = Store.Criteria("Items_stock.Store_id");
    AppendCriteria(Item.Criteria("Items_stock.Item_id"), where, true);
    AppendCriteria({"Items_stock.Exp_date <= " + std::to_string(to), {}}, where, true);
    AppendCriteria({"(Items_stock.Qty_in - Items_stock.Qty_out) > 0", {}}, where, true);
    AppendCriteria({from ? "Items_stock.Exp_date >= " + std::to_string(from) : "Items_stock.Exp_date > 0", {}}, where,
                   true);
    AppendCriteria({"Items_stock.Batch_id > 0", {}}, where, true);
    AppendCriteria(Group.Criteria("Items.Group_id"), where, true);
    AppendCriteria(Vendor.Criteria("Items.Vendor_id"), where, true);
    return where;
}

TPrintDataSet TRep459::ReportQuery(const SqlCondition& where) {
    // The batch's prices of the item's base unit come with the row when there are any:
    // stock without them is still listed (it expires all the same).
    TPrintDataSet set = WhereQuery(
        "Select Items_stock.Store_id, Stores.Store_name As StoreNameA, Stores.Store_nameE As StoreNameE, "
        "Items_stock.Item_id, Items.Name_a As ItemNameA, Items.Name_e As ItemNameE, LUnit.Name_a As UnitNameA, "
        "LUnit.Name_e As UnitNameE, Items_stock.Batch_id, Items_stock.Exp_date, Items_stock.Qty_in, "
        "Items_stock.Qty_out, Items.Vendor_ID, Vendors.Vendor_name, Vendors.Vendor_nameE, Items_prices.Sales_Price, "
        "Items_prices.Purch_Price "
        "From Items_stock "
        "Inner Join Stores On Stores.Store_id = Items_stock.Store_id "
        "Inner Join Items On Items.Item_id = Items_stock.Item_id "
        "Left Join LUnit On LUnit.Item_id = Items.Unit_id "
        "Left Join Vendors On Vendors.Vendor_id = Items.Vendor_id "
        "Left Join Items_prices On Items_prices.Item_id = Items_stock.Item_id "
        "And Items_prices.Batch_ID = Items_stock.Batch_id And Items_prices.Exp_Date = Items_stock.Exp_date "
        "And Items_prices.Unit_id = Items.Unit_id",
        where,
        " Order By Items_stock.Store_id, Items.Vendor_id, Items_stock.Item_id, Items_stock.Exp_date, "
        "Items_stock.Batch_id");
    set.Name = "dsExpired";
    return set;
}

void TRep459::AddVariables(TPrintVariables& variables) {
    variables.emplace_back("GroupName", report::Value::Text(Group.Ticked() ? Group.Name.Text() : std::string()));
}

void PrintRep459() { ShowCriteriaReport<TRep459>("Rep459_ExpiredItems", false); }

}  // namespace tallyra
