#pragma once
// The lock of an item's code. Every unit that writes rows under an item's code (a document
// line, a batch price, a row of the items screen's lists) takes it, and then checks that
// the item is still there; renaming and deleting an item take it too. So no row is ever
// left under a code that another session is taking away.
//
//     db::TransactionGuard unit(db);
//     LockItemsForUnit(db, {line.newItem, line.oldItem});  // a line whose item changed
//     if (!ItemStillThere(db, line.newItem)) ShowErrorAbort(ChangedByAnotherUserText());
//
// Two units lock their codes in one order (sorted, without letter case), so they never hold
// them crosswise. On the file database the writing unit already holds the database.
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra {

// Holds the lock of each code (blank codes skipped) until the unit ends; throws DbError
// outside a writing unit.
void LockItemsForUnit(db::Connection& db, std::vector<std::string> codes);
// The item has a row in Items.
bool ItemStillThere(db::Connection& db, const std::string& code);

}  // namespace tallyra
