// Each till rule of the business-rule audit broken on purpose by rows written directly:
// the audit names it, so no rule can stay silent.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
    // A card receipt of terminal 1, handed over or still in the box.
    void CardReceipt(int number, Currency amount, bool handedOver) {
        Db().Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, Source_id, Pay_mode, "
            "Debits, Credits, Deleted, Out_Of_Box, Posted) Values (1, 0, ?, 20240310, 7, 1, 2, 0, ?, 0, ?, 0)",
            {number, amount, handedOver ? 1 : 0});
    }
    // An end of day of terminal 1 handing over amount, and what it counted of a receipt.
    void EndOfDay(int number, Currency amount) {
        Db().Execute(
            "Insert Into POS_CheckOut (POS_id, CheckOut_id, Trans_date, User_id, Draw_id, Amount) Values (1, ?, "
            "20240310, 1, 0, ?)",
            {number, amount});
    }
    void Counted(int endOfDay, int receipt, Currency amount) {
        Db().Execute(
            "Insert Into POS_CheckOut_Lines (POS_id, CheckOut_id, Voucher_type, Voucher_id, Amount) Values (1, ?, 0, "
            "?, ?)",
            {endOfDay, receipt, amount});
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
        // Paid 10 for goods of 10 that all came back, and nothing refunded.
        {"pos-paid-for-goods-kept",
         [&] {
             Sale(3, Currency(10), Currency());
             Return(3, 3, Currency());
             Db().Execute("Update Trans_pos_a Set Items_cost = 10 Where Trans_type = 8 And Trans_id = 3");
         }},
        // Handed over 50, of which its lines count 30 (the slip itself counted in full).
        {"pos-end-of-day-total-is-its-lines",
         [&] {
             CardReceipt(1, Currency(30), true);
             EndOfDay(1, Currency(50));
             Counted(1, 1, Currency(30));
         }},
        // A slip of 40 handed over that no end of day counted.
        {"pos-card-voucher-counted-as-handed-over", [&] { CardReceipt(2, Currency(40), true); }},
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

// A slip counted in full once is sound; counted again, counted beyond what a slip still in
// the box took, or counted when there is no such slip, each is one more breach.
TEST_P(PosBusinessRules, NoSlipIsCountedBeyondWhatItTook) {
    const std::string rule = "pos-card-voucher-counted-as-handed-over";
    CardReceipt(1, Currency(30), true);
    EndOfDay(1, Currency(30));
    Counted(1, 1, Currency(30));
    ASSERT_TRUE(AuditBusinessRules(Db(), {rule}).empty());
    struct TCase {
        const char* name;
        std::function<void()> write;
    };
    const TCase cases[] = {
        {"counted again",
         [&] {
             EndOfDay(2, Currency(30));
             Counted(2, 1, Currency(30));
         }},
        {"beyond a slip in the box",
         [&] {
             CardReceipt(2, Currency(20), false);
             EndOfDay(3, Currency(25));
             Counted(3, 2, Currency(25));
         }},
        {"no such slip",
         [&] {
             EndOfDay(4, Currency(5));
             Counted(4, 99, Currency(5));
         }},
    };
    size_t expected = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        const auto breaches = AuditBusinessRules(Db(), {rule});
        EXPECT_EQ(breaches.size(), ++expected) << DescribeBreaches(breaches);
    }
}

TALLYRA_DB_ENGINES(PosBusinessRules);
