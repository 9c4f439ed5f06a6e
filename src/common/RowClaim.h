#pragma once
// Rows held still for a unit of work, without writing them. Of two units that claim the
// same row, the second waits until the first ends and then sees the row as the first left
// it: a row that no longer meets the condition (deleted meanwhile) is not claimed.
//
//     db::TransactionGuard unit(db);
//     if (ClaimRows(db, "Trans_a", "Store_id = ? And Trans_ID = ? And Deleted = 0", key) == 0) ...
//     ... write what follows from the rows ...
//     unit.Commit();                                     // the claim ends with the unit
//
// On PostgreSQL the claim is the row lock an update that keeps the row's key would take
// (FOR NO KEY UPDATE), so it waits for and holds off the same writers as that update, but
// writes no new row version and nothing to the log. On SQLite every unit that writes holds
// the database's write lock from its start, and the claim only finds the rows.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

namespace tallyra {

// The statement that claims the rows of table meeting condition ("?" for each value) and
// reads the columns named (a select list: "*", "1", ...) of them as they are then stored.
std::string RowClaimSql(db::EngineType engine, std::string_view columns, std::string_view table,
                        std::string_view condition);

// Claims the rows for the caller's unit; how many it claimed.
size_t ClaimRows(db::Connection& db, std::string_view table, std::string_view condition, const db::Params& params);

}  // namespace tallyra
