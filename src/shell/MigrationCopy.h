#pragma once
// Copying one database's rows into a new database of the current schema, table by table,
// and proving the copy: the engine of the migrations (OrvinAdoConnection.h).
//
// Every table of the new schema that the old database also has (names without regard to
// case) is emptied of its seed rows and filled with the old rows: every column both tables
// have, by name without regard to case. Columns only the old table has are reported;
// columns only the new table has keep their defaults. A column the old table declares
// binary where the new one holds text (the pictures older releases kept in Items.Photo,
// where the photo's file name is now) is left out and reported, as the upgrade of such a
// database leaves it out. Rows stream: neither database's table is ever held in memory.
//
// Values are converted to the new column's type and refused when they do not fit: a text
// that is no number, a number outside a 16- or 32-bit column, a text longer than its
// column. A refusal names the table, the row's key, the column and the value, and the
// whole migration fails; nothing is ever cut short or replaced by a default in silence.
//
// A name the new table's key takes for the same as an earlier row's (a unique key on
// lower(name): "café crème" after "CAFÉ CRÈME", which an older database's key told apart)
// is told apart by a visible suffix, " (2)", " (3)" and so on, the text cut where the
// column needs the room; each renaming is logged and reported with the table.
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
#include <unordered_set>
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

// A name told apart from its twin.
struct TRenamedTwin {
    std::string column;
    std::string key;  // the row's key as the log shows it
    std::string from, to;
};

struct TTableCopyResult {
    std::string table;
    int64_t rows = 0;
    std::string checksum;                    // 64 hexadecimal digits
    std::vector<std::string> sourceOnly;     // old columns that have no place in the new table
    std::vector<std::string> binaryLeftOut;  // old binary columns whose new column holds text
    std::vector<TRenamedTwin> renamed;
};

// Tells apart the texts one key takes for the same (db::FoldCase): the first of each comes
// as it is, every later one with a suffix " (n)" that makes it a name of its own, cut to
// the column's width (characters; 0 for none).
class TNameTwins {
public:
    explicit TNameTwins(int width) : width_(width) {}
    // The text to store; empty optional when the text itself is free.
    std::optional<std::string> TellApart(const std::string& text);

private:
    int width_;
    std::unordered_set<std::string> taken_;  // folded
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
