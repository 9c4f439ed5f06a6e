#pragma once
// What documents dated after a day moved on a store's shelf for a stock row (an open
// booking's goods stay on the shelf until they leave), for a count taken on that day.
#include <cstdint>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/db/Connection.h"

namespace tallyra {

Currency ShelfMovedAfter(db::Connection& db, int16_t storeId, std::string_view itemId, int32_t batchId, int32_t expDate,
                         int32_t day);

}  // namespace tallyra
