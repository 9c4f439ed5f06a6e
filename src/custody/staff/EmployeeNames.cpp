/*
 * Returns SQL text, not a name, so the choice is made row by row inside the caller's query.
 */
#include "custody/staff/EmployeeNames.h"

#include "common/Messages.h"

namespace tallyra {

std::string EmployeeNameSql(std::string_view table) {
    const std::string t(table);
    if (IsArabicSession()) return t + ".Name_a";
    // NullIf turns '' into NULL, so Coalesce passes over an empty name as well as a missing one.
    return "Coalesce(NullIf(" + t + ".Name_e, ''), " + t + ".Name_a)";
}

}  // namespace tallyra
