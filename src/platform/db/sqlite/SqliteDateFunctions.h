#pragma once
// The date and time functions that report SQL calls, registered on every SQLite
// connection with the results of the server database's functions of the same names, so
// one SQL text runs on both engines: IntToDateStr, sp_IntToTimeStr, sp_MinIndexToTimeStr,
// DayName, DateDayNo, DateDayName.
struct sqlite3;

namespace tallyra::db {

// False when SQLite refused a function (out of memory).
bool RegisterSqliteDateFunctions(sqlite3* db);

}  // namespace tallyra::db
