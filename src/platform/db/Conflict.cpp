/*
 * Tells lock conflicts and refused unique keys from other database errors, and supplies the
 * message for a conflict.
 */
#include "platform/db/Conflict.h"

namespace tallyra::db {

bool IsConcurrencyConflict(const DbError& error) {
    const std::string& state = error.SqlState();
    // A SQLSTATE settles the question alone, so 23505 is no conflict whatever its message says;
    // the text is compared only when the state is empty.
    if (!state.empty()) return state == "40001" || state == "40P01" || state == "55P03";
    // SQLite's own texts for SQLITE_BUSY and SQLITE_LOCKED; the layer keeps only the text.
    const std::string_view message = error.what();
    return message.starts_with("database is locked") || message.starts_with("database table is locked") ||
           message.starts_with("database schema is locked");
}

bool IsUniqueViolation(const DbError& error) { return error.SqlState() == "23505"; }

std::string ConcurrencyConflictText(bool rightToLeft) {
    return rightToLeft ? "مستخدم آخر يعدّل البيانات نفسها. يرجى المحاولة مرة أخرى."
                       : "Another user is changing the same data. Please try again.";
}

}  // namespace tallyra::db
