#pragma once
// One item held still for a unit of work. A document line is saved under a claim of its
// item, and the items screen claims the item before it renames or deletes it, so the two
// take turns: a line is never saved under a code that was renamed or deleted meanwhile,
// and an item is never deleted while a line naming it is being saved.
//
//     db::TransactionGuard unit(db);
//     if (!ClaimItem(db, code, TItemClaim::Use)) ...   // no such item (any more)
//     ... write the line ...
//     unit.Commit();                                     // the claim ends with the unit
//
// On PostgreSQL the claim is a row lock on the item's Items row (a use is a key-share lock,
// so lines of one item never wait for each other, nor for edits of the item's other
// columns; a change is an update lock); nothing is written, so the item's change log
// records nothing. On SQLite every unit that writes holds the database's write lock, and
// the claim only finds the row.
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

namespace tallyra {

enum class TItemClaim {
    Use,    // a line names the item
    Change  // the item's code changes or the item goes
};

// Claims the item for the caller's unit; false when no item has that code (or it lost it
// to a rename the claim waited for). Outside a unit of work it throws db::DbError, since
// a claim that ends with its statement holds nothing.
bool ClaimItem(db::Connection& db, std::string_view itemCode, TItemClaim claim);

// What a line's checks ask of its item, read by the claim itself: a line's unit then asks
// nothing more of the item's row.
struct TClaimedItem {
    std::string code;
    bool canSell = false, canBuy = false, usesDates = false;
};
// The same claim, with the item's flags; none when no item has that code.
std::optional<TClaimedItem> ClaimItemRead(db::Connection& db, std::string_view itemCode, TItemClaim claim);

// "Incorrect item number." in the session's language.
std::string ItemMissingText();

}  // namespace tallyra
