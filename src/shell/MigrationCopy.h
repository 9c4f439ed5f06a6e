#pragma once
// Copying one database's rows into a new database of the current schema, table by table,
// and proving the copy: the engine of the migrations (OrvinAdoConnection.h).
//
// Every table of the new schema that the old database also has (names without regard to
// case) is emptied of its seed rows and filled with the old rows: every column both tables
// have, by name without regard to case. Columns only the old table has are reported;
// columns only the new table has keep their defaults. Rows stream: neither database's
// table is ever held in memory.
//
// Values are converted to the new column's type and refused when they do not fit: a text
// that is no number, a number outside a 16- or 32-bit column, a text longer than its
// column. A refusal names the table, the row's key, the column and the value, and the
// whole migration fails; nothing is ever cut short or replaced by a default in silence.
//
// Each table is verified as soon as it is filled: its row count and a BLAKE2b checksum
// over the canonical values of the copied columns in key order, once as the rows went in
// and once read back from the new table. A difference fails the migration naming the table.
//
// The caller holds the units of work: a read unit on the old database (one snapshot) and
// one write unit on the new one.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "schema/TableDef.h"

namespace tallyra {

// What a migration refused, in plain words (English; the database's own message where it
// came from the database).
class TMigrationError : public std::runtime_error {
public:
    TMigrationError(std::string table, const std::string& message)
        : std::runtime_error(message), table_(std::move(table)) {}
    const std::string& Table() const { return table_; }

private:
    std::string table_;
};

struct TTableCopyResult {
    std::string table;
    int64_t rows = 0;
    std::string checksum;                  // 64 hexadecimal digits
    std::vector<std::string> sourceOnly;   // old columns that have no place in the new table
};

// The old value read as it was stored (see db::RowReader) converted for a column of the
// new schema: Int64 for the integer kinds, Bool for flags (any non-zero is true), Currency
// for money, double for floats, text for the text kinds; NULL stays NULL. Empty optional
// with why in reason when it does not fit.
std::optional<Variant> ConvertForColumn(const Variant& stored, const schema::Column& column, std::string& reason);

class TMigrationCopier {
public:
    using LogLine = std::function<void(const std::string&)>;
    TMigrationCopier(db::Connection& source, db::Connection& target, LogLine log);

    // The old database's table of that name (without regard to case), "" when it has none.
    std::string SourceTable(std::string_view name) const;

    // Copies and verifies every table of the new schema the old database has, in creation
    // order. Throws TMigrationError (or db::DbError) on the first failure.
    std::vector<TTableCopyResult> CopyAll();
    // One table; the old one named sourceTable.
    TTableCopyResult CopyTable(const schema::TableDef& table, const std::string& sourceTable);

private:
    db::Connection& source_;
    db::Connection& target_;
    LogLine log_;
    std::vector<std::string> sourceTables_;
};

}  // namespace tallyra
