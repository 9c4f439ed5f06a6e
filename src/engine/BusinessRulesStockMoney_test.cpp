// The stock and money rules of the business-rule audit, each broken on purpose by rows
// written directly: the audit names the rule, and the sound rows beside it pass.
#include <gtest/gtest.h>

#include "engine/BusinessRuleAudit.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

namespace tallyra {
namespace {

class StockAndMoneyRules : public testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        schema::CreateSchema(Conn());
    }
    // The breaches of one rule; each must name the rule and hold the expected key.
    void ExpectBreaches(const char* rule, const std::vector<std::string>& keys) {
        const auto breaches = AuditBusinessRules(Conn(), {rule});
        ASSERT_EQ(breaches.size(), keys.size()) << DescribeBreaches(breaches);
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(breaches[i].rule, rule);
            EXPECT_NE(breaches[i].detail.find(keys[i]), std::string::npos) << breaches[i].detail;
        }
    }
};

// Sheet 1 counted A1 at its balance of 2.5 and A2 at 4 of 3.5; its adjustment 9 moved A2
// by the half piece found over, and A1 by a half piece nobody counted.
TEST_P(StockAndMoneyRules, AStocktakingCountedAtTheBalanceAdaptsToNoMovement) {
    const char* rule = "stocktaking-at-balance-moves-nothing";
    db::Connection& db = Conn();
    db.Execute(
        "INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted, V_Store_id, V_Trans_type, V_Serial_id) VALUES "
        "(1, 1, 20240305, 1, 1, 3, 9)");
    for (auto [item, qty, balance] : {std::tuple{"A1", 2.5, 2.5}, std::tuple{"A2", 4.0, 3.5}})
        db.Execute(
            "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Qty, Qty_Stock, Difference) VALUES "
            "(1, 1, ?, 1, 1, ?, ?, ?)",
            {item, qty, balance, balance - qty});
    db.Execute("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) VALUES (1, 3, 9, 20240305)");
    const char* line =
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in) VALUES (1, 3, 9, ?, ?, 20240305, 1, 1, 0.5, 0.5)";
    db.Execute(line, {1, "A2"});
    ExpectBreaches(rule, {});
    db.Execute(line, {2, "A1"});
    ExpectBreaches(rule, {"item_id A1"});
}

// Kit K's row holds a kit its parts already hold; the plain item's row beside it is sound.
TEST_P(StockAndMoneyRules, AKitHoldsNoStockOfItsOwn) {
    db::Connection& db = Conn();
    db.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) VALUES ('A', 'A', 'A', 1, 0), "
               "('K', 'K', 'K', 1, 1), ('KB', 'KB', 'KB', 1, 1)");
    db.Execute("INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) VALUES "
               "(1, 'A', 0, 0, 10, 2, 0), (1, 'K', 0, 0, 0, 0, 0), (2, 'K', 0, 0, 1, 0, 0), (1, 'KB', 0, 0, 0, 1, 1)");
    ExpectBreaches("kit-holds-no-stock", {"store_id 1, item_id KB", "store_id 2, item_id K"});
}

// A box of 12 this installation keeps: 2 boxes move 24 pieces; a line counted by another
// factor (20 pieces), a bonus left out, or a till line at the wrong factor break the rule.
TEST_P(StockAndMoneyRules, EveryLineMovesItsQuantityTimesItsUnitsFactor) {
    db::Connection& db = Conn();
    db.Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty) VALUES ('A', 1, 1), ('A', 2, 12)");
    const char* line =
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Bonus_Qty, Qty_in, Qty_out, Deleted) VALUES (1, ?, ?, 1, 'A', 20240305, ?, ?, ?, ?, ?, ?, ?)";
    db.Execute(line, {1, 1, 2, 12, 2, 0, 24, 0, 0});  // sound
    db.Execute(line, {5, 2, 2, 12, 2, 1, 36, 0, 0});  // sound, with its bonus box
    db.Execute(line, {7, 3, 1, 1, 5, 0, 0, 5, 0});    // sound, in pieces
    db.Execute(line, {1, 4, 2, 10, 2, 0, 20, 0, 0});  // the exporter's factor
    db.Execute(line, {7, 5, 2, 12, 2, 1, 0, 24, 0});  // the bonus not moved
    db.Execute(line, {1, 6, 2, 10, 2, 0, 20, 0, 1});  // deleted: moves nothing
    db.Execute(line, {4, 7, 2, 10, 2, 0, 0, 0, 0});   // brought without its postings: moves nothing
    db.Execute("INSERT INTO Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, Trans_date, "
               "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) VALUES (1, 7, 1, 1, 1, 'A', 20240305, 2, 12, 1, 0, 12), "
               "(1, 8, 1, 2, 1, 'A', 20240305, 2, 12, 1, 1, 0)");
    ExpectBreaches("line-base-quantity-by-unit-factor",
                   {"trans_type 1, trans_id 4", "trans_type 7, trans_id 5", "lines Trans_pos_b, store_id 1, trans_type 8"});
}

