// The sales helpers: numbering past the postponed invoices, the price a line starts from,
// the class discount, a line's tax and the lines' totals alike on both engines.
#include "sales/SalesDocuments.h"

#include <gtest/gtest.h>

#include "platform/db/Transaction.h"
#include "sales/SalesTestSupport.h"

using namespace tallyra;

namespace {

class SalesDocuments : public tallyra::testing::SalesTest {
protected:
    void Invoice(int type, int number, int store = 1) {
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id) Values (?, ?, ?, 20240301, 3)",
            {store, type, number});
    }
    void SoldLine(int number, const char* item, int unit, const char* price, int row = 1) {
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Price) Values (1, 7, ?, ?, ?, 20240301, ?, 1, 1, ?)",
            {number, row, item, unit, Currency::Parse(price).value()});
    }
};

}  // namespace

TEST_P(SalesDocuments, NumbersFollowTheSalesAndSkipThePostponedOnes) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> held;  // (type, number)
        int32_t next;
    };
    for (const Case& c : {Case{"none yet", {}, 1}, Case{"after 41, past a postponed 42", {{7, 41}, {11, 42}}, 43},
                          Case{"past a run of postponed ones", {{7, 41}, {11, 42}, {11, 43}, {11, 45}}, 44},
                          Case{"a postponed number far ahead", {{7, 5}, {11, 9}}, 6},
                          Case{"other stores count", {{7, 3}, {7, 8}}, 9}}) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From Trans_a");
        int store = 1;
        for (auto [type, number] : c.held) Invoice(type, number, store++ % 3 + 1);
        db::TransactionGuard unit(Db());
        EXPECT_EQ(NextSalesInvoiceNumber(Conn()), c.next);
    }
}

TEST_P(SalesDocuments, ALineStartsFromTheHighestEarlierSaleElseTheUnitsPrice) {
    Invoice(7, 1);
    SoldLine(1, "A1", 1, "12", 1);
    SoldLine(1, "A1", 1, "15", 2);
    SoldLine(1, "A1", 2, "0", 3);
    EXPECT_EQ(SalesLinePrice(Conn(), "A1", 1), Currency(15));  // sold at 12 and 15
    EXPECT_EQ(SalesLinePrice(Conn(), "A1", 2), Currency(36));  // sold at 0 only: the carton's price
    EXPECT_EQ(SalesLinePrice(Conn(), "A4", 1), Currency(2));   // never sold
    EXPECT_EQ(SalesLinePrice(Conn(), "A4", 3), Currency());    // no such unit
    EXPECT_EQ(CustomerClassDiscount(Conn(), 3), Currency(5));
    EXPECT_EQ(CustomerClassDiscount(Conn(), 1), Currency());
}

TEST_P(SalesDocuments, TaxOfItemsWithVatAndTotalsRoundedOnceAlikeOnBothEngines) {
    Db().Execute("Update Items Set Has_VAT = 0 Where Item_id = 'A4'");
    const TLineTax vat = LineTax(Conn(), "A1", *Currency::Parse("0.35"), 15);
    EXPECT_DOUBLE_EQ(vat.amount, 0.35 * 15 / 100);
    EXPECT_EQ(vat.percent, 15);
    const TLineTax none = LineTax(Conn(), "A4", Currency(20), 15);
    EXPECT_EQ(none.amount, 0);
    EXPECT_EQ(none.percent, 0);

    // 3 x 0.35 at 15 %, 2 x 1.2345 less 0.0001 without tax, and twice 1 x 0.001 at 5 % (a
    // tax of 0.00005 each, rounded to money with its line as the line's Gross shows it, so
    // the header is the sum of what its lines show).
    Invoice(7, 1);
    struct Line {
        const char *item, *qty, *price, *disc;
        double tax;
    };
    int row = 0;
    for (const Line& l :
         {Line{"A1", "3", "0.35", "0", vat.amount}, Line{"A4", "2", "1.2345", "0.0001", 0},
          Line{"A1", "1", "0.001", "0", 0.001 * 5 / 100}, Line{"A1", "1", "0.001", "0", 0.001 * 5 / 100}})
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Price, Disc_a, TaxAmount) Values (1, 7, 1, ?, ?, 20240301, 1, 1, ?, ?, ?, ?)",
            {++row, l.item, *Currency::Parse(l.qty), *Currency::Parse(l.price), *Currency::Parse(l.disc), l.tax});
    const TSalesTotals totals = SalesLineTotals(Db(), 1, 7, 1);
    EXPECT_EQ(totals.itemsCost.ToString(), "3.6783");  // 1.2075 + 2.4688 + 0.001 + 0.001
    EXPECT_EQ(totals.taxAmount, 0.1575);
}

TALLYRA_DB_ENGINES(SalesDocuments);
