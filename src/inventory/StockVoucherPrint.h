#pragma once
// What the stock vouchers' prints (receiving, issue, transfer) read, in the print model of
// reports/DocumentPrint.h: the voucher's header by type, store and number, and its own
// lines by the same key. "?" stands for type, store and number, in that order.
#include <cstdint>
#include <string>

#include "reports/DocumentPrint.h"

namespace tallyra {

// The stocktaking sheet a voucher header (alias a) was made from, as the column
// Stocktaking_id (null for none): the adjustment screen and the prints read it alike.
inline constexpr const char* kStocktakingIdColumn =
    "(Select Min(k.Trans_id) From Stock_a k Where k.V_Store_id = a.Store_id And k.V_Trans_type = a.Trans_type "
    "And k.V_Serial_id = a.Trans_ID) As Stocktaking_id";

// Trans_type, Store_id, Trans_id, Trans_date, Remarks, Deleted, the user's User_Name, the
// store's name in the session's language (StoreName) and the stocktaking sheet an
// adjustment was made from (Stocktaking_id, empty for none); a transfer adds TStore_id and its
// target's name (StoreName2), and takes the target as a fourth "?".
std::string StockVoucherHeaderSql(bool transfer = false);
// Row_id, Item_id, Batch_id, Exp_date, Unit_id, Qty, Qty_in, Qty_out, Cost, Price, the item's and unit's
// names in both languages (ItemNameA, ItemNameE, UnitNameA, UnitNameE) and the line's
// totals (TotalPurchasePrice = Qty x Cost, TotalSalesPrice = Qty x Price), by Row_id.
std::string StockVoucherLinesSql();

// The print of a voucher of one type with one header and its lines (receiving, issue,
// adjustment).
TDocumentPrint StockVoucherPrint(std::string screenKey, TPrintRight right, int type, int32_t storeId, int32_t transId,
                                 std::string layout);

}  // namespace tallyra
