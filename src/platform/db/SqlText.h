#pragma once
// SQL text routines shared by both engines: the one quoting routine, literals of typed
// values, splitting a batch into statements and numbering the "?" placeholders. They
// read quotes ('...', "..."), comments (-- and /* */) and PostgreSQL's $tag$ quotes, so a
// ";" or "?" inside any of them is left alone.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Types.h"
#include "platform/rtl/Variant.h"

namespace tallyra::db {

// The text between single quotes, every quote doubled. A NUL character cannot be stored
// by either engine and throws DbError.
std::string QuoteText(std::string_view text);

// The SQL literal of a value for the engine: NULL, SqlTrue/SqlFalse, decimal numbers with
// a "." (a float that is not finite gives NULL), quoted text, X'..' or '\x..' blobs.
std::string SqlLiteral(EngineType engine, const Variant& value);

// The text a bound value travels as to PostgreSQL, which reads it with the column's own
// input routine: booleans as 1/0, floats in full (NaN, Infinity), blobs as \x.. hex, the
// rest as the value's own text. Empty and NULL values are sent as no text at all.
std::string ParamText(const Variant& value);

// A JSON array of objects, one a row, each value under its column's name as ParamText
// gives it (a JSON string) or null: rows PostgreSQL's json_populate_recordset reads with
// each column's own input routine, the same as bound values.
std::string JsonRows(const std::vector<std::string>& columns, const std::vector<std::vector<Variant>>& rows);

// Statements of a ";"-separated batch, trimmed, blank ones left out. A ";" inside a
// quoted literal, a quoted name or a comment does not split.
std::vector<std::string> SplitStatements(std::string_view batch);

// Number of "?" placeholders outside quotes and comments.
int CountPlaceholders(std::string_view sql);

// The text with each "?" placeholder replaced by $1, $2, ... in order.
std::string NumberPlaceholders(std::string_view sql);

// The statement's first word in capitals ("SELECT"), after blanks and comments.
std::string FirstWord(std::string_view sql);

// True when the statement's first word is CREATE, ALTER or DROP.
bool IsSchemaChange(std::string_view sql);

}  // namespace tallyra::db
