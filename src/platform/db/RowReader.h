#pragma once
// A forward-only reader of one query's rows, for reading tables too large to hold: one row
// at a time, memory independent of the row count (SQLite steps its statement; PostgreSQL
// sends the rows one by one or in small batches, see below). Values come as the engine
// stored them, without the typed reading of RecordSet, so a caller that converts them can
// refuse what does not fit:
//
//     Null; Int64 for integers (SQLite INTEGER storage, PostgreSQL int2/int4/int8/oid);
//     Float for SQLite REAL and PostgreSQL float4/float8; Bool for PostgreSQL boolean;
//     Bytes for blobs and bytea; Text for everything else (PostgreSQL numeric as its exact
//     decimal text, dates as text).
//
//     db::RowReader rows(conn, "SELECT Id, Name FROM Items ORDER BY Id");
//     while (rows.Next()) use(rows.Value(0), rows.Value(1));
//
// On PostgreSQL, outside a unit of work, the query runs in single-row mode: while the
// reader is open the connection runs nothing else, and destroying it early cancels the
// rest. Inside a unit a cancel could fail the unit, so the rows come through a cursor a
// batch at a time (the query must be one a cursor can run: SELECT, VALUES) and leaving
// early closes it; the unit stays as it was either way. Throws DbError.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra::db {

class RowReader {
public:
    RowReader(Connection& connection, std::string_view sql, const Params& params = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The result's column names, known once the reader is made.
    const std::vector<std::string>& Columns() const;
    // Moves to the next row; false after the last one.
    bool Next();
    // Column i of the current row.
    const Variant& Value(int column) const { return row_[size_t(column)]; }
    const std::vector<Variant>& Row() const { return row_; }

    class Backend;

private:
    std::unique_ptr<Backend> backend_;
    std::vector<Variant> row_;
};

}  // namespace tallyra::db
