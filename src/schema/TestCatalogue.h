#pragma once
// For the schema tests: what a database's own catalogue says about its tables, written in
// one engine-neutral form so that the two engines can be compared with each other and
// with the table descriptions.
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Text.h"
#include "schema/TableDef.h"

namespace tallyra::schema::testing {

struct CatalogueColumn {
    std::string name;  // lower case
    std::string type;  // neutral: int, smallint, flag, varchar(n), char(n), text, money, float, identity
    bool notNull = false;
    std::string defaultValue;  // "" for none
    bool operator==(const CatalogueColumn&) const = default;
};

struct CatalogueIndex {
    bool unique = false;
    std::vector<std::string> columns;  // lower case, in key order
    bool operator==(const CatalogueIndex&) const = default;
};

struct CatalogueTable {
    std::vector<CatalogueColumn> columns;
    std::vector<std::string> primaryKey;
    std::map<std::string, CatalogueIndex> indexes;  // by lower-case name
    bool operator==(const CatalogueTable&) const = default;
};

using Catalogue = std::map<std::string, CatalogueTable>;  // by lower-case table name

// The neutral name of a declared type: the description's, SQLite's or PostgreSQL's.
inline std::string NeutralType(std::string declared) {
    declared = LowerAscii(TrimCopy(declared));
    std::smatch m;
    if (std::regex_match(declared, m, std::regex(R"((?:n?varchar|character varying)\((\d+)\))")))
        return "varchar(" + m[1].str() + ")";
    if (std::regex_match(declared, m, std::regex(R"((?:char|character)\((\d+)\))"))) return "char(" + m[1].str() + ")";
    static const std::map<std::string, std::string> names{
        {"integer", "int"},
        {"smallint", "smallint"},
        {"tinyint", "flag"},
        {"bit", "flag"},
        {"flag", "flag"},
        {"text", "text"},
        {"money", "money"},
        {"numeric(19,4)", "money"},
        {"float", "float"},
        {"double precision", "float"},
        {"integer identity", "identity"},
    };
    auto it = names.find(declared);
    return it == names.end() ? "?" + declared : it->second;
}

// A default as its bare number: PostgreSQL may show casts or brackets around it.
inline std::string NeutralDefault(std::string expr) {
    std::smatch m;
    if (std::regex_search(expr, m, std::regex(R"(-?\d+(\.\d+)?)"))) return m[0].str();
    return expr;
}

inline std::vector<std::string> LowerNames(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(LowerAscii(TrimCopy(n)));
    return out;
}

// The description as the catalogue should show it on either engine (a key column is NOT
// NULL on both).
inline CatalogueTable Expected(const TableDef& t) {
    CatalogueTable out;
    for (const Column& c : t.columns) {
        out.columns.push_back({LowerAscii(c.name), NeutralType(c.type.Declared()), c.notNull || t.InPrimaryKey(c.name),
                               c.defaultValue ? std::to_string(*c.defaultValue) : ""});
    }
    if (t.primaryKey) out.primaryKey = LowerNames(t.primaryKey->columns);
    // An index on expressions shows no column names, on either engine; a column in byte
    // order is the column.
    for (const Index& i : t.indexes) {
        const bool columns = i.key == IndexKey::Columns || i.key == IndexKey::ByteOrder;
        out.indexes[LowerAscii(i.name)] = {
            i.unique(), columns ? LowerNames(i.columns) : std::vector<std::string>(i.columns.size())};
    }
    return out;
}

inline CatalogueTable ReadSqliteTable(db::Connection& conn, const std::string& table) {
    CatalogueTable out;
    // The name comes from the database's own list, so it may stand in the pragma's text.
    db::RecordSet cols = conn.Query("PRAGMA table_info(" + table + ")");
    std::vector<std::pair<int, std::string>> key;
    for (size_t r = 0; r < cols.RowCount(); ++r) {
        CatalogueColumn c{LowerAscii(cols.Value(r, "name").AsString()), NeutralType(cols.Value(r, "type").AsString()),
                          cols.Value(r, "notnull").AsBool(), NeutralDefault(cols.Value(r, "dflt_value").AsString())};
        int keyPos = cols.Value(r, "pk").AsInt();
        if (keyPos > 0) key.emplace_back(keyPos, c.name);
        // The file database's row-id key: an identity column, NOT NULL by nature.
        if (c.type == "int" && keyPos == 1 && !c.notNull) {
            db::RecordSet sql = conn.Query("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
            if (sql.RowCount() && sql.Value(0, 0).AsString().find("AUTOINCREMENT") != std::string::npos) {
                c.type = "identity";
                c.notNull = true;
            }
        }
        out.columns.push_back(c);
    }
    std::sort(key.begin(), key.end());
    for (const auto& k : key) out.primaryKey.push_back(k.second);
    db::RecordSet indexes = conn.Query("PRAGMA index_list(" + table + ")");
    for (size_t r = 0; r < indexes.RowCount(); ++r) {
        if (indexes.Value(r, "origin").AsString() != "c") continue;  // key constraints' own indexes
        const std::string name = indexes.Value(r, "name").AsString();
        CatalogueIndex index{indexes.Value(r, "unique").AsBool(), {}};
        db::RecordSet info = conn.Query("PRAGMA index_info(" + name + ")");
        for (size_t i = 0; i < info.RowCount(); ++i)
            index.columns.push_back(LowerAscii(info.Value(i, "name").AsString()));
        out.indexes[LowerAscii(name)] = index;
    }
    return out;
}

inline CatalogueTable ReadPostgresTable(db::Connection& conn, const std::string& table) {
    CatalogueTable out;
    db::RecordSet cols = conn.Query(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
        "COALESCE(pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity <> '' "
        "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        {table});
    for (size_t r = 0; r < cols.RowCount(); ++r) {
        CatalogueColumn c{cols.Value(r, 0).AsString(), NeutralType(cols.Value(r, 1).AsString()),
                          cols.Value(r, 2).AsBool(), NeutralDefault(cols.Value(r, 3).AsString())};
        if (cols.Value(r, 4).AsBool()) c.type = "identity";
        out.columns.push_back(c);
    }
    db::RecordSet indexes = conn.Query(
        "SELECT c.relname, ix.indisunique, ix.indisprimary, pg_get_indexdef(ix.indexrelid) "
        "FROM pg_index ix JOIN pg_class c ON c.oid = ix.indexrelid WHERE ix.indrelid = to_regclass(?)",
        {table});
    for (size_t r = 0; r < indexes.RowCount(); ++r) {
        // "... USING btree (group_id, item_id COLLATE "C") WHERE (...)": the key's elements
        // are those of the first bracket; an element that is an expression names no column,
        // and a column in another collation is the column.
        const std::string def = indexes.Value(r, 3).AsString();
        const size_t open = def.find('(');
        std::vector<std::string> columns;
        std::string element;
        int depth = 0;
        bool expression = false;
        for (size_t i = open + 1; i < def.size() && depth >= 0; ++i) {
            const char c = def[i];
            if (c == '(') ++depth, expression = true;
            if (c == ')') --depth;
            if (depth < 0 || (c == ',' && depth == 0)) {
                element = LowerAscii(TrimCopy(element));
                if (const size_t collate = element.find(" collate "); collate != std::string::npos)
                    element.erase(collate);
                columns.push_back(expression ? std::string() : element);
                element.clear();
                expression = false;
            } else {
                element += c;
            }
        }
        if (indexes.Value(r, 2).AsBool()) {
            out.primaryKey = columns;
            continue;
        }
        out.indexes[indexes.Value(r, 0).AsString()] = {indexes.Value(r, 1).AsBool(), columns};
    }
    return out;
}

inline Catalogue ReadCatalogue(db::Connection& conn) {
    Catalogue out;
    for (const std::string& table : conn.TableNames()) {
        if (StartsWithText(table, "sqlite_")) continue;
        out[LowerAscii(table)] =
            conn.Engine() == db::EngineType::Sqlite ? ReadSqliteTable(conn, table) : ReadPostgresTable(conn, table);
    }
    return out;
}

}  // namespace tallyra::schema::testing
