/*
 * Builds the SQL for a voucher's header and for its lines and binds both to one key in a print
 * description, without running a query itself.
 */
#include "inventory/StockVoucherPrint.h"

#include "common/Messages.h"

namespace tallyra {

std::string StockVoucherHeaderSql(bool transfer) {
    const std::string name = IsArabicSession() ? "Store_name" : "Store_nameE";
    std::string sql =
        "Select a.Trans_type, a.Store_id, a.Trans_id, a.Trans_date, a.Remarks, a.Deleted, u.User_Name, s." + name +
        " As StoreName, " + kStocktakingIdColumn;
    // The target's column, join and condition all hang on the same flag, since the alias t means
    // nothing without its join.
    if (transfer) sql += ", a.TStore_id, t." + name + " As StoreName2";
    sql +=
        " From Trans_a a Left Join secUsers u On u.User_id = a.User_id "
        "Left Join Stores s On s.Store_id = a.Store_id ";
    if (transfer) sql += "Left Join Stores t On t.Store_id = a.TStore_id ";
    sql += "Where a.Trans_type = ? And a.Store_id = ? And a.Trans_ID = ?";
    // Appended last, so type, store and number keep their places and the target is the fourth
    // value.
    if (transfer) sql += " And a.TStore_id = ?";
    return sql;
}

std::string StockVoucherLinesSql() {
    // The left joins keep a line whose item or unit row is missing, only with null names.
    return "Select b.Trans_id, b.Trans_type, b.Row_id, b.Item_id, b.Batch_id, b.Exp_date, b.Unit_id, b.Qty, "
           "b.Qty_in, b.Qty_out, b.Cost, b.Price, Round(b.Qty * b.Cost, 4) As TotalPurchasePrice, "
           "Round(b.Qty * b.Price, 4) As TotalSalesPrice, i.Name_a As ItemNameA, i.Name_e As ItemNameE, "
           "u.Name_a As UnitNameA, u.Name_e As UnitNameE From Trans_b b "
           "Left Join Items i On i.Item_id = b.Item_id Left Join LUnit u On u.Item_id = b.Unit_id "
           "Where b.Trans_type = ? And b.Store_id = ? And b.Trans_id = ? Order By b.Row_id";
}

TDocumentPrint StockVoucherPrint(std::string screenKey, TPrintRight right, int type, int32_t storeId, int32_t transId,
                                 std::string layout) {
    // The values follow the order of the "?" marks, type first; the header is built without a
    // target, so three values fill either statement.
    const db::Params key{type, storeId, transId};
    return {.ScreenKey = std::move(screenKey),
            .Right = right,
            .Keys = {storeId, transId},
            .DataSets = {{"db1", StockVoucherHeaderSql(), key}, {"db2", StockVoucherLinesSql(), key}},
            .Layout = std::move(layout)};
}

}  // namespace tallyra
