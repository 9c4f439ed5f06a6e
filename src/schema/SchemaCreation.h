#pragma once
// Creating the schema on a new, empty database.
#include "platform/db/Connection.h"

namespace tallyra::schema {

// Runs the engine's creation script (SchemaScript.h) on an empty database as one unit of
// work: either the whole schema with its seed rows is there afterwards, or, when a
// statement fails, nothing is, and db::EngineError (words for the log, not for a user)
// carries the database's message followed by the failing statement.
void CreateSchema(db::Connection& connection);

}  // namespace tallyra::schema
