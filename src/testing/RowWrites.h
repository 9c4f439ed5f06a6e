#pragma once
// Counts the rows that updates write to one table from now on, however they are phrased
// (an update that sets a column to itself still writes its row: a new row version on
// PostgreSQL, the row rewritten on SQLite). A trigger adds one per row written to a
// counter table of its own. For tests that an action writes no more than it must.
//
//     testing::RowWrites header(db, "Trans_pos_a");
//     ... the action ...
//     EXPECT_EQ(header.Taken(), 1);   // the rows written since the last Taken()
#include <cstdint>
#include <string>

#include "platform/db/Connection.h"

namespace tallyra::testing {

class RowWrites {
public:
    RowWrites(db::Connection& db, const std::string& table) : db_(db), counter_(table + "_writes") {
        db_.ExecuteDirect("Create Table " + counter_ + " (N Integer Not Null)");
        db_.ExecuteDirect("Insert Into " + counter_ + " (N) Values (0)");
        const std::string add = "Update " + counter_ + " Set N = N + 1";
        if (db_.Engine() == db::EngineType::Postgres) {
            db_.ExecuteDirect("Create Function " + counter_ + "_add() Returns trigger Language plpgsql As $$ Begin " +
                              add + "; Return Null; End $$");
            db_.ExecuteDirect("Create Trigger " + counter_ + " After Update On " + table +
                              " For Each Row Execute Function " + counter_ + "_add()");
        } else {
            db_.ExecuteDirect("Create Trigger " + counter_ + " After Update On " + table + " Begin " + add + "; End");
        }
    }
    // The rows written since the counter was made or last asked.
    int64_t Taken() {
        const int64_t all = db_.Scalar("Select N From " + counter_).AsInt64();
        const int64_t since = all - seen_;
        seen_ = all;
        return since;
    }

private:
    db::Connection& db_;
    std::string counter_;
    int64_t seen_ = 0;
};

}  // namespace tallyra::testing
