// A document's rows written once its number is known: every value arrives as it was given
// (text with quotes, backslashes, line breaks and Arabic letters, amounts to the fourth
// decimal, NULL), the number computed on the server lands in every row, and on the server
// the rows travel as one statement whose text does not grow with their number.
#include <gtest/gtest.h>

#include "engine/StagedRows.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class StagedRowsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        schema::CreateSchema(Conn());
    }
    static TStagedRows Lines() {
        return TStagedRows("INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
                           "Unit_qty, Qty, Cost, TaxAmount, ISWebSite) VALUES ",
                           12);
    }
    static db::Params Row(int row, std::string item, Currency qty, Variant cost) {
        return {Variant(9), Variant(3), Variant(0),   Variant(20261214), Variant(row),      Variant(std::string_view(item)),
                Variant(1), Variant(Currency(1)), Variant(qty), std::move(cost), Variant(0.15), Variant(true)};
    }
};

TEST_P(StagedRowsTest, EveryValueArrivesAsGivenAndTheServersNumberInEveryRow) {
    const std::string tricky = "a'b\"c\\d\ne\t\xd8\xb9";  // quote, double quote, backslash, break, tab, Arabic
    Conn().Execute("INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
                   "Unit_qty) VALUES (9, 3, 40, 20261201, 1, 'X', 1, 1)");
    TStagedRows lines = Lines();
    lines.Add(Row(1, tricky, Currency::FromRaw(12345), Variant(Currency::FromRaw(-7))));
    lines.Add(Row(2, "plain", Currency(2), Variant(NullValue{})));
    {
        db::TransactionGuard unit(Conn());
        lines.Write(Conn(), 2, std::string("(SELECT MAX(Trans_id) + 1 FROM Trans_b WHERE Trans_type = 9)"));
        unit.Commit();
    }
    db::RecordSet rs = Conn().Query(
        "SELECT Row_id, Trans_id, Item_id, Qty, Cost, TaxAmount, ISWebSite FROM Trans_b WHERE Trans_id = 41 "
        "ORDER BY Row_id");
    ASSERT_EQ(rs.RowCount(), 2u);
    EXPECT_EQ(rs.Value(0, "Item_id").AsString(), tricky);
    EXPECT_EQ(rs.Value(0, "Qty").AsCurrency(), Currency::FromRaw(12345));
    EXPECT_EQ(rs.Value(0, "Cost").AsCurrency(), Currency::FromRaw(-7));
    EXPECT_DOUBLE_EQ(rs.Value(0, "TaxAmount").AsFloat(), 0.15);
    EXPECT_TRUE(rs.Value(0, "ISWebSite").AsBool());
    EXPECT_EQ(rs.Value(1, "Item_id").AsString(), "plain");
    EXPECT_TRUE(rs.Value(1, "Cost").IsNull());
}

TEST_P(StagedRowsTest, OnTheServerManyRowsCostWhatAFewCost) {
    auto write = [&](int number, int rows) {
        TStagedRows lines = Lines();
        for (int r = 1; r <= rows; ++r) lines.Add(Row(r, "item" + std::to_string(r), Currency(r), Variant(Currency(1))));
        db::TransactionGuard unit(Conn());
        const db::Traffic before = Conn().Sent();
        lines.Write(Conn(), 2, Variant(number));
        unit.Commit();
        return Conn().Sent() - before;
    };
    write(75, 3);  // the connection's first use of the table and the statement
    const db::Traffic few = write(76, 3);
    const db::Traffic many = write(77, 120);
    // On the server the rows travel as one statement of the same text whatever their
    // number; in-process they go a few hundred values a statement.
    if (IsPostgres()) {
        EXPECT_EQ(many.statements, few.statements);
        EXPECT_EQ(many.roundTrips, few.roundTrips);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Trans_b WHERE Trans_id = 77").AsInt(), 120);
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Qty) FROM Trans_b WHERE Trans_id = 77").AsCurrency(), Currency(7260));
}

TALLYRA_DB_ENGINES(StagedRowsTest);

}  // namespace
