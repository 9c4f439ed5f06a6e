// A query read a batch at a time, on both engines: the batches hold exactly the rows and
// types one whole read gives, the query runs again on its unit's snapshot, and other
// statements run between batches.
#include "platform/db/RowBatches.h"

#include <gtest/gtest.h>

#include "platform/db/Transaction.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace tallyra::db;

namespace {

class Batches : public tallyra::testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        CreateFlagDomain();
        const bool pg = IsPostgres();
        Conn().ExecuteDirect(std::string("CREATE TABLE B (Id INTEGER PRIMARY KEY, Amount ") +
                             (pg ? "NUMERIC(19,4)" : "MONEY") + ", Name VARCHAR(20), Active " + (pg ? "flag" : "BIT") +
                             ")");
        TransactionGuard unit(Conn());
        for (int i = 1; i <= 23; ++i)
            Conn().Execute("INSERT INTO B VALUES (?, ?, ?, ?)",
                           {i, Currency::FromRaw(i * 12345), i % 5 ? Variant("n" + std::to_string(i)) : Variant::Null(),
                            i % 2 == 0});
        unit.Commit();
    }
    // Ids and amounts; the expression column has a fraction in the first batch, so a whole
    // read and the batches type it alike.
    static constexpr const char* kSql =
        "SELECT Id, Amount, Name, Active, Id * 1.5 + 0 AS Expr FROM B WHERE Id >= ? ORDER BY Id DESC";
};

// Every batch value equals the whole read's, field types included.
void ExpectSameRows(RowBatches& batches, const RecordSet& whole) {
    size_t at = 0;
    RecordSet batch;
    while (batches.Next(batch)) {
        ASSERT_LE(batch.RowCount(), 5u);
        ASSERT_EQ(batch.FieldCount(), whole.FieldCount());
        for (int f = 0; f < batch.FieldCount(); ++f) EXPECT_EQ(batch.Field(f).type, whole.Field(f).type) << f;
        for (size_t r = 0; r < batch.RowCount(); ++r, ++at)
            for (int f = 0; f < batch.FieldCount(); ++f)
                EXPECT_EQ(batch.Value(r, f), whole.Value(at, f)) << "row " << at << " field " << f;
    }
    EXPECT_EQ(at, whole.RowCount());
    EXPECT_TRUE(batches.Done());
}

TEST_P(Batches, ReadTheRowsAndTypesOfOneWholeReadAgainOnTheUnitsSnapshot) {
    TransactionGuard unit(Conn(), TxMode::Read);
    const RecordSet whole = Conn().Query(kSql, {2});
    ASSERT_EQ(whole.RowCount(), 22u);
    RowBatches batches(Conn(), kSql, {2}, 5);
    // Another session's commit after the unit's first read is not seen by either run.
    auto other = OpenAnother();
    other->Execute("DELETE FROM B WHERE Id > 10");
    RecordSet first;
    ASSERT_TRUE(batches.Next(first));
    // The connection serves other statements between batches.
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM B").AsInt64(), 23);
    batches.Restart();
    ExpectSameRows(batches, whole);
    batches.Restart();
    ExpectSameRows(batches, whole);
    unit.Commit();
}

TEST_P(Batches, NoRowsGiveTheFieldsAndARefusedQueryFailsAtOnce) {
    TransactionGuard unit(Conn(), TxMode::Read);
    RowBatches none(Conn(), "SELECT Id FROM B WHERE Id > ?", {100});
    RecordSet batch;
    EXPECT_FALSE(none.Next(batch));
    EXPECT_EQ(batch.FieldCount(), 1);
    EXPECT_THROW(RowBatches(Conn(), "SELECT NoSuchColumn FROM B", {}), DbError);
}

}  // namespace

TALLYRA_DB_ENGINES(Batches);
