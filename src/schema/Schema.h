#pragma once
// The database schema as data: every table in creation order and the rows a new database
// receives. The creation script (SchemaScript.h), the schema upgrade and the migration all
// work from these descriptions.
#include <cstddef>
#include <string_view>
#include <vector>

#include "common/SchemaVersion.h"
#include "platform/db/Types.h"
#include "schema/TableDef.h"

namespace tallyra::schema {

using ::tallyra::kSchemaVersion;

// Every table in creation order: the data tables of both engines, then the change-log
// tables of the server engine.
const std::vector<TableDef>& Tables();
// The table of that name without regard to case; null when there is none.
const TableDef* FindTable(std::string_view name);
// The most characters a text column takes (its VARCHAR width); 0 for a column without one
// or that is not there. Boxes and prompts that search a column take no more.
int TextWidth(std::string_view table, std::string_view column);
// Whether the engine has the table (the change logs exist on the server engine only).
bool CreatedOn(const TableDef& table, db::EngineType engine);

// The seed blocks in insert order, and the number of rows they hold.
const std::vector<SeedRows>& Seeds();
size_t SeedRowCount();
// The seed rows of one table (all blocks naming it), in insert order.
std::vector<const SeedRows*> SeedsOf(std::string_view table);

}  // namespace tallyra::schema
