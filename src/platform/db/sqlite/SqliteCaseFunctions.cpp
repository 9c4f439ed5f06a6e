/*
 * Puts one-argument lower() and upper() on a connection, both through one template callback that
 * hands the argument's text to a TextFold mapping and returns the mapped text or an error.
 */
#include "platform/db/sqlite/SqliteCaseFunctions.h"

#include <sqlite3.h>

#include <exception>
#include <string>
#include <string_view>

#include "platform/db/TextFold.h"

namespace tallyra::db {
namespace {

template <std::string (*Map)(std::string_view)>
void MapText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Read before the byte count below, since this call may convert the value to UTF-8 and change
    // its length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // NULL has already returned, so a null pointer here means the conversion ran out of memory.
    if (!text) return sqlite3_result_error_nomem(ctx);
    // An exception must not unwind through SQLite's C frames, so it becomes the statement's error.
    try {
        const std::string mapped = Map(std::string_view(text, size_t(sqlite3_value_bytes(argv[0]))));
        // SQLite copies the text here, as mapped is gone when the block ends.
        sqlite3_result_text(ctx, mapped.data(), int(mapped.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

bool RegisterSqliteCaseFunctions(sqlite3* db) {
    // Innocuous as well: the schema's indexes call lower() whatever the trust in the schema.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, MapText<FoldCase>, nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, MapText<UpperCase>, nullptr, nullptr, nullptr) ==
               SQLITE_OK;
}

}  // namespace tallyra::db
