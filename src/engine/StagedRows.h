#pragma once
// Rows of a new document gathered while its unit posts, and written once its number is
// known. A unit that numbers a document takes the numbering lock last, after its stock and
// ledger postings: others numbering the same kind then wait only for these few statements
// and the commit, not for the whole unit; on the server the rows, the document's other
// writes that nothing reads back and the commit go in one round trip.
//
//     TStagedRows lines("INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Row_id, Qty) VALUES ", 5);
//     lines.Add({9, store, 0, ++row, qty});          // the number's place left 0
//     ... the postings ...
//     const int32_t n = GetNextTransIdOn(conn, 9, "Trans_a");
//     lines.Write(db, 2, n);                         // column 2 of every row becomes n
//
// or, numbered on the server: LockTransIdOn(conn, 9, "Trans_a"), the header's insert, then
// lines.Write(db, 2, TransIdSql(9, "Trans_a", 0)).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra {

class TStagedRows {
public:
    // insertHead: "INSERT INTO table (columns) VALUES "; width: the columns it names.
    TStagedRows(std::string insertHead, size_t width);

    void Add(db::Params row);
    bool Empty() const { return rows_.empty(); }
    size_t Count() const { return rows_.size(); }
    // Sets the column at numberColumn of every row to number and writes them, several rows
    // a statement. Nothing waits for their answer: on the server they travel with the
    // unit's next statement or its commit, and a row refused there fails the unit.
    void Write(db::Connection& db, size_t numberColumn, const Variant& number);
    // The same with the number computed on the server by numberSql (an SQL expression
    // without values, TransIdSql), for a unit that numbers its document there. The number
    // is computed once a statement, not once a row: the engine plans and runs it once.
    void Write(db::Connection& db, size_t numberColumn, const std::string& numberSql);
    // On the server, the rows as the text of one INSERT ... SELECT from one JSON value and
    // that value, the column at numberColumn of every row numberSql (an SQL expression
    // without values), for a statement that writes them with other rows (a data-modifying
    // WITH); the text empty when the head is not the plain "INSERT INTO table (columns)
    // VALUES ", or on the file database.
    std::pair<std::string, Variant> JsonInsert(const db::Connection& db, size_t numberColumn,
                                               const std::string& numberSql) const;

    // On the server, a read of one row of nothing but NULLs through the JSON form: the server
    // looks up the type and the input of every column of the table once for the connection,
    // so the form's first write there does not. The text empty where JsonInsert's is.
    std::pair<std::string, Variant> JsonColumnsRead(const db::Connection& db) const;

private:
    // Writes the rows, the column at numberColumn of each as numberSql when given.
    void WriteRows(db::Connection& db, size_t numberColumn, const std::string* numberSql);

    // The same rows as one JSON value, for PostgreSQL: one statement of one value whatever
    // their number, whose text does not change from one document to the next.
    void WriteRowsAsJson(db::Connection& db, size_t numberColumn, const std::string* numberSql);

    std::string head_;
    size_t width_;
    // The table and its columns as the head names them, for the JSON form; the table empty
    // when the head is not the plain "INSERT INTO table (columns) VALUES " it expects.
    std::string table_;
    std::vector<std::string> columns_;
    std::vector<db::Params> rows_;
};

}  // namespace tallyra
