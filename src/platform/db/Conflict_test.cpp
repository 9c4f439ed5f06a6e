/*
 * Checks the conflict test against a real lock held by a second session, on each engine the
 * fixture runs, and then against errors built by hand.
 */
#include "platform/db/Conflict.h"

#include <gtest/gtest.h>

#include "platform/db/Transaction.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace tallyra::db;

namespace {

class ConcurrencyConflict : public tallyra::testing::DbTest {};

// A second session that waits for the first one's lock until its wait runs out is told
// so in the one way both engines share.
TEST_P(ConcurrencyConflict, ALockWaitThatRunsOutIsRecognised) {
    Conn().ExecuteDirect("CREATE TABLE t (id INTEGER PRIMARY KEY)");
    TransactionGuard holder(Conn());
    Conn().LockForUnit("ledger:cash");
    Conn().Execute("INSERT INTO t VALUES (1)");

    auto impatient = ConnectParams();
    // A short wait keeps the test quick, as the holder does not let go until the attempt is over.
    impatient.busyTimeoutMs = 50;
    auto other = Connection::Open(impatient);
    try {
        // The unit begins inside the try, so a refusal there is judged just like one from the lock
        // call.
        TransactionGuard unit(*other);
        other->LockForUnit("ledger:cash");
        FAIL() << "the second session got the lock";
    } catch (const DbError& e) {
        EXPECT_TRUE(IsConcurrencyConflict(e)) << e.what() << " / " << e.SqlState();
    }
    // Rolling back any earlier would free the lock and let the second session in.
    holder.Rollback();
}

TEST(ConcurrencyConflictText, OtherErrorsAreNotConflictsAndTheTextHasBothLanguages) {
    // Without a SQLSTATE the message decides, and this one matches none of the locked texts.
    EXPECT_FALSE(IsConcurrencyConflict(DbError("no such table: t")));
    EXPECT_FALSE(IsConcurrencyConflict(DbError("duplicate key", "23505")));
    EXPECT_TRUE(IsConcurrencyConflict(DbError("deadlock detected", "40P01")));
    EXPECT_TRUE(IsConcurrencyConflict(DbError("could not serialize access", "40001")));
    EXPECT_EQ(ConcurrencyConflictText(false), "Another user is changing the same data. Please try again.");
    EXPECT_NE(ConcurrencyConflictText(true), ConcurrencyConflictText(false));
}

TALLYRA_DB_ENGINES(ConcurrencyConflict);

}  // namespace
