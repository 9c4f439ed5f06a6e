// Each till rule of the business-rule audit broken on purpose by rows written directly:
// the audit names it, so no rule can stay silent.
#include <gtest/gtest.h>

#include <functional>

#include "engine/BusinessRuleAudit.h"
#include "pos/PosTestSupport.h"

using namespace tallyra;

namespace {

class PosBusinessRules : public tallyra::testing::PosTest {
protected:
    // A sale (type 7) of terminal 1 in store 1 with its cash and card amounts, or a return
    // (type 8) refunding net against sale.
    void Sale(int number, Currency cash, Currency card) {
        Db().Execute(
            "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Net_cost, Amount_Cash, "
            "Amount_Credit, AmountRejected, Deleted, Posted) Values (1, 1, 7, ?, 20240310, ?, ?, ?, 0, 0, 0)",
            {number, cash + card, cash, card});
    }
    void Return(int number, int sale, Currency net) {
        Db().Execute(
            "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Net_cost, Rej_Store_id, "
            "Rej_Trans_type, Rej_Cashier_id, Rej_Trans_id, Deleted, Posted) Values (1, 1, 8, ?, 20240310, ?, 1, 7, 1, "
            "?, 0, 0)",
            {number, net, sale});
    }
    void Line(int type, int number, int row, Currency qtyIn, Currency qtyOut, int returnOf = 0) {
        Db().Execute(
            "Insert Into Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Trans_date, "
            "Unit_id, Qty, Price, Qty_in, Qty_out, Return_id, Deleted) Values (1, ?, ?, 1, ?, 'A1', 20240310, 1, 1, "
            "10, ?, ?, ?, 0)",
            {type, number, row, qtyIn, qtyOut, returnOf});
    }
};

}  // namespace

TEST_P(PosBusinessRules, EachRuleIsNamedWhenItsRowsBreakIt) {
    struct TCase {
        const char* rule;
        std::function<void()> write;
    };
    const TCase cases[] = {
        {"pos-return-within-sale-line",
         [&] {
             Sale(1, Currency(20), Currency());
             Line(7, 1, 1, Currency(), Currency(2));
             Return(1, 1, Currency(10));
             Line(8, 1, 1, Currency(3), Currency(), 1);
         }},
        // Paid 10, of which 5 by card; refunded 15.
        {"pos-refund-within-sale",
         [&] {
             Sale(2, Currency(5), Currency(5));
             Return(2, 2, Currency(15));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_TRUE(AuditBusinessRules(Db(), {c.rule}).empty());
        c.write();
        const auto breaches = AuditBusinessRules(Db(), {c.rule});
        ASSERT_EQ(breaches.size(), 1u) << DescribeBreaches(breaches);
        EXPECT_EQ(breaches.front().rule, c.rule);
    }
}

TALLYRA_DB_ENGINES(PosBusinessRules);
