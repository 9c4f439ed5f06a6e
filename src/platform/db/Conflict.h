#pragma once
// Two sessions changing the same rows: the database gives one of them up (a deadlock it
// broke, a serialization failure, a lock or busy wait that ran out). That session's work
// is rolled back and the user gets one clean refusal to try again, whatever the engine:
//
//     } catch (const db::DbError& e) {
//         ErrorMsg = db::IsConcurrencyConflict(e) ? db::ConcurrencyConflictText(isRight) : e.what();
//     }
#include <string>
#include <string_view>

#include "platform/db/Types.h"

namespace tallyra::db {

// PostgreSQL: SQLSTATE 40001 (serialization failure), 40P01 (deadlock detected), 55P03
// (lock not available: lock_timeout). SQLite, which keeps no SQLSTATE: its busy and
// locked results ("database is locked", "database table is locked").
bool IsConcurrencyConflict(const DbError& error);

// A unique key refused the row: SQLSTATE 23505 on PostgreSQL, which the SQLite layer also
// gives its unique and primary-key refusals.
bool IsUniqueViolation(const DbError& error);

// "Another user is changing the same data. Please try again." or its Arabic twin.
std::string ConcurrencyConflictText(bool rightToLeft);

}  // namespace tallyra::db
