/*
 * Books a delivered quantity on a purchase order line in one UPDATE, keeping Delivered between 0
 * and Qty.
 */
#include "engine/PurchaseOrderDelivery.h"

namespace tallyra {

int64_t AddPurchaseOrderDelivery(db::Connection& conn, int32_t storeId, int32_t transId, std::string_view itemId,
                                 Currency qty) {
    const Variant q{qty}, store{int(storeId)}, trans{int(transId)};
    // With Qty 10 and 8 delivered, adding 5 stores 10 and adding -9 stores 0. An item on several
    // lines changes the one with the lowest Row_id.
    return conn.Execute(
        "UPDATE Purchase_b SET Delivered = CASE WHEN ROUND(COALESCE(Delivered, 0) + ?, 4) > COALESCE(Qty, 0) "
        "THEN COALESCE(Qty, 0) WHEN ROUND(COALESCE(Delivered, 0) + ?, 4) < 0 THEN 0 "
        "ELSE ROUND(COALESCE(Delivered, 0) + ?, 4) END "
        "WHERE Trans_type = 1 AND Store_id = ? AND Trans_id = ? AND Row_id = (SELECT MIN(Row_id) FROM "
        "Purchase_b WHERE Trans_type = 1 AND Store_id = ? AND Trans_id = ? AND Item_id = ?)",
        {q, q, q, store, trans, store, trans, Variant(itemId)});
}

}  // namespace tallyra
