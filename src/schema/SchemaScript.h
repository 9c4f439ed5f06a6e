#pragma once
// The statements that create the schema on each engine, produced from the table
// descriptions. The file database keeps the declared type names (MONEY, BIT, FLOAT...) so
// the database layer reads a column's exact type from its declaration; the server database
// gets its own types: BIT and TINYINT as the small-integer domain "flag" (which the layer
// reads as a flag), MONEY as NUMERIC(19,4), FLOAT as DOUBLE PRECISION, NVARCHAR as VARCHAR,
// the identity as a generated column.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Types.h"
#include "schema/TableDef.h"

namespace tallyra::schema {

// The server's domain of flag columns: a SMALLINT holding 0 or 1 (any non-zero is true).
inline constexpr std::string_view kFlagDomain = "flag";

// The column type as the engine declares it: "MONEY" on the file database,
// "NUMERIC(19,4)" on the server.
std::string EngineColumnType(const SqlType& type, db::EngineType engine);

// One column's definition inside CREATE TABLE or after ALTER TABLE ... ADD:
// "Qty MONEY DEFAULT 1". A key column is NOT NULL on both engines, as it always was.
std::string ColumnDefinition(const TableDef& table, const Column& column, db::EngineType engine);

std::string CreateTableStatement(const TableDef& table, db::EngineType engine);
// On the server, the part of each page a table updated in place fills with new rows, as
// its storage option ("fillfactor=90"); empty for other tables and on the file database,
// whose pages are rewritten whole at every change anyway.
std::string PageFillOption(const TableDef& table, db::EngineType engine);
std::string CreateIndexStatement(const TableDef& table, const Index& index, db::EngineType engine);
// The table followed by its indexes.
std::vector<std::string> CreateTableWithIndexes(const TableDef& table, db::EngineType engine);
// One INSERT per seed row, values written as the engine's literals.
std::vector<std::string> InsertStatements(const SeedRows& seeds, db::EngineType engine);

// The whole creation script of an empty database, one statement per element: on the server
// the flag domain first, the tables
// with their indexes in creation order, on the server the change-log triggers and tables,
// the seed rows, the catalogue version's triggers, on the server the date and time text
// functions, and on the file database the mark that its keys on lower() fold every script
// (TextFold.h). The elements are
// complete statements (function bodies hold ";"), to be run one by one.
std::vector<std::string> CreationScript(db::EngineType engine);

}  // namespace tallyra::schema
