// The windowed list counts once and reads only the windows asked for, keeps a few of
// them, and locates a row from the top.
#include "common/QueryWindowSource.h"

#include <gtest/gtest.h>

#include "platform/db/Transaction.h"
#include "testing/DbFixture.h"

using namespace tallyra;

class QueryWindowSourceTest : public tallyra::testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it is tested here before
        // the connection is used.
        if (IsSkipped()) return;
        Conn().ExecuteDirect("CREATE TABLE rows_ (id INTEGER PRIMARY KEY, name VARCHAR(20), odd SMALLINT)");
        db::TransactionGuard unit(Conn());
        for (int i = 1; i <= 1000; ++i)
            Conn().Execute("INSERT INTO rows_ (id, name, odd) VALUES (?, ?, ?)", {i, "n" + std::to_string(i), i % 2});
        unit.Commit();
    }
};

TEST_P(QueryWindowSourceTest, ReadsOnlyTheWindowsAskedFor) {
    TQueryWindowSource list(100, 2);
    // The odd ids from 999 down to 1 make 500 rows, row r holding 999 - 2r: row 99 is 801 and row
    // 250 is 499.
    list.Open(Conn(), "SELECT id, name FROM rows_ WHERE odd = ?", {1}, "id DESC");
    EXPECT_EQ(list.RecordCount(), 500);
    EXPECT_EQ(list.StatementsRead(), 2);  // the count and the first window
    EXPECT_EQ(list.ValueOf(0, "ID").AsInt(), 999);
    EXPECT_EQ(list.ValueOf(99, "name").AsString(), "n801");
    EXPECT_EQ(list.StatementsRead(), 2);
    EXPECT_EQ(list.ValueOf(499, "id").AsInt(), 1);
    EXPECT_EQ(list.ValueOf(250, "id").AsInt(), 499);
    // Row 499 lies in the window from 400 and row 250 in the one from 200: two more reads, and the
    // window from 0 is dropped.
    EXPECT_EQ(list.StatementsRead(), 4);
    EXPECT_LE(list.RowsHeld(), 200u);  // two windows kept
    EXPECT_TRUE(list.ValueOf(500, "id").IsEmpty());
    EXPECT_TRUE(list.ValueOf(0, "missing").IsEmpty());

    // 999 - 2 * 349 = 301.
    EXPECT_EQ(list.Locate("id", Variant(301)), 349);
    EXPECT_EQ(list.CurrentRow(), 349);
    EXPECT_EQ(list.Current("name").AsString(), "n301");
    EXPECT_EQ(list.Locate("id", Variant(2)), -1);  // not in the list: the position stays
    EXPECT_EQ(list.CurrentRow(), 349);
    EXPECT_THROW(list.SetValue(0, 0, "x"), std::logic_error);
}

TEST_P(QueryWindowSourceTest, CalculatedFieldsAndFailures) {
    TQueryWindowSource list;
    // The function reads the list it belongs to, which works because it asks for another field of
    // the same row.
    list.AddCalculatedField("twice", [&list](int row) { return Variant(list.ValueOf(row, "id").AsInt() * 2); });
    list.Open(Conn(), "SELECT id FROM rows_ WHERE id < ?", {3}, "id");
    // Row 1 is the second row, id 2, so twice gives 4.
    EXPECT_EQ(list.ValueOf(1, "twice").AsInt(), 4);
    // The unknown column already fails the count, after Open has closed the earlier list. The
    // calculated field stays declared but is not found while the list is closed.
    EXPECT_THROW(list.Open(Conn(), "SELECT nothing FROM rows_", {}, "id"), db::DbError);
    EXPECT_FALSE(list.Active());
    EXPECT_EQ(list.RecordCount(), 0);
    EXPECT_EQ(list.FieldIndex("twice"), -1);
}

TALLYRA_DB_ENGINES(QueryWindowSourceTest);
