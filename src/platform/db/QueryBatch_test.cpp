#include "platform/db/QueryBatch.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/db/Transaction.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace tallyra::db;

namespace {

class QueryBatchTest : public tallyra::testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
        Conn().Execute("INSERT INTO T (Id, V) VALUES (1, 10), (2, 20), (3, 30)");
        // The server's catalog is asked about a table once per connection: not in a batch.
        Conn().Query("SELECT V FROM T WHERE Id = ?", {1});
    }
    int Count() { return Conn().Scalar("SELECT COUNT(*) FROM T").AsInt(); }
    // The round trips a batch may take: one on the server, one a query on the file database.
    uint64_t Trips(uint64_t queries) const { return IsPostgres() ? 1 : queries; }
};

// Answers come back in the order asked, whatever order they are read in, in one round trip
// on the server, inside a unit (behind its held-back BEGIN and writes, which they see) and
// outside, the first time the texts are met and every time after.
TEST_P(QueryBatchTest, AnswersInOrderInOneRoundTrip) {
    const char* byId = "SELECT V FROM T WHERE Id = ?";
    for (bool inUnit : {false, true, false, true}) {
        SCOPED_TRACE(inUnit ? "in a unit" : "alone");
        std::optional<TransactionGuard> unit;
        if (inUnit) {
            unit.emplace(Conn());
            Conn().ExecuteLater("UPDATE T SET V = V + 1 WHERE Id = ?", {2});
        }
        const Traffic before = Conn().Sent();
        QueryBatch reads(Conn());
        const size_t third = reads.Add(byId, {3});
        const size_t second = reads.Add(byId, {2});  // the same text twice in one batch
        const size_t all = reads.Add("SELECT Id, V FROM T WHERE V > ? ORDER BY Id", {15});
        const size_t none = reads.Add("SELECT V FROM T WHERE Id = ?", {99});
        reads.Run();
        const Traffic used = Conn().Sent() - before;
        EXPECT_EQ(used.roundTrips, Trips(4));
        EXPECT_EQ(reads.Rows(all).RowCount(), 2u);
        EXPECT_EQ(reads.Rows(all).Value(1, "id").AsInt(), 3);
        EXPECT_EQ(reads.Scalar(second).AsInt(), inUnit ? 21 : 20);
        EXPECT_EQ(reads.Scalar(third).AsInt(), 30);
        EXPECT_TRUE(reads.Rows(none).Empty());
        EXPECT_TRUE(reads.Scalar(none).IsNothing());
        if (unit) unit->Rollback();
    }
    // A batch whose values the server cannot type from the text is still answered.
    QueryBatch typed(Conn());
    const size_t guess = typed.Add("SELECT CASE WHEN ? IS NULL THEN 1 ELSE 2 END", {5});
    const size_t after = typed.Add("SELECT V FROM T WHERE Id = ?", {1});
    typed.Run();
    EXPECT_EQ(typed.Scalar(guess).AsInt(), 2);
    EXPECT_EQ(typed.Scalar(after).AsInt(), 10);
    // Values that do not match the placeholders are refused as they are added.
    QueryBatch wrong(Conn());
    EXPECT_THROW(wrong.Add("SELECT V FROM T WHERE Id = ?", {}), DbError);
    EXPECT_THROW(wrong.Rows(0), DbError);
}

