#pragma once
// What makes two names the same, on both engines: their texts with every letter in lower
// case, the capitals of every script folded (É to é, Σ to σ, Д to д), not only ASCII's.
// The server's lower() and upper() map every letter under the database's UTF-8 collation;
// SQLite's own fold ASCII alone, so every file database connection replaces them with
// these (sqlite/SqliteCaseFunctions.h). The unique keys on lower(name) and the screens'
// duplicate checks (SameKeyCondition) therefore refuse "café crème" beside "CAFÉ CRÈME"
// on either engine, and C++ that must agree with them (the migration telling twins apart,
// a list filtered in memory) folds with FoldCase:
//
//     if (db::FoldCase(typed) == db::FoldCase(stored)) ...   // the same name
//
// Letters map one to one (the Unicode simple mappings); bytes that are no UTF-8 stay as
// they are.
#include <string>
#include <string_view>

namespace tallyra::db {

std::string FoldCase(std::string_view text);
std::string UpperCase(std::string_view text);

// A file database's user_version from which the entries of its indexes on lower() were
// computed with FoldCase; below it they were computed by SQLite's ASCII-only lower() and
// are rebuilt by the schema upgrade.
inline constexpr int kFoldedKeysVersion = 1;

}  // namespace tallyra::db
