#pragma once
// Writes many rows into one table as fast as the engine takes them: PostgreSQL through
// COPY ... FROM STDIN, SQLite through one prepared INSERT. Values are bound as they are
// (see Connection.h for how each kind is stored); nothing is converted or checked here.
//
//     db::TableWriter out(conn, "Trans_b", {"Trans_id", "Item_id", "Qty"});
//     for (...) out.Add({id, item, qty});
//     out.Finish();                       // a failure of any row surfaces here at the latest
//
// Run it inside the caller's unit of work. While a writer is open on a PostgreSQL
// connection that connection runs nothing else. A writer destroyed without Finish abandons
// its rows (PostgreSQL: the COPY fails, and with it the unit). Throws DbError.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra::db {

class TableWriter {
public:
    TableWriter(Connection& connection, std::string_view table, const std::vector<std::string>& columns);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // One row, a value per column in the order given.
    void Add(const std::vector<Variant>& row);
    void Finish();

    class Backend;

private:
    std::unique_ptr<Backend> backend_;
    size_t columnCount_;
};

}  // namespace tallyra::db