// A query that fails reports its own error when it is read, the ones before it keep their
// answers and the ones after it did not run, on both engines alike; inside a unit the
// failure spoils the unit, which then rolls back whole. Outside a unit nothing is spoiled.
TEST_P(QueryBatchTest, AFailedQueryReportsItselfAndStopsTheRest) {
    struct Case {
        const char* name;
        const char* failing;
        Params values;
        std::string sqlState;  // on the server; the file database names unique keys alone
    };
    const Case cases[] = {
        {"refused as it runs", "INSERT INTO T (Id, V) VALUES (?, 0) RETURNING Id", {1}, "23505"},
        {"refused as it is prepared", "SELECT V FROM Missing WHERE Id = ?", {1}, "42P01"},
    };
    for (const Case& c : cases) {
        for (bool inUnit : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (inUnit ? ", in a unit" : ", alone"));
            std::optional<TransactionGuard> unit;
            if (inUnit) {
                unit.emplace(Conn());
                Conn().Execute("INSERT INTO T (Id, V) VALUES (?, ?)", {4, 40});
            }
            QueryBatch reads(Conn());
            const size_t before = reads.Add("SELECT V FROM T WHERE Id = ?", {2});
            const size_t failing = reads.Add(c.failing, c.values);
            const size_t after = reads.Add("INSERT INTO T (Id, V) VALUES (?, ?) RETURNING Id", {5, 50});
            EXPECT_NO_THROW(reads.Run());
            EXPECT_EQ(reads.Scalar(before).AsInt(), 20);
            EXPECT_FALSE(reads.Failed(before));
            EXPECT_TRUE(reads.Failed(failing));
            EXPECT_TRUE(reads.Failed(after));
            std::string failure;
            try {
                reads.Rows(failing);
            } catch (const EngineError& e) {
                failure = e.what();
                if (IsPostgres() || c.sqlState == "23505") {
                    EXPECT_EQ(e.SqlState(), c.sqlState);
                }
            }
            EXPECT_FALSE(failure.empty());
            try {
                reads.Rows(after);
                ADD_FAILURE() << "a query after the failed one answered";
            } catch (const EngineError& e) {
                EXPECT_NE(std::string(e.what()).find(failure), std::string::npos) << e.what();
                if (IsPostgres()) {
                    EXPECT_EQ(e.SqlState(), c.sqlState);
                }
            }
            EXPECT_EQ(Conn().LastError(), failure);
            if (unit) {
                EXPECT_THROW(unit->Commit(), DbError);
            }
            EXPECT_FALSE(Conn().InTransaction());
            EXPECT_EQ(Count(), 3);  // neither the unit's row nor the one after the failure
            EXPECT_EQ(Conn().Scalar("SELECT V FROM T WHERE Id = ?", {2}).AsInt(), 20);
        }
    }
    // A held-back statement of the unit that fails (at once on the file database) is the
    // first query's failure.
    TransactionGuard unit(Conn());
    if (!IsPostgres()) {
        EXPECT_THROW(Conn().ExecuteLater("INSERT INTO T (Id, V) VALUES (?, ?)", {1, 1}), DbError);
    } else {
        Conn().ExecuteLater("INSERT INTO T (Id, V) VALUES (?, ?)", {1, 1});
        QueryBatch reads(Conn());
        const size_t first = reads.Add("SELECT V FROM T WHERE Id = ?", {2});
        const size_t second = reads.Add("SELECT V FROM T WHERE Id = ?", {3});
        reads.Run();
        EXPECT_TRUE(reads.Failed(first));
        EXPECT_TRUE(reads.Failed(second));
        try {
            reads.Rows(first);
            ADD_FAILURE() << "the unit's failed statement went unreported";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.SqlState(), "23505");
        }
    }
    unit.Rollback();
    EXPECT_EQ(Count(), 3);
}

// A unit's last reads and its commit go together, in one round trip on the server: the
// reads see the unit's writes, and a read that fails rolls the whole unit back.
TEST_P(QueryBatchTest, TheLastReadsTravelWithTheCommit) {
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a read fails" : "the reads answer");
        TransactionGuard unit(Conn());
        Conn().ExecuteLater("INSERT INTO T (Id, V) VALUES (?, ?)", {4, 40});
        QueryBatch reads(Conn());
        const size_t sum = reads.Add("SELECT SUM(V) FROM T WHERE Id > ?", {1});
        if (failing) reads.Add("SELECT V FROM Missing WHERE Id = ?", {1});
        const Traffic before = Conn().Sent();
        if (failing) {
            EXPECT_THROW(unit.Commit(reads), EngineError);
            EXPECT_EQ(Count(), 3);
        } else {
            unit.Commit(reads);
            EXPECT_EQ((Conn().Sent() - before).roundTrips, IsPostgres() ? 1u : 2u);
            EXPECT_EQ(reads.Scalar(sum).AsInt(), 90);
            EXPECT_EQ(Count(), 4);
            Conn().Execute("DELETE FROM T WHERE Id = ?", {4});
        }
        EXPECT_FALSE(Conn().InTransaction());
    }
}

TALLYRA_DB_ENGINES(QueryBatchTest);

}  // namespace
