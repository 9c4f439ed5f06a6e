// The one rounding rule of a line and its header, at awkward prices: each line's figure is
// its unit tax rounded to money, then quantity x (amount + tax - discount) rounded once; a
// header's totals are the sums of those figures, on a purchase (cost), a sale (price) and a
// till (tax kept out of the items).
#include "engine/DocumentLines.h"

#include "testing/DbFixture.h"

namespace tallyra {
namespace {

class DocumentLineTotalsTest : public testing::DbTest {};

TEST_P(DocumentLineTotalsTest, TheHeaderIsTheSumOfItsLines) {
    Conn().ExecuteDirect(
        "CREATE TABLE Trans_b (Store_id INTEGER, Trans_type INTEGER, Trans_id INTEGER, Row_id INTEGER, Qty "
        "NUMERIC(19,4), Cost NUMERIC(19,4), Price NUMERIC(19,4), Disc_a NUMERIC(19,4), TaxAmount DOUBLE PRECISION)");
    struct Case {
        const char *qty, *amount, *disc;
        double tax;
        const char *gross, *lineTax;
    };
    const std::vector<Case> cases{{"10", "1.0001", "0", 0.150015, "11.501", "1.5"},
                                  {"10", "3.3333", "0", 0.499995, "38.333", "5"},
                                  {"7", "2.2222", "0.2222", 0.11111, "14.7777", "0.7777"},
                                  {"2.5", "0.3333", "0", 0.049995, "0.9582", "0.125"},
                                  {"3", "19.99", "1.999", 2.9985, "62.9685", "8.9955"}};
    Currency sum, sumTax, sumWithoutTax;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " x " + c.amount);
        const Currency qty = *Currency::Parse(c.qty), amount = *Currency::Parse(c.amount),
                       disc = *Currency::Parse(c.disc);
        EXPECT_EQ(LineGross(qty, amount, c.tax, disc), *Currency::Parse(c.gross));
        EXPECT_EQ(qty * LineUnitTax(c.tax), *Currency::Parse(c.lineTax));
        for (int type : {5, 7})
            Conn().Execute("INSERT INTO Trans_b VALUES (1, ?, 9, ?, ?, ?, ?, ?, ?)",
                           {type, ++row, qty, amount, amount, disc, c.tax});
        // Alone on a document of its own, and among the others.
        Conn().Execute("INSERT INTO Trans_b VALUES (1, 5, ?, 1, ?, ?, ?, ?, ?)",
                       {100 + row, qty, amount, amount, disc, c.tax});
        const TLineTotals alone = DocumentLineTotals(Conn(), 1, 5, 100 + row, TLineAmount::Cost);
        EXPECT_EQ(alone.itemsCost, *Currency::Parse(c.gross));
        EXPECT_EQ(Currency::FromDouble(alone.taxAmount), *Currency::Parse(c.lineTax));
        sum += LineGross(qty, amount, c.tax, disc);
        sumTax += qty * LineUnitTax(c.tax);
        sumWithoutTax += LineGross(qty, amount, 0.0, disc);
    }
    const TLineTotals bought = DocumentLineTotals(Conn(), 1, 5, 9, TLineAmount::Cost);
    const TLineTotals sold = DocumentLineTotals(Conn(), 1, 7, 9, TLineAmount::Price);
    const TLineTotals till =
        DocumentLineTotals(Conn(), 1, 7, 9, {.amount = TLineAmount::Price, .taxInItemsCost = false});
    EXPECT_EQ(bought.itemsCost, sum);
    EXPECT_EQ(sold.itemsCost, sum);
    EXPECT_EQ(till.itemsCost, sumWithoutTax);
    for (const TLineTotals& t : {bought, sold, till}) EXPECT_EQ(Currency::FromDouble(t.taxAmount), sumTax);
    EXPECT_EQ(sumWithoutTax + sumTax, sum);
}

TALLYRA_DB_ENGINES(DocumentLineTotalsTest);

}  // namespace
}  // namespace tallyra
