#pragma once
// Several reads sent together and answered together: on the database server in one round
// trip (a pipeline, behind whatever the unit held back), on the file database one after
// the other. For an action that needs several independent answers before it can go on:
// each query a round trip of its own would keep the action waiting on the network that
// many times.
//
//     db::QueryBatch reads(db);
//     const size_t unit = reads.Add("Select Unit_id From Items Where Item_id = ?", {code});
//     const size_t price = reads.Add("Select Price From Items_units Where Item_id = ?", {code});
//     reads.Run();
//     const db::RecordSet& units = reads.Rows(unit);  // throws the query's own error
//
// Answers are read after Run, in any order. A query that failed throws its own error
// (db::EngineError with the engine's SQLSTATE) when its rows are asked for; the queries
// after it were not run, and throw an error that names the failure that stopped them,
// with its SQLSTATE. Inside a unit of work a failed query spoils the unit, as any failed
// statement does. Queries added after a Run wait for the next Run.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra::db {

class TransactionGuard;

class QueryBatch {
public:
    explicit QueryBatch(Connection& db) : db_(db) {}
    QueryBatch(const QueryBatch&) = delete;
    QueryBatch& operator=(const QueryBatch&) = delete;

    // Adds a query; its number for Rows. Throws DbError when the values do not match the
    // text's "?" placeholders.
    size_t Add(std::string sql, Params params = {});
    // Sends the queries added since the last run and reads their answers.
    void Run();
    // The rows of a query; throws its failure (or why it did not run), or DbError when the
    // batch has not run it yet.
    const RecordSet& Rows(size_t query) const;
    // The rows of a query moved out of the batch (for a dataset that opens on them); Rows
    // of it is empty afterwards.
    RecordSet TakeRows(size_t query);
    // The first column of the first row of a query's rows; Empty when there is no row.
    Variant Scalar(size_t query) const;
    bool Failed(size_t query) const;

private:
    friend class TransactionGuard;
    Connection& db_;
    std::vector<BatchedQuery> queries_;
};

}  // namespace tallyra::db
