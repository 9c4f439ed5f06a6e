// Each sales rule of the business-rule audit broken on purpose by rows written directly:
// the audit names it, so no rule can stay silent.
#include <gtest/gtest.h>

#include <functional>

#include "engine/BusinessRuleAudit.h"
#include "sales/SalesTestSupport.h"

using namespace tallyra;

namespace {

// Writes headers and lines straight into the tables, past the screens that would refuse them.
// Header and Line fill in harmless defaults, and a case changes by Update what they do not take as
// arguments.
class SalesBusinessRules : public tallyra::testing::SalesTest {
protected:
    // A header of store 1 and customer 1, live; extra columns named with their values.
    void Header(int type, int number, const std::string& columns = "", const db::Params& values = {}) {
        // Type and number come first, then the extra values, matching the column list. Each value
        // adds one ", ?", so two extra columns need exactly two values.
        db::Params params{type, number};
        params.insert(params.end(), values.begin(), values.end());
        std::string marks;
        for (size_t i = 0; i < values.size(); ++i) marks += ", ?";
        Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Deleted, Posted" +
                         (columns.empty() ? "" : ", " + columns) + ") Values (1, ?, ?, 20240310, 1, 0, 0" + marks + ")",
                     params);
    }
    // Qty is fixed at 1 and Price at 10 whatever moves in or out, so a line with qtyOut 2 counts
    // as one unit paid. returnOf names the Row_id of the invoice line that a return takes back.
    void Line(int type, int number, int row, Currency qtyIn, Currency qtyOut, int returnOf = 0) {
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
            "Unit_id, Unit_qty, Qty, Price, Qty_in, Qty_out, Return_id, Deleted) Values (1, ?, ?, ?, 'A1', 0, 0, "
            "20240310, 1, 1, 1, 10, ?, ?, ?, 0)",
            {type, number, row, qtyIn, qtyOut, returnOf});
    }
};

}  // namespace

// All cases write to one database, so each uses document numbers of its own within a type. The
// audit is asked for one rule at a time, which keeps the rows an earlier case left for another
// rule out of the count.
TEST_P(SalesBusinessRules, EachRuleIsNamedWhenItsRowsBreakIt) {
    struct TCase {
        const char* rule;
        std::function<void()> write;
    };
    const TCase cases[] = {
        {"sales-return-within-invoice-line",
         [&] {
             Header(7, 1, "Net_cost", {Currency(20)});
             Line(7, 1, 1, Currency(), Currency(2));
             Header(8, 1, "Serial_id, Net_cost", {1, Currency(10)});
             Line(8, 1, 1, Currency(3), Currency(), 1);
         }},
        {"sales-return-within-invoice",
         [&] {
             // No lines are needed: the returns credit 20 and 10 against an invoice of 10. The
             // loop below still expects a single breach from the two of them.
             Header(7, 2, "Net_cost", {Currency(10)});
             Header(8, 2, "Serial_id, Net_cost", {2, Currency(20)});
             Header(8, 3, "Serial_id, Net_cost", {2, Currency(10)});
         }},
        // Two returns of the one paid unit.
        {"sales-return-within-sold",
         [&] {
             // Qty_out is 2 but Qty is 1, so one of the two units was not paid for. Each return
             // takes 1; together they stay within the 2 that left but exceed the 1 sold.
             Header(7, 5, "Net_cost", {Currency(10)});
             Line(7, 5, 1, Currency(), Currency(2));
             for (int back : {6, 7}) {
                 Header(8, back, "Serial_id, Net_cost", {5, Currency(10)});
                 Line(8, back, 1, Currency(1), Currency(), 1);
             }
         }},
        // The invoice's discount raised to 10 after the return: the unit it took back at 5
        // is now charged 5, but the return credits 10 for it.
        {"sales-invoice-with-return-keeps-header",
         [&] {
             // Two lines of 10 make 20, and the discount of 10 halves each to a charge of 5.
             Header(7, 10, "Items_cost, Disc_a, Net_cost", {Currency(20), Currency(10), Currency(10)});
             Line(7, 10, 1, Currency(), Currency(1));
             Line(7, 10, 2, Currency(), Currency(1));
             Header(8, 11, "Serial_id, Items_cost, Net_cost", {10, Currency(10), Currency(10)});
             Line(8, 11, 1, Currency(1), Currency(), 1);
             // Line always writes a price of 10, so the unit's price of 5 has to be set
             // afterwards; the header's credit stays at 10.
             Db().Execute("Update Trans_b Set Price = 5 Where Trans_type = 8 And Trans_id = 11");
         }},
        // A unit the invoice charged 5 for (10 less half the header's discount) credited 10.
        {"sales-return-credit-within-charge",
         [&] {
             // The charge is 10 - 5 = 5 for the only unit, and the return gives back the full
             // price of 10.
             Header(7, 12, "Items_cost, Disc_a, Net_cost", {Currency(10), Currency(5), Currency(5)});
             Line(7, 12, 1, Currency(), Currency(1));
             Header(8, 13, "Serial_id, Net_cost", {12, Currency(10)});
             Line(8, 13, 1, Currency(1), Currency(), 1);
         }},
        {"cancelled-booking-holds-no-stock",
         [&] {
             Header(9, 4, "DeliveryStatus_id", {2});
             Line(9, 4, 1, Currency(), Currency(5));
         }},
        // A web order booked at 0.5 a unit's tax, its invoice's line without it.
        {"converted-invoice-keeps-source-tax",
         [&] {
             // Booking 20 and invoice 21 name each other in Serial_id, which is what ties a
             // converted document to its source.
             Header(9, 20, "Serial_id", {21});
             Line(9, 20, 1, Currency(), Currency(2));
             Header(7, 21, "Serial_id", {20});
             Line(7, 21, 1, Currency(), Currency(2));
             // Header leaves Posted at 0 and Line leaves Qty at 1, so both are corrected here to
             // look like a finished conversion of 2 units. The quantities then agree, and the
             // booking's tax of 2 x 0.5 = 1 is the difference left.
             Db().Execute("Update Trans_a Set Posted = 1 Where Trans_type = 9 And Trans_ID = 20");
             Db().Execute("Update Trans_b Set Qty = 2, TaxAmount = 0.5 Where Trans_type = 9 And Trans_id = 20");
             Db().Execute("Update Trans_b Set Qty = 2 Where Trans_type = 7 And Trans_id = 21");
         }},
        {"customer-debt-within-credit-limit",
         [&] {
             // The ledger ends at a debit of 150 against a limit of 100. Customer 2 is used
             // because the other cases' documents all belong to customer 1.
             Db().Execute("Update Customers Set Max_credits = 100 Where Cust_id = 2");
             Db().Execute(
                 "Insert Into Cust_ledger (Cust_id, Year_id, Month_id, Start_debits, Start_credits, Trans_debits, "
                 "Trans_credits, End_debits, End_credits) Values (2, 2024, 3, 0, 0, 150, 0, 150, 0)");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // The rule must report nothing before its rows are written, otherwise a breach found
        // afterwards would prove nothing about them.
        ASSERT_TRUE(AuditBusinessRules(Db(), {c.rule}).empty());
        c.write();
        const auto breaches = AuditBusinessRules(Db(), {c.rule});
        // Must be an ASSERT: front() on an empty result is undefined. A failure ends the whole
        // test, so the later cases do not run.
        ASSERT_EQ(breaches.size(), 1u) << DescribeBreaches(breaches);
        EXPECT_EQ(breaches.front().rule, c.rule);
    }
}

TALLYRA_DB_ENGINES(SalesBusinessRules);
