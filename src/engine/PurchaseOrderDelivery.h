#pragma once
// What a purchase order has had delivered: one statement, so two sessions posting against
// the same order line never lose each other's quantity.
#include <cstdint>
#include <string_view>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

// Adds qty (negative to take back) to Delivered of the item's first line (lowest Row_id) of
// order (store, trans), kept between 0 and the line's ordered Qty. The number of lines
// changed: 0 when the order has no line of that item.
int64_t AddPurchaseOrderDelivery(db::Connection& conn, int32_t storeId, int32_t transId, std::string_view itemId,
                                 Currency qty);

}  // namespace tallyra
