// The one routine of a line's money, at awkward prices: each figure is worked out on the
// whole line and rounded once (Qty x a unit's tax, never Qty x the unit's tax rounded; a
// percent discount as the percent of the line's goods when the unit's amount cannot carry
// it; a typed amount as typed); a header's totals are the sums of those figures, on a
// purchase (cost), a sale (price) and a till (tax kept out of the items).
#include "engine/DocumentLines.h"

#include "testing/DbFixture.h"

namespace tallyra {
namespace {

class DocumentLineTotalsTest : public testing::DbTest {};

TEST_P(DocumentLineTotalsTest, TheHeaderIsTheSumOfItsLines) {
    Conn().ExecuteDirect(
        "CREATE TABLE Trans_b (Store_id INTEGER, Trans_type INTEGER, Trans_id INTEGER, Row_id INTEGER, Qty "
        "NUMERIC(19,4), Cost NUMERIC(19,4), Price NUMERIC(19,4), Disc_a NUMERIC(19,4), Disc_b NUMERIC(19,4), "
        "TaxAmount DOUBLE PRECISION)");
    struct Case {
        const char *qty, *amount, *disc, *percent;
        double tax;
        const char *gross, *lineTax;
    };
    const std::vector<Case> cases{
        // 10 x 0.150015 is 1.50015: the tie goes to the even 1.5002.
        {"10", "1.0001", "0", "0", 0.150015, "11.5012", "1.5002"},
        {"10", "3.3333", "0", "0", 0.499995, "38.333", "5"},
        {"7", "2.2222", "0.2222", "0", 0.11111, "14.7778", "0.7778"},
        {"2.5", "0.3333", "0", "0", 0.049995, "0.9582", "0.125"},
        {"3", "19.99", "1.999", "10", 2.9985, "62.9685", "8.9955"},
        // 10,000 x 0.3333 with 15 % tax: 3,333 + 499.95, not 10,000 x (0.3333 + 0.05).
        {"10000", "0.3333", "0", "0", 0.049995, "3832.95", "499.95"},
        // ... with a 15 % discount given as the percent: 0.05 a unit is only its rounding.
        {"10000", "0.3333", "0.05", "15", 0, "2833.05", "0"},
        // A typed 1 off 3 (33.3333 %) stays 1 a unit.
        {"10000", "3", "1", "33.3333", 0, "20000", "0"},
    };
    Currency sum, sumTax;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " x " + c.amount);
        const Currency qty = *Currency::Parse(c.qty), amount = *Currency::Parse(c.amount),
                       disc = *Currency::Parse(c.disc), percent = *Currency::Parse(c.percent),
                       gross = *Currency::Parse(c.gross), lineTax = *Currency::Parse(c.lineTax);
        const TLineMoney money =
            LineMoney({.qty = qty, .amount = amount, .discAmount = disc, .discPercent = percent, .unitTax = c.tax});
        EXPECT_EQ(money.Gross(), gross);
        EXPECT_EQ(money.tax, lineTax);
        EXPECT_EQ(money.Net(), gross - lineTax);
        for (int type : {5, 7})
            Conn().Execute("INSERT INTO Trans_b VALUES (1, ?, 9, ?, ?, ?, ?, ?, ?, ?)",
                           {type, ++row, qty, amount, amount, disc, percent, c.tax});
        // Alone on a document of its own, and among the others.
        Conn().Execute("INSERT INTO Trans_b VALUES (1, 5, ?, 1, ?, ?, ?, ?, ?, ?)",
                       {100 + row, qty, amount, amount, disc, percent, c.tax});
        const TLineTotals alone = DocumentLineTotals(Conn(), 1, 5, 100 + row, TLineAmount::Cost);
        EXPECT_EQ(alone.itemsCost, gross);
        EXPECT_EQ(Currency::FromDouble(alone.taxAmount), lineTax);
        sum += gross;
        sumTax += lineTax;
    }
    const TLineTotals bought = DocumentLineTotals(Conn(), 1, 5, 9, TLineAmount::Cost);
    const TLineTotals sold = DocumentLineTotals(Conn(), 1, 7, 9, TLineAmount::Price);
    const TLineTotals till =
        DocumentLineTotals(Conn(), 1, 7, 9, {.amount = TLineAmount::Price, .taxInItemsCost = false});
    EXPECT_EQ(bought.itemsCost, sum);
    EXPECT_EQ(sold.itemsCost, sum);
    EXPECT_EQ(till.itemsCost, sum - sumTax);
    for (const TLineTotals& t : {bought, sold, till}) EXPECT_EQ(Currency::FromDouble(t.taxAmount), sumTax);
}

// A header discount typed as an amount stays that amount while the items stay; a percent
// follows the items.
TEST(HeaderDiscount, ATypedAmountIsKeptAndAPercentFollows) {
    const Currency third = *Currency::Parse("33.3333");
    struct Case {
        const char* name;
        Currency itemsBefore, items, amount, percent, expectAmount;
    };
    for (const Case& c : {Case{"typed amount, same items", 3000, 3000, 1000, third, 1000},
                          Case{"typed amount, items doubled", 3000, 6000, 1000, third, 2000},
                          Case{"percent, items doubled", 3000, 6000, 300, 10, 600},
                          Case{"no items left", 3000, 0, 1000, third, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeaderDiscountOf(c.itemsBefore, c.items, {c.amount, c.percent}).amount, c.expectAmount);
    }
}

TALLYRA_DB_ENGINES(DocumentLineTotalsTest);

}  // namespace
}  // namespace tallyra
