#pragma once
// The name an employee goes by on what the session prints: the Arabic name in an Arabic
// session, the English one otherwise, or the Arabic one where no English name was typed.
// Every custody print that names an employee reads it through here, so a voucher and the
// report that lists it name him alike.
#include <string>
#include <string_view>

namespace tallyra {

// The SQL expression of that name for the employee row of Table (a table or its alias).
std::string EmployeeNameSql(std::string_view table = "Employees");

}  // namespace tallyra
