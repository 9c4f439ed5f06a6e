#pragma once
// The description of one table of the database: its columns with their declared types,
// defaults and NOT NULL marks, its primary key and its indexes. Both engines' statements
// are produced from these descriptions (SchemaScript.h); the schema upgrade and the
// migration read them to compare and copy tables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Variant.h"

namespace tallyra::schema {

// The declared column types. Each engine maps them once (SchemaScript.h).
enum class SqlTypeKind { Integer, SmallInt, TinyInt, Bit, VarChar, NVarChar, Char, Text, Money, Float, Identity };

struct SqlType {
    SqlTypeKind kind = SqlTypeKind::Integer;
    int length = 0;  // VARCHAR(n), NVARCHAR(n), CHAR(n)

    bool operator==(const SqlType&) const = default;
    // The declared name as the table descriptions write it: "VARCHAR(15)", "MONEY".
    std::string Declared() const;
};

// The declared type names, spelled as the tables are written, for the description files.
namespace sql {
inline constexpr SqlType INTEGER{SqlTypeKind::Integer};
inline constexpr SqlType SMALLINT{SqlTypeKind::SmallInt};
inline constexpr SqlType TINYINT{SqlTypeKind::TinyInt};
inline constexpr SqlType BIT{SqlTypeKind::Bit};
inline constexpr SqlType TEXT{SqlTypeKind::Text};
inline constexpr SqlType MONEY{SqlTypeKind::Money};
inline constexpr SqlType FLOAT{SqlTypeKind::Float};
inline constexpr SqlType INTEGER_IDENTITY{SqlTypeKind::Identity};
constexpr SqlType VARCHAR(int n) { return {SqlTypeKind::VarChar, n}; }
constexpr SqlType NVARCHAR(int n) { return {SqlTypeKind::NVarChar, n}; }
constexpr SqlType CHAR(int n) { return {SqlTypeKind::Char, n}; }
}  // namespace sql

enum Nullability { Nullable, NotNull };

// A column default: always a literal number.
struct Default {
    constexpr explicit Default(int v) : value(v) {}
    int value;
};

struct Column {
    Column(std::string n, SqlType t, Nullability nn = Nullable) : name(std::move(n)), type(t), notNull(nn == NotNull) {}
    Column(std::string n, SqlType t, Default d) : name(std::move(n)), type(t), defaultValue(d.value) {}
    Column(std::string n, SqlType t, Nullability nn, Default d)
        : name(std::move(n)), type(t), notNull(nn == NotNull), defaultValue(d.value) {}

    std::string name;
    SqlType type;
    bool notNull = false;
    std::optional<int> defaultValue;
};

// A primary key, with the constraint's name or unnamed.
struct PrimaryKey {
    explicit PrimaryKey(std::vector<std::string> keyColumns) : columns(std::move(keyColumns)) {}
    PrimaryKey(std::string constraintName, std::vector<std::string> keyColumns)
        : name(std::move(constraintName)), columns(std::move(keyColumns)) {}

    std::string name;  // empty: unnamed
    std::vector<std::string> columns;
};

enum IndexKind { Plain, Unique };

// Where an index comes from: the schema's own (the upgrade looks those up by name), or one
// we add for the engines' frequent queries, named "ix_..." so it can never take a schema name.
enum class IndexOrigin { Schema, Tuning };

// What an index keeps of its columns: their values, their values in lower case (names,
// codes and barcodes unique without regard to case), the folded text name searches
// compare (lib/SearchText.h), or their values with texts in byte order on both engines
// (the server's own collation may order texts otherwise), for lists read page by page in
// one order on either engine.
enum class IndexKey { Columns, Lower, SearchFold, ByteOrder };

struct Index {
    std::string name;
    std::vector<std::string> columns;
    IndexKind kind = Plain;
    IndexOrigin origin = IndexOrigin::Schema;
    IndexKey key = IndexKey::Columns;
    // The rows it keeps, a condition in the SQL both engines share; empty: every row. A
    // query uses such an index only when its own condition holds this one word for word.
    std::string where{};

    bool unique() const { return kind == Unique; }
};

// Tables of the server engine only (the change logs written by its triggers).
enum class EngineScope { BothEngines, ServerOnly };

// How a table's rows change once written: seldom, or in place at every posting (running
// balances, and the headers whose totals follow each line saved). The server leaves room on
// each page of the latter, so that an update can stay on its row's page and leave the
// indexes as they are: it writes a fraction of the log a moved row writes, and the commit
// waits for less.
enum class RowUpdates { Seldom, InPlace };

struct TableDef {
    int ordinal = 0;  // position in the creation script, from 1, without gaps
    std::string name;
    std::vector<Column> columns;
    std::optional<PrimaryKey> primaryKey{};  // none: the table accepts duplicate rows
    std::vector<Index> indexes{};
    EngineScope scope = EngineScope::BothEngines;
    RowUpdates updates = RowUpdates::Seldom;

    // Column by name without regard to case; null when there is none.
    const Column* FindColumn(std::string_view columnName) const;
    const Index* FindIndex(std::string_view indexName) const;
    bool InPrimaryKey(std::string_view columnName) const;
};

// Rows that a new database receives, one insert per row. The table is named as the insert
// writes it, which may differ in letter case from the created table.
struct SeedRows {
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::vector<Variant>> rows;
};

}  // namespace tallyra::schema
