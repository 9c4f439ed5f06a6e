/*
 * Collects queries with their values, passes them to the connection in one call, and reads each
 * outcome from the query's own state. Add hands out an index into the shared list, which the other
 * methods take back. Scalar and TakeRows go through Rows, so a failure is thrown when an answer is
 * read.
 */
#include "platform/db/QueryBatch.h"

#include "platform/db/SqlText.h"

namespace tallyra::db {

size_t QueryBatch::Add(std::string sql, Params params) {
    const int expected = CountPlaceholders(sql);
    // Checked before anything is queued, so a refused statement takes no number.
    if (expected != int(params.size()))
        throw DbError("The statement takes " + std::to_string(expected) + " values but " +
                      std::to_string(params.size()) + " were given");
    BatchedQuery& q = queries_.emplace_back();
    q.sql = std::move(sql);
    q.params = std::move(params);
    return queries_.size() - 1;
}

void QueryBatch::Run() { db_.RunBatch(queries_); }

const RecordSet& QueryBatch::Rows(size_t query) const {
    if (query >= queries_.size()) throw DbError("No such query in the batch");
    const BatchedQuery& q = queries_[query];
    switch (q.state) {
        case BatchedQuery::State::Answered:
            return q.rows;
        case BatchedQuery::State::Failed:
            ThrowEngineFailure(q.error, q.sqlState, q.whyNot);
        case BatchedQuery::State::NotRun:
            // Searches back for the nearest failure; the decrement inside the test stops at 0
            // without wrapping. For query 2 it looks at 1, then 0.
            for (size_t earlier = query; earlier-- > 0;)
                if (queries_[earlier].state == BatchedQuery::State::Failed)
                    ThrowEngineFailure("Not run, as an earlier query of its batch failed: " + queries_[earlier].error,
                                       queries_[earlier].sqlState, queries_[earlier].whyNot);
            throw DbError("Not run, as an earlier query of its batch failed");
        case BatchedQuery::State::Waiting:
            break;
    }
    throw DbError("The batch has not run this query yet");
}

// The state stays Answered, so a later Rows returns the moved-from set instead of throwing.
RecordSet QueryBatch::TakeRows(size_t query) {
    Rows(query);  // throws what the query met
    return std::move(queries_[query].rows);
}

Variant QueryBatch::Scalar(size_t query) const {
    const RecordSet& rows = Rows(query);
    if (rows.Empty() || rows.FieldCount() == 0) return Variant();
    return rows.Value(0, 0);
}

// False also covers a waiting query and an unknown number.
bool QueryBatch::Failed(size_t query) const {
    return query < queries_.size() && (queries_[query].state == BatchedQuery::State::Failed ||
                                       queries_[query].state == BatchedQuery::State::NotRun);
}

}  // namespace tallyra::db
