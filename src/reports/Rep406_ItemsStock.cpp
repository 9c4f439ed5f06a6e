#include "reports/Rep406_ItemsStock.h"

#include "common/Messages.h"
#include "common/Registries.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"

namespace tallyra {

namespace {

const TRegistrar registration([] {
    RegisterScreen("Rep406_ItemsStock", "Current items' stock", "أرصدة الأصناف الحالية لمستودع محدد");
    RegisterReportEntry("PrintRep406", "Rep406_ItemsStock", [] { PrintRep406(); });
});

// The movements of undeleted lines by kind: issues, purchase returns, receipts and sales
// returns. Sums over money columns are rounded where they are selected, so that both
// engines read them as amounts.
constexpr const char* kMovements =
    "Sum(Trans_b.Qty_out) Filter (Where Trans_b.Trans_type In (2, 3, 4, 7)) As StockOut, "
    "Sum(Trans_b.Qty_out) Filter (Where Trans_b.Trans_type = 6) As PurReject, "
    "Sum(Trans_b.Qty_in) Filter (Where Trans_b.Trans_type In (1, 3, 4, 5)) As StockIn, "
    "Sum(Trans_b.Qty_in) Filter (Where Trans_b.Trans_type = 8) As SalesReject";

// The item's base unit, its group and its unit's cost and price beside each stock row.
constexpr const char* kItemJoins =
    "Left Join Items On Items.Item_id = Items_stock.Item_id "
    "Left Join IGroups On IGroups.Group_id = Items.Group_id "
    "Left Join LUnit On LUnit.Item_id = Items.Unit_id "
    "Left Join Items_units On Items_units.Item_id = Items.Item_id And Items_units.Unit_id = Items.Unit_id ";

// The undeleted transfers from other stores into the store ("?"), by the lines of their
// source store, summed per Keys (the item, or the item, batch and expiry date) as
// TransferIn: "Received" counts them in the totals as in the details.
std::string TransfersIn(const std::string& keys) {
    return "Left Join (Select " + keys +
           ", Sum(Trans_b.Qty_out) As TransferIn "
           "From Trans_b Join Trans_a On Trans_a.Store_id = Trans_b.Store_id "
           "And Trans_a.Trans_type = Trans_b.Trans_type And Trans_a.Trans_ID = Trans_b.Trans_id "
           "Where Trans_b.Trans_type = 4 And Trans_b.Deleted = 0 And Trans_a.TStore_id = ? "
           "Group By " +
           keys + ") K ";
}

// The undeleted till sales (POS) and till returns (POSReject) of the store ("?"), summed per
// Keys of Trans_pos_b.
std::string TillMovements(const std::string& keys) {
    return "Left Join (Select " + keys +
           ", Sum(Trans_pos_b.Qty_out) Filter (Where Trans_pos_b.Trans_type = 7) As POS, "
           "Sum(Trans_pos_b.Qty_in) Filter (Where Trans_pos_b.Trans_type = 8) As POSReject "
           "From Trans_pos_b Where Trans_pos_b.Deleted = 0 And Trans_pos_b.Store_id = ? "
           "Group By " +
           keys + ") P ";
}

std::string SessionColumns(bool arabic) {
    return std::string(arabic ? "Items.Name_a" : "Items.Name_e") + " As ItemName, " +
           (arabic ? "IGroups.Group_name" : "IGroups.Group_name_e") + " As GroupName, " +
           (arabic ? "LUnit.Name_a" : "LUnit.Name_e") + " As UnitName, ";
}

// Per item of the store. Having no columns of the till's own, the totals count its sales
// among the issues and its returns among the sales returns, so that what came in less what
// went out is the balance, as the detailed view shows it.
std::string TotalsSql(bool arabic) {
    return "Select Items_stock.Store_id, Items.Group_id, Items_stock.Item_id, Items.Name_a, Items.Name_e, "
           "IGroups.Group_name, " +
           SessionColumns(arabic) +
           "Round(Sum(Items_stock.Qty_in), 4) As Total_in, Round(Sum(Items_stock.Qty_out), 4) As Total_out, "
           "Round(Sum(Items_stock.Qty_book), 4) As Total_book, "
           "Round(Sum(Items_stock.Qty_in - Items_stock.Qty_out), 4) As Balance, Items.Unit_id, "
           "LUnit.Name_a As UnitnameA, LUnit.Name_E As UnitnameE, "
           "Round(Coalesce(M.StockOut, 0) + Coalesce(P.POS, 0), 4) As StockOut, "
           "Round(Coalesce(M.PurReject, 0), 4) As PurReject, "
           "Round(Coalesce(M.StockIn, 0) + Coalesce(K.TransferIn, 0), 4) As StockIn, "
           "Round(Coalesce(M.SalesReject, 0) + Coalesce(P.POSReject, 0), 4) As SalesReject, Items_units.Cost, "
           "Items_units.Price "
           "From Items_stock " +
           std::string(kItemJoins) + "Left Join (Select Trans_b.Store_id, Trans_b.Item_id, " + kMovements +
           " From Trans_b Where Trans_b.Deleted = 0 And Trans_b.Store_id = ? "
           "Group By Trans_b.Store_id, Trans_b.Item_id) M "
           "On M.Store_id = Items_stock.Store_id And M.Item_id = Items_stock.Item_id " +
           TillMovements("Trans_pos_b.Item_id") + "On P.Item_id = Items_stock.Item_id " +
           TransfersIn("Trans_b.Item_id") + "On K.Item_id = Items_stock.Item_id And Items_stock.Store_id = ?";
}

constexpr const char* kTotalsGroupBy =
    " Group By Items_stock.Store_id, Items.Group_id, Items_stock.Item_id, Items.Name_a, Items.Name_e, "
    "IGroups.Group_name, IGroups.Group_name_e, Items.Unit_id, LUnit.Name_a, LUnit.Name_e, M.StockOut, M.PurReject, "
    "M.StockIn, K.TransferIn, M.SalesReject, P.POS, P.POSReject, Items_units.Cost, Items_units.Price, Items.Qty_order";

// Per stock row (batch and expiry date) of the store, with the point-of-sale movements,
// the transfers into the store and the prices of the batch.
std::string DetailedSql(bool arabic) {
    return "Select Items_stock.Store_id, Items_stock.Item_id, Items.Name_a, Items.Name_e, Items.Group_id, "
           "IGroups.Group_name, " +
           SessionColumns(arabic) +
           "Items_stock.Batch_id, Items_stock.Exp_date, Items.Use_date, Items_stock.Qty_in, Items_stock.Qty_out, "
           "Items_stock.Qty_book, Round(Items_stock.Qty_in - Items_stock.Qty_out, 4) As Balance, Items.Unit_id, "
           "LUnit.Name_a As UnitNameA, LUnit.Name_e As UnitNameE, Round(Coalesce(M.StockOut, 0), 4) As StockOut, "
           "Round(Coalesce(M.PurReject, 0), 4) As PurReject, "
           "Round(Coalesce(M.StockIn, 0) + Coalesce(K.TransferIn, 0), 4) As StockIn, "
           "Round(Coalesce(M.SalesReject, 0), 4) As SalesReject, Round(Coalesce(P.POS, 0), 4) As POS, "
           "Round(Coalesce(P.POSReject, 0), 4) As POSReject, Items_units.Price, Items_units.Cost, "
           "Items_prices.Sales_Price, Items_prices.Purch_Price, "
           "Round(Case When Items_prices.Purch_Price > 0 Then Items_prices.Purch_Price Else Items_units.Cost End, "
           "4) As Purch, "
           "Round(Case When Items_prices.Sales_Price > 0 Then Items_prices.Sales_Price Else Items_units.Price End, "
           "4) As Pr "
           "From Items_stock " +
           std::string(kItemJoins) +
           "Left Join Items_prices On Items_prices.Item_id = Items_stock.Item_id "
           "And Items_prices.Unit_id = Items.Unit_id And Items_prices.Batch_ID = Items_stock.Batch_id "
           "And Items_prices.Exp_Date = Items_stock.Exp_date "
           "Left Join (Select Trans_b.Store_id, Trans_b.Item_id, Trans_b.Batch_id, Trans_b.Exp_date, " +
           kMovements +
           " From Trans_b Where Trans_b.Deleted = 0 And Trans_b.Store_id = ? "
           "Group By Trans_b.Store_id, Trans_b.Item_id, Trans_b.Batch_id, Trans_b.Exp_date) M "
           "On M.Store_id = Items_stock.Store_id And M.Item_id = Items_stock.Item_id "
           "And M.Batch_id = Items_stock.Batch_id And M.Exp_date = Items_stock.Exp_date " +
           TillMovements("Trans_pos_b.Item_id, Trans_pos_b.Batch_id, Trans_pos_b.Exp_date") +
           "On P.Item_id = Items_stock.Item_id "
           "And P.Batch_id = Items_stock.Batch_id And P.Exp_date = Items_stock.Exp_date " +
           TransfersIn("Trans_b.Item_id, Trans_b.Batch_id, Trans_b.Exp_date") +
           "On K.Item_id = Items_stock.Item_id And K.Batch_id = Items_stock.Batch_id "
           "And K.Exp_date = Items_stock.Exp_date And Items_stock.Store_id = ?";
}

}  // namespace

TRep406::TRep406(TUniMainModule& module)
    : TCriteriaReportForm(module, "Rep406", "Rep406_ItemsStock", "أرصدة الأصناف الحالية لمستودع محدد",
                          "Current items' stock") {
    Setup.Holder(Fx);
    Setup.Caption(Store.lblStore, "رقم المستودع", "Store no.");
    FinishCreate();
}

void TRep406::CheckCriteria() {
    Store.Check(Fx.GetItem(5));
    Item.Check(Fx.GetItem(1));
    Group.Check(Fx.GetItem(2));
    Vendor.Check(Fx.GetItem(3));
}

SqlCondition TRep406::BuildCondition() {
    // Zero stock: a row whose receipts and issues cancel out, compared to four decimals as
    // amounts are kept (0.1 + 0.2 - 0.3 is no stock).
    SqlCondition where{C6.Checked ? "Items.Item_id <> ''" : "(Round(Items_stock.Qty_in - Items_stock.Qty_out, 4) <> 0)",
                       {}};
    AppendCriteria(Store.Criteria("Items_stock.Store_id"), where, true);
    AppendCriteria(Item.Criteria("Items.Item_id"), where, true);
    ReadUnit();
    AppendCriteria(Group.Criteria("Items.Group_id"), where, true);
    AppendCriteria(Vendor.Criteria("Items.Vendor_id"), where, true);
    return where;
}

void TRep406::ReadUnit() {
    const TItemCriterion::TUnitValues unit = Item.ChosenUnit();
    QtyUnit = unit.qty >= Currency(1) ? unit.qty : Currency(1);
    Item_Cost = unit.cost;
    Item_Price = unit.price;
}

TPrintDataSet TRep406::ReportQuery(const SqlCondition& where) {
    const bool arabic = IsArabicSession();
    const int32_t store = Store.Store();
    const std::string name = Fx.GetItem(8);
    std::string order = C7.Checked ? (C5.Checked ? " Order By Items.Group_id, " + name : " Order By " + name)
                                   : " Order By Items.Group_id, Items_stock.Item_id";
    db::Params params;
    std::string sql;
    if (Detailed()) {
        sql = DetailedSql(arabic) + " Where " + where.text + order + ", Items_stock.Batch_id, Items_stock.Exp_date";
        params = {store, store, store, store};
    } else {
        sql = TotalsSql(arabic) + " Where " + where.text + kTotalsGroupBy;
        // Items to be requested: the item's whole stock in the store at or under its
        // reorder quantity.
        if (C8.Checked)
            sql += " Having Round(Sum(Items_stock.Qty_in - Items_stock.Qty_out), 4) <= Coalesce(Items.Qty_order, 0)";
        sql += order;
        params = {store, store, store, store};
    }
    params.insert(params.end(), where.params.begin(), where.params.end());
    return {"dbx", sql, params};
}

std::string TRep406::LayoutName() {
    const std::string base = Detailed() ? (C5.Checked ? "406-4" : "406-3") : (C5.Checked ? "406-2" : "406-1");
    return QtyUnit > Currency(1) ? base : base + "_1";
}

void TRep406::AddVariables(TPrintVariables& variables) {
    variables.emplace_back("QtyUnit", report::Value::Money(QtyUnit));
    variables.emplace_back("Item_Cost", report::Value::Money(Item_Cost));
    variables.emplace_back("Item_Price", report::Value::Money(Item_Price));
    variables.emplace_back("UNITNAM", report::Value::Text(Item.Ticked() ? Item.xUnit.Text() : std::string()));
}

void PrintRep406() { ShowCriteriaReport<TRep406>("Rep406_ItemsStock", true); }

}  // namespace tallyra
