// The forward-only reader and the bulk writer, on both engines: awkward values go in
// through the writer and come back as stored; a reader left early leaves the connection
// usable; a failing query or row surfaces as DbError.
#include "platform/db/RowReader.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/db/TableWriter.h"
#include "platform/db/Transaction.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace tallyra::db;

namespace {

class Streaming : public tallyra::testing::DbTest {
protected:
    void CreateTable() {
        CreateFlagDomain();
        const bool pg = IsPostgres();
        Conn().ExecuteDirect(std::string("CREATE TABLE S (Id INTEGER PRIMARY KEY, Amount ") +
                             (pg ? "NUMERIC(19,4)" : "MONEY") + ", Name VARCHAR(5), Active " + (pg ? "flag" : "BIT") +
                             ", Ratio " + (pg ? "DOUBLE PRECISION" : "FLOAT") + ", Data " + (pg ? "BYTEA" : "BLOB") +
                             ")");
    }
};

TEST_P(Streaming, WrittenRowsReadBackAsStored) {
    CreateTable();
    const Blob bytes{0, 9, 10, 13, 92, 255};
    {
        TransactionGuard unit(Conn());
        TableWriter out(Conn(), "S", {"Id", "Amount", "Name", "Active", "Ratio", "Data"});
        out.Add({1, Currency::FromRaw(-123456789), std::string("ت\\\t\nب"), true, 0.1, bytes});
        out.Add({2, Variant::Null(), Variant::Null(), false, Variant::Null(), Variant::Null()});
        for (int i = 3; i <= 5000; ++i) out.Add({i, Currency(i), std::string("x"), false, double(i), Blob{}});
        out.Finish();
        unit.Commit();
    }
    RowReader rows(Conn(),
                   "SELECT Id, Amount, Name, Active, Ratio, Data FROM S WHERE Id >= ? AND (Name IS NULL OR Name <> ?) "
                   "ORDER BY Id",
                   {1, std::string("no such name")});
    ASSERT_EQ(rows.Columns().size(), 6u);
    EXPECT_EQ(rows.Columns()[2], IsPostgres() ? "name" : "Name");
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Value(0), Variant(int64_t(1)));
    EXPECT_EQ(Currency::Parse(rows.Value(1).AsString()), Currency::FromRaw(-123456789));
    EXPECT_EQ(rows.Value(2), Variant("ت\\\t\nب"));
    EXPECT_EQ(rows.Value(3).AsInt64(), 1);
    EXPECT_EQ(rows.Value(4), Variant(0.1));
    EXPECT_EQ(rows.Value(5), Variant(bytes));
    ASSERT_TRUE(rows.Next());
    for (int i : {1, 2, 4, 5}) EXPECT_TRUE(rows.Value(i).IsNull()) << i;
    int64_t n = 2;
    while (rows.Next()) ++n;
    EXPECT_EQ(n, 5000);
    EXPECT_FALSE(rows.Next());
}

TEST_P(Streaming, ReaderLeftEarlyLeavesTheConnectionUsable) {
    CreateTable();
    TransactionGuard unit(Conn());
    TableWriter out(Conn(), "S", {"Id"});
    for (int i = 1; i <= 3000; ++i) out.Add({i});
    out.Finish();
    {
        RowReader rows(Conn(), "SELECT Id FROM S ORDER BY Id");
        ASSERT_TRUE(rows.Next());
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM S").AsInt(), 3000);
    unit.Commit();
}

// The server is still producing rows when the reader is left after its first (the rows
// after the 2,000th come slowly): inside a unit the unit must stay usable and commit,
// round after round; outside one the rest is cancelled and the connection goes on.
TEST_P(Streaming, ReaderLeftWhileTheServerStillSendsLeavesTheUnitAsItWas) {
    if (!IsPostgres()) GTEST_SKIP() << "the file database has no server to stop";
    CreateTable();
    const std::string slow =
        "SELECT g, repeat(?, 200), CASE WHEN g > ? THEN pg_sleep(0.05) IS NULL END FROM generate_series(1, 2100) g";
    for (bool inUnit : {true, false}) {
        for (int round = 1; round <= 20; ++round) {
            SCOPED_TRACE(std::string(inUnit ? "in a unit, round " : "outside a unit, round ") + std::to_string(round));
            std::optional<TransactionGuard> unit;
            if (inUnit) unit.emplace(Conn());
            {
                RowReader rows(Conn(), slow, {std::string("x"), 2000});
                ASSERT_TRUE(rows.Next());
                EXPECT_EQ(rows.Value(0), Variant(int64_t(1)));
            }
            Conn().Execute("INSERT INTO S (Id) VALUES (?)", {round + (inUnit ? 0 : 100)});
            if (unit) unit->Commit();
        }
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM S").AsInt(), 40);
}

// Inside a unit the server sends the rows in batches: counts on either side of a batch's
// end all arrive whole, and a result with no row still names its columns.
TEST_P(Streaming, EveryRowArrivesInsideAUnit) {
    CreateTable();
    TransactionGuard unit(Conn());
    TableWriter out(Conn(), "S", {"Id"});
    for (int i = 1; i <= 450; ++i) out.Add({i});
    out.Finish();
    for (int wanted : {0, 1, 99, 100, 101, 200, 450}) {
        RowReader rows(Conn(), "SELECT Id, Name FROM S WHERE Id <= ? ORDER BY Id", {wanted});
        EXPECT_EQ(rows.Columns().size(), 2u);
        int n = 0;
        while (rows.Next()) EXPECT_EQ(rows.Value(0), Variant(int64_t(++n)));
        EXPECT_EQ(n, wanted);
        EXPECT_FALSE(rows.Next());
    }
    unit.Commit();
}

TEST_P(Streaming, FailuresSurfaceAsErrors) {
    CreateTable();
    EXPECT_THROW(RowReader(Conn(), "SELECT nothing FROM Nowhere"), DbError);
    TransactionGuard unit(Conn());
    TableWriter out(Conn(), "S", {"Id"});
    out.Add({1});
    if (IsPostgres()) {
        out.Add({1});  // the duplicate key is found when the copy ends
        EXPECT_THROW(out.Finish(), DbError);
    } else {
        EXPECT_THROW(out.Add({1}), DbError);
    }
    EXPECT_THROW(out.Add({1, 2}), DbError);
}

TALLYRA_DB_ENGINES(Streaming);

}  // namespace
