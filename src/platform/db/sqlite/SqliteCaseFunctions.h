#pragma once
// lower() and upper() of every file database connection: the letters of every script, as
// the server's under a UTF-8 collation (TextFold.h), in place of SQLite's own, which fold
// ASCII alone. Deterministic, so the unique keys on lower(name) use them.
struct sqlite3;

namespace tallyra::db {

// False when SQLite refused a function (out of memory).
bool RegisterSqliteCaseFunctions(sqlite3* db);

}  // namespace tallyra::db