// A's base unit counts one piece; B's base unit row says 12, and C's none at all (no row
// is not this rule's: the unit checks refuse a line in a unit the item lacks).
TEST_P(StockAndMoneyRules, TheBaseUnitCountsOnePiece) {
    db::Connection& db = Conn();
    db.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES ('A', 'A', 'A', 1), ('B', 'B', 'B', 2), "
               "('C', 'C', 'C', 1)");
    db.Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty) VALUES ('A', 1, 1), ('A', 2, 12), ('B', 1, 1), "
               "('B', 2, 12), ('C', 2, 6)");
    ExpectBreaches("base-unit-factor-one", {"item_id B"});
}

// Stock closes no day below nothing, though today's balance may hold. Store 1 receives 10 of
// A on the 1st, issues them on the 5th and receives 10 again on the 9th: sound, yet kit K
// (two A) sold on the 6th leaves that day 2 short. Store 2 receives 5 of B by a transfer on
// the 2nd, issues them on the 3rd: sound, yet a live booking of the 4th holds 1 it has not
// (a deleted booking, a deleted line and the receipt of the 8th change nothing of that).
TEST_P(StockAndMoneyRules, NoStoreClosesADayShort) {
    db::Connection& db = Conn();
    db.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) VALUES ('A', 'A', 'A', 1, 0), "
               "('B', 'B', 'B', 1, 0), ('K', 'K', 'K', 1, 1)");
    db.Execute("INSERT INTO Items_asm (Item_id, Asm_id, Qty) VALUES ('K', 'A', 2)");
    const char* header =
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id, Deleted, Posted) VALUES (?, ?, "
        "?, 20240301, ?, ?, 0)";
    db.Execute(header, {1, 4, 4, 2, 0});
    db.Execute(header, {2, 9, 5, Variant::Null(), 0});
    db.Execute(header, {2, 9, 6, Variant::Null(), 1});
    const char* line =
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Qty_out, Deleted) VALUES (?, ?, ?, 1, ?, ?, 1, 1, ?, ?, ?, ?)";
    for (const auto& [store, type, trans, item, day, in, out, deleted] :
         {std::tuple{1, 1, 1, "A", 20240301, 10, 0, 0}, {1, 2, 2, "A", 20240305, 0, 10, 0},
          {1, 1, 3, "A", 20240309, 10, 0, 0}, {1, 2, 9, "A", 20240302, 0, 50, 1}, {1, 1, 7, "B", 20240301, 5, 0, 0},
          {1, 4, 4, "B", 20240302, 0, 5, 0}, {2, 2, 8, "B", 20240303, 0, 5, 0}, {2, 9, 6, "B", 20240304, 0, 3, 0},
          {2, 1, 10, "B", 20240308, 5, 0, 0}})
        db.Execute(line, {store, type, trans, item, day, in + out, in, out, deleted});
    ExpectBreaches("stock-day-not-negative", {});
    db.Execute("INSERT INTO Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, Trans_date, "
               "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) VALUES (1, 7, 1, 1, 1, 'K', 20240306, 1, 1, 1, 0, 1)");
    db.Execute(line, {2, 9, 5, "B", 20240304, 1, 0, 1, 0});
    ExpectBreaches("stock-day-not-negative",
                   {"store_id 1, item_id A, batch_id 0, exp_date 0, short_on 20240306, closing -2",
                    "store_id 2, item_id B, batch_id 0, exp_date 0, short_on 20240304, closing -1"});
}

