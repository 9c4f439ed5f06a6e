/*
 * Spells out declared column types and answers by-name lookups on a table description, scanning
 * its short vectors in order and comparing through SameText.
 */
#include "schema/TableDef.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace tallyra::schema {

// The test catalogue's NeutralType parses these spellings, so one it doesn't know comes back with
// a leading "?" and no longer matches.
std::string SqlType::Declared() const {
    switch (kind) {
        case SqlTypeKind::Integer:
            return "INTEGER";
        case SqlTypeKind::SmallInt:
            return "SMALLINT";
        case SqlTypeKind::TinyInt:
            return "TINYINT";
        case SqlTypeKind::Bit:
            return "BIT";
        case SqlTypeKind::VarChar:
            return "VARCHAR(" + std::to_string(length) + ")";
        case SqlTypeKind::NVarChar:
            return "NVARCHAR(" + std::to_string(length) + ")";
        case SqlTypeKind::Char:
            return "CHAR(" + std::to_string(length) + ")";
        case SqlTypeKind::Text:
            return "TEXT";
        case SqlTypeKind::Money:
            return "MONEY";
        case SqlTypeKind::Float:
            return "FLOAT";
        case SqlTypeKind::Identity:
            return "INTEGER IDENTITY";
    }
    // Reached only when kind matches no case, so a new enumerator left out above yields an empty
    // type name.
    return {};
}

const Column* TableDef::FindColumn(std::string_view columnName) const {
    auto it =
        std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return SameText(c.name, columnName); });
    // Points into the table's own vector: adding columns or destroying the table can leave it
    // dangling.
    return it == columns.end() ? nullptr : &*it;
}

const Index* TableDef::FindIndex(std::string_view indexName) const {
    auto it = std::find_if(indexes.begin(), indexes.end(), [&](const Index& i) { return SameText(i.name, indexName); });
    return it == indexes.end() ? nullptr : &*it;
}

bool TableDef::InPrimaryKey(std::string_view columnName) const {
    // A table without a key has no key columns; this test must precede the dereference below.
    if (!primaryKey) return false;
    const auto& keys = primaryKey->columns;
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, columnName); });
}

}  // namespace tallyra::schema
