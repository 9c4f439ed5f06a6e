#pragma once
// One query's rows read a batch at a time, for results too large to hold (a report of a
// year's sales): each batch is a RecordSet typed as Connection::Query types its rows, so
// what a caller prints from them is what it would print from the whole result, and the
// memory is that of one batch whatever the row count.
//
//     db::TransactionGuard unit(conn, db::TxMode::Read);
//     db::RowBatches rows(conn, "Select ... Order By ...", {store});
//     for (db::RecordSet batch; rows.Next(batch);) use(batch);
//     rows.Restart();  // the same rows again, from the unit's snapshot
//
// It runs inside a unit of work (PostgreSQL reads the rows through a cursor, FETCH a batch at
// a time), so every run of the query sees the unit's snapshot; other statements may run on
// the connection between batches. It must end before its unit does. A column without a
// declared type on SQLite is typed by the values met so far in the run (see
// SqliteConnection::StepRows). Throws DbError.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/RecordSet.h"

namespace tallyra::db {

class RowBatches {
public:
    static constexpr size_t kBatchRows = 500;

    // Runs the query; its errors (a misspelt column) are thrown here, before any batch.
    RowBatches(Connection& conn, std::string sql, Params params, size_t batchRows = kBatchRows);
    ~RowBatches();
    RowBatches(const RowBatches&) = delete;
    RowBatches& operator=(const RowBatches&) = delete;

    // The next rows into Batch; false, with Batch empty, when none remain.
    bool Next(RecordSet& batch);
    // Runs the query again from its first row.
    void Restart();
    // Whether a Next would read nothing more.
    bool Done() const { return done_; }
    const std::string& Sql() const { return sql_; }

    class Backend;

private:
    std::unique_ptr<Backend> backend_;
    std::string sql_;
    size_t batchRows_;
    bool done_ = false;
};

}  // namespace tallyra::db