// January holds 10,000; February pays out 1,000 more than it held.
TEST_P(StockAndMoneyRules, NoCashBoxOrTillMonthClosesNegative) {
    db::Connection& db = Conn();
    db.Execute(
        "INSERT INTO Cash_ledger (Year_id, Month_id, End_debits, End_credits) VALUES (2024, 1, 10000, 0), "
        "(2024, 2, 10000, 11000)");
    db.Execute(
        "INSERT INTO POS_Cash_ledger (Year_id, Month_id, POS_id, End_debits, End_credits) VALUES (2024, 1, 2, 50, 0), "
        "(2024, 2, 2, 50, 80)");
    ExpectBreaches("cash-box-month-not-negative", {"year_id 2024, month_id 2"});
    ExpectBreaches("till-month-not-negative", {"pos_id 2, year_id 2024, month_id 2"});
}

// Till 2 takes 100 on 10 March, hands 100 over on the 12th and takes 50 on the 25th: its
// month closes at 50, and a refund of 30 on the 15th leaves it short until the 25th. Till 3's
// card receipt and deleted draw move no cash.
TEST_P(StockAndMoneyRules, NoTillDayClosesNegative) {
    db::Connection& db = Conn();
    const char* voucher =
        "INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Deleted) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    for (const db::Params& v :
         {db::Params{2, 0, 1, 20240310, 0, 0, 100, 0}, db::Params{2, 4, 1, 20240312, 0, 100, 0, 0},
          db::Params{2, 0, 2, 20240325, Variant(), 0, 50, 0}, db::Params{3, 0, 1, 20240301, 2, 0, 70, 0},
          db::Params{3, 4, 1, 20240302, 0, 70, 0, 1}})
        db.Execute(voucher, v);
    ExpectBreaches("till-day-not-negative", {});
    db.Execute(voucher, {2, 1, 1, 20240315, 0, 30, 0, 0});
    ExpectBreaches("till-day-not-negative", {"pos_id 2, short_on 20240315, closing -30"});
}

// What an invoice's live vouchers paid towards it never passes its net cost: a sales invoice
// by its customer vouchers' credits less debits, a purchase invoice by its vendor vouchers'
// debits less credits. Its Amount is not read: returns raise it beside the payments.
TEST_P(StockAndMoneyRules, NoInvoiceIsPaidMoreThanItsNet) {
    db::Connection& db = Conn();
    db.Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Amount, Deleted) VALUES "
        "(1, 7, 12, 20240305, 100, 400, 0), (1, 7, 13, 20240305, 100, 100, 0), (1, 5, 12, 20240305, 50, 50, 0), "
        "(2, 5, 14, 20240305, 50, 60, 0), (1, 7, 15, 20240305, 10, 0, 1)");
    const char* voucher =
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Source_id, Debits, Credits, Deleted) VALUES (?, ?, "
        "20240305, ?, ?, ?, ?)";
    struct V {
        int type, id, invoice;
        double debits, credits;
        int deleted;
    };
    for (const V& v : {V{0, 1, 12, 0, 80, 0}, V{0, 2, 12, 0, 20, 0}, V{0, 3, 12, 0, 300, 1}, V{0, 4, 13, 0, 70, 0},
                       V{1, 1, 13, 10, 0, 0}, V{6, 1, 12, 50, 0, 0}, V{5, 1, 12, 0, 5, 0}, V{6, 2, 12, 5, 0, 0},
                       V{6, 3, 14, 60, 0, 0}, V{0, 5, 15, 0, 20, 0}})
        db.Execute(voucher, {v.type, v.id, v.invoice, v.debits, v.credits, v.deleted});
    ExpectBreaches("invoice-paid-within-net", {"trans_type 5, trans_id 14"});
    db.Execute(voucher, {2, 1, 13, 0, 40.5, 0});
    ExpectBreaches("invoice-paid-within-net", {"trans_type 5, trans_id 14", "trans_type 7, trans_id 13"});
}

TALLYRA_DB_ENGINES(StockAndMoneyRules);

}  // namespace
}  // namespace tallyra
