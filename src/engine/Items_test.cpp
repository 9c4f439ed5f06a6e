/*
 * Checks the price arithmetic on plain settings records and the unit price lookup on a real
 * database. The arithmetic tests need no engine. The lookup test runs per engine and adds its data
 * step by step, so each expectation shows which source of a price wins once the better ones are
 * missing.
 */
#include "engine/Items.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "lib/Tx11AdoConnection.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using tallyra::testing::EngineParam;
using tallyra::testing::TestDatabase;

namespace {

// The result of Parse is dereferenced unchecked, so this is only for literals known to be valid
// amounts.
Currency Cur(const char* text) { return *Currency::Parse(text); }

TEST(ItemPrices, RoundingAndTax) {
    struct Case {
        bool nearestInt, half;
        const char* amount;
        const char* expected;
    } cases[] = {
        {false, true, "12.01", "12.5"}, {false, true, "12.5", "12.5"}, {false, true, "12.51", "13"},
        {false, true, "-3.2", "-3.2"},  {true, false, "0.4", "0"},     {true, false, "0.5", "1"},
        {false, false, "2.3456", "2.3456"},
    };
    // Half rounding goes up to the next half, so 12.01 gives 12.5 while 12.5 stays, and the
    // negative case is left as it is. Nearest-integer rounding takes 0.5 up to 1. With neither
    // flag the amount passes unchanged.
    for (const Case& c : cases) {
        TAppSetupDataRec s;
        s.UseTotalsAproxNearstInt = c.nearestInt;
        s.UseTotalsAproxHieghtHalf = c.half;
        EXPECT_EQ(RoundAmount(s, Cur(c.amount)), Cur(c.expected)) << c.amount;
    }
    TAppSetupDataRec s;
    s.SalesTax = Currency(15);
    EXPECT_EQ(TaxOf(s, Currency(200)), Currency(30));
    EXPECT_EQ(TaxOf(s, Cur("0.01")), Cur("0.0015"));
    // Rounded once: 2.0299 x 0.5 / 100 is 0.0101495.
    s.SalesTax = Cur("0.5");
    // Rounding the product first would give 1.0150, then 0.01015 and finally 0.0102, one step too
    // high.
    EXPECT_EQ(TaxOf(s, Cur("2.0299")), Cur("0.0101"));
}

class UnitSalesPrice : public ::testing::TestWithParam<EngineParam> {};

TEST_P(UnitSalesPrice, BasePriceThenUnitPriceThenSalesLines) {
    if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
    TestDatabase database(GetParam());
    {
        // The inner block closes the setup connection before the one under test is opened.
        auto c = database.Connect();
        schema::CreateSchema(*c);
        c->Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A', 2, 12, 0, 0)");
        c->Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('B', 1, 1, 0, 7.25)");
    }
    Tx11AdoConnection conn;
    conn.SetConnectParams(database.Params());
    conn.Open();
    Currency factor;
    // The base price wins: 2.5 times the unit's factor of 12 is 30, though the unit's own price is
    // 0. The factor comes back through the reference argument.
    EXPECT_EQ(GetUnitSalesPrice(conn, "A", 2, factor, 1, Cur("2.5")), Currency(30));
    EXPECT_EQ(factor, Currency(12));
    EXPECT_EQ(GetUnitSalesPrice(conn, "B", 1, factor, 0, Currency()), Cur("7.25"));
    EXPECT_EQ(factor, Currency(1));
    EXPECT_EQ(GetUnitSalesPrice(conn, "A", 2, factor, 0, Currency()), Currency()) << "never sold, no price";
    conn.Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, Price) "
        "Values (1, 7, 1, 1, 'A', 20240101, 2, 12, 1, 31), (1, 7, 2, 1, 'A', 20240101, 2, 12, 1, 33)");
    // Both lines carry the same date, so the later document, number 2 at 33, decides over the 31
    // of number 1.
    EXPECT_EQ(GetUnitSalesPrice(conn, "A", 2, factor, 0, Currency()), Currency(33));
}

TALLYRA_DB_ENGINES(UnitSalesPrice);

}  // namespace
