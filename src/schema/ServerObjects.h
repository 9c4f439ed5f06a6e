#pragma once
// Objects only the server database has: the triggers that write every change of the item
// master data and of the stock rows into the change logs as a statement another
// installation can replay, and the functions that turn integer dates and times into texts
// and give week-day names for the custody reports' SQL. All PL/pgSQL.
#include <string>
#include <vector>

namespace tallyra::schema {

// For each of the 27 triggers: a guarded drop, its function and the trigger itself.
std::vector<std::string> LogTriggerStatements();

// IntToDateStr, sp_IntToTimeStr, sp_MinIndexToTimeStr, DayName, DateDayNo, DateDayName.
std::vector<std::string> ServerFunctionStatements();

// The names of the 27 triggers, as created.
std::vector<std::string> LogTriggerNames();

}  // namespace tallyra::schema
