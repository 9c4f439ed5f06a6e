#pragma once
// The stores a staff user may work in (Stores_user, kept by the allowed-stores editor).
// One rule for every path that touches a store: the store picker offers these stores, the
// reports AND them into their queries, and a document is saved only into one of them.
//
//     if (auto store = FirstStoreNotAllowed({header.Store_id}))
//         ErrorAbort(StoreNotAllowedText(*store));   // "Store 2 is not one of your stores."
//
// Every call reads Stores_user again through the calling session's connection, never a
// copy taken at login: a store withdrawn while a screen is open is refused at its next save.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/Criteria.h"

namespace tallyra {

// "(Column In (Select Store_id From Stores_user Where User_id = ?))" with the session's
// staff user bound; without a staff login it matches no store. Column is the program's
// own text (a table and column), never the user's.
SqlCondition AllowedStoresCriteria(std::string_view column);

// The first of the stores that is not one of the calling session's staff user's; none when
// every one is. Store 0 is no store and is nobody's.
std::optional<int64_t> FirstStoreNotAllowed(std::span<const int64_t> stores);

// "Store @ is not one of your stores." in the session's language.
std::string StoreNotAllowedText(int64_t store);

}  // namespace tallyra
