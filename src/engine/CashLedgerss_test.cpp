/*
 * Posts to the customer, vendor, cash and purchase-order tables through the ledger engine and
 * compares the stored rows, account totals and error texts with values worked out by hand. Most
 * tests seed month rows, make one or more postings, and then read the rows back, so that carrying
 * forward, shifting of later months and refusals show in the data itself. Several tests loop over
 * a table of cases and clear the data between them, because a ledger month left by one case would
 * be carried into the next. The last suite runs against the stock fixture's own ledger object and
 * covers dates that name no month.
 */
#include "engine/CashLedgerss.h"

#include "engine/CashLedgerTestSupport.h"
#include "engine/CashLedgerTexts.h"
#include "engine/StockTestSupport.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Transaction.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CashLedgerPosting : public CashLedgerTest {};

// The English refusal is spelled out here so that a change to the stored wording fails the test;
// the Arabic case compares with the text table instead.
const std::string kNegativeCash = "Cash becomes negative amount. Can' T Continue this process.";

// The row's amounts stand in the order opening debit, opening credit, movement debits, movement
// credits, closing debit, closing credit. Openings and closings are netted, so at most one side of
// each pair is non-zero, while the movements keep both sides.
struct TSeededMonth {
    int year, month;
    TMonthRow row;
};

TEST_P(CashLedgerPosting, CustomerMonthsFollowEveryPosting) {
    struct Case {
        const char* name;
        std::vector<TSeededMonth> before;
        int date;
        Currency debits, credits;
        std::vector<TSeededMonth> after;
    };
    const Currency z;
    // In the back-dated case, February first closes at credit 20. A January debit of 50 opens it
    // at debit 50 instead, its own credit of 20 brings the closing to debit 30, and March then
    // carries 30 through. At the year boundary, a November credit of 25 turns December's closing
    // from debit 10 to credit 15, and January follows.
    const Case cases[] = {
        {"first posting ever", {}, 20240310, 100, z, {{2024, 3, {z, z, 100, z, 100, z}}}},
        {"a carried credit opens the new month",
         {{2024, 2, {z, z, z, 30, z, 30}}},
         20240305,
         100,
         z,
         {{2024, 2, {z, z, z, 30, z, 30}}, {2024, 3, {z, 30, 100, z, 70, z}}}},
        {"a back-dated posting shifts every later month",
         {{2024, 2, {z, z, z, 20, z, 20}}, {2024, 3, {z, 20, z, z, z, 20}}},
         20240120,
         50,
         z,
         {{2024, 1, {z, z, 50, z, 50, z}}, {2024, 2, {50, z, z, 20, 30, z}}, {2024, 3, {30, z, z, z, 30, z}}}},
        {"equal sides net to nothing",
         {{2024, 2, {z, z, z, 30, z, 30}}},
         20240301,
         30,
         z,
         {{2024, 2, {z, z, z, 30, z, 30}}, {2024, 3, {z, 30, 30, z, z, z}}}},
        {"a posting into an existing month adds to its movements",
         {{2024, 3, {z, z, 40, 10, 30, z}}},
         20240331,
         Cur("0.0001"),
         5,
         {{2024, 3, {z, z, Cur("40.0001"), 15, Cur("25.0001"), z}}}},
        {"a year boundary orders by year first",
         {{2023, 12, {z, z, 10, z, 10, z}}, {2024, 1, {10, z, z, z, 10, z}}},
         20231105,
         z,
         25,
         {{2023, 11, {z, z, z, 25, z, 25}}, {2023, 12, {z, 25, 10, z, z, 15}}, {2024, 1, {z, 15, z, z, z, 15}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        AddCustomer(7);
        for (const TSeededMonth& m : c.before) SeedMonth("Cust_ledger", 7, m.year, m.month, m.row);
        ASSERT_TRUE(ledger.UpdateCustLedger(7, 0, c.date, 0, c.debits, c.credits, false)) << ledger.ErrorMsg;
        for (const TSeededMonth& m : c.after) EXPECT_EQ(MonthRow("Cust_ledger", 7, m.year, m.month), m.row);
        // The count catches a month row that the posting created beyond the expected ones, which
        // the lookups above would not notice.
        EXPECT_EQ(Count("Cust_ledger"), int(c.after.size()));
        // The expected months are listed oldest first, so the last one is the account's latest.
        // The customer's totals must follow it even when the posting went to an earlier month: the
        // back-dated case expects 30, not January's 50.
        const TMonthRow& latest = c.after.back().row;
        EXPECT_EQ(Amount("SELECT Debits FROM Customers WHERE Cust_id = 7"), latest.ed);
        EXPECT_EQ(Amount("SELECT Credits FROM Customers WHERE Cust_id = 7"), latest.ec);
        ExpectSoundLedgers(Db());
    }
}

TEST_P(CashLedgerPosting, AReversalWithOldValuesRestoresTheOldAccountAndMonth) {
    AddVendor(3);
    AddVendor(4);
    ASSERT_TRUE(ledger.UpdateVendorLedger(3, 0, 20240310, 0, 0, 400, false)) << ledger.ErrorMsg;
    // The invoice moves to vendor 4 and April: the old posting is taken back first.
    ASSERT_TRUE(ledger.UpdateVendorLedger(4, 3, 20240402, 20240310, 0, -400, true)) << ledger.ErrorMsg;
    // Same arguments as the reversal apart from the sign and the flag. With the flag false, the
    // old vendor and date are ignored and the amount lands on vendor 4 in April.
    ASSERT_TRUE(ledger.UpdateVendorLedger(4, 3, 20240402, 20240310, 0, 400, false)) << ledger.ErrorMsg;
    const Currency z;
    // Taking a posting back nets the movements to zero but keeps the month row, so vendor 3 still
    // has a March of zeros.
    EXPECT_EQ(MonthRow("Vendors_ledger", 3, 2024, 3), (TMonthRow{z, z, z, z, z, z}));
    EXPECT_EQ(MonthRow("Vendors_ledger", 4, 2024, 4), (TMonthRow{z, z, z, 400, z, 400}));
    EXPECT_EQ(Amount("SELECT Credits FROM Vendors WHERE Vendor_id = 3"), z);
    EXPECT_EQ(Amount("SELECT Credits FROM Vendors WHERE Vendor_id = 4"), Currency(400));
    // The reversal is an entry of its own, with a negated credit under the old vendor and month;
    // the three entries together must explain the stored movements.
    ExpectSoundLedgers(Db(), {.journal = std::vector<TLedgerJournalEntry>{
                                  {"Vendors_ledger", 3, 2024, 3, z, 400},
                                  {"Vendors_ledger", 3, 2024, 3, z, -400},
                                  {"Vendors_ledger", 4, 2024, 4, z, 400},
                              }});
}

TEST_P(CashLedgerPosting, AnAccountPostingOpensTheMissingCashMonthFromTheLatestEarlierOne) {
    AddCustomer(1);
    SeedMonth("Cash_ledger", std::nullopt, 2024, 1, {Currency(), Currency(), 300, 50, 250, Currency()});
    ASSERT_TRUE(ledger.UpdateCustLedger(1, 0, 20240415, 0, 80, 0, false)) << ledger.ErrorMsg;
    // April opens at January's closing, 300 - 50 = 250, and has no movements: the customer's debit
    // of 80 belongs to the customer's ledger and does not enter the cash box.
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 4), (TMonthRow{250, {}, {}, {}, 250, {}}));
    // A month that exists is left alone.
    ASSERT_TRUE(ledger.UpdateCustLedger(1, 0, 20240101, 0, 5, 0, false)) << ledger.ErrorMsg;
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 1), (TMonthRow{{}, {}, 300, 50, 250, {}}));
    ExpectSoundLedgers(Db());
}

TEST_P(CashLedgerPosting, TheCashBoxRefusesToCloseBelowZero) {
    const Currency z;
    struct Case {
        const char* name;
        Currency credits;
        bool arabic;
        bool accepted;
        TMonthRow march;
    };
    // February closes at 300, so drawing 300 closes March at exactly zero and is accepted, while
    // 300.0001 would close it at -0.0001, the smallest step of a Currency.
    const Case cases[] = {
        {"down to exactly zero", 300, false, true, {300, z, z, 300, z, z}},
        {"one ten-thousandth below zero", Cur("300.0001"), false, false, {}},
        {"the Arabic refusal", 500, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        SeedMonth("Cash_ledger", std::nullopt, 2024, 2, {z, z, 300, z, 300, z});
        // A text is planted beforehand so that an accepted posting can be shown to leave it alone.
        ledger.ErrorMsg = "earlier";
        const bool ok = ledger.UpdateCashLedger(20240310, 0, z, c.credits, c.arabic, false);
        EXPECT_EQ(ok, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 3), c.march);
            EXPECT_EQ(ledger.ErrorMsg, "earlier");  // never cleared
        } else {
            EXPECT_EQ(ledger.ErrorMsg, c.arabic ? ledger::NegativeCashText().arabic : kNegativeCash);
            // The refusal must take the newly opened month with it: no empty March row may stay
            // behind.
            EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 3), std::nullopt);
        }
        ExpectSoundLedgers(Db());
    }
}

// The posting itself holds only its own month; a later month it would leave short is held
// as the unit commits, and nothing is written.
TEST_P(CashLedgerPosting, ABackDatedCashPostingThatLeavesALaterMonthNegativeIsRefusedAtItsCommit) {
    const Currency z;
    // January closes at 100 and February pays all of it out. A draw of 60 in January still leaves
    // that month 40, but February would then close at 40 - 100 = -60, the amount named in the
    // refusal.
    SeedMonth("Cash_ledger", std::nullopt, 2024, 1, {z, z, 100, z, 100, z});
    SeedMonth("Cash_ledger", std::nullopt, 2024, 2, {100, z, z, 100, z, z});
    EXPECT_FALSE(ledger.UpdateCashLedger(20240120, 0, z, 60, false, false));
    EXPECT_EQ(ledger.ErrorMsg, "The cash box would close month 2/2024 at -60.00.");
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 1), (TMonthRow{z, z, 100, z, 100, z}));
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 2), (TMonthRow{100, z, z, 100, z, z}));
    ExpectSoundLedgers(Db());
}

TEST_P(CashLedgerPosting, ReportMonthsAreMadeForAccountsThatStartedEarlier) {
    const Currency z;
    // Customer 1 has a month before May and gets a May row opened at 70. Customer 2 starts in
    // June, after the report month, and must get none.
    SeedMonth("Cust_ledger", 1, 2024, 3, {z, z, 70, z, 70, z});
    SeedMonth("Cust_ledger", 2, 2024, 6, {z, z, 10, z, 10, z});
    SeedMonth("Cash_ledger", std::nullopt, 2024, 5, {z, z, z, z, z, z});
    ledger.UpdateCustLedgerRep(2024, 5);
    EXPECT_EQ(MonthRow("Cust_ledger", 1, 2024, 5), (TMonthRow{70, z, z, z, 70, z}));
    EXPECT_EQ(MonthRow("Cust_ledger", 2, 2024, 5), std::nullopt);
    SeedMonth("Vendors_ledger", 9, 2024, 1, {z, z, z, 15, z, 15});
    ledger.UpdateVendorLedgerRep(2024, 5);
    EXPECT_EQ(MonthRow("Vendors_ledger", 9, 2024, 5), (TMonthRow{z, 15, z, z, z, 15}));
}

TEST_P(CashLedgerPosting, AccountsThatAreNoKeyAreRefusedAndNothingIsWritten) {
    AddCustomer(1);
    // A carried balance of 1 that a posting of the largest amount would overflow.
    SeedMonth("Cust_ledger", 1, 2024, 2, {{}, {}, 1, {}, 1, {}});
    SeedMonth("Cash_ledger", std::nullopt, 2024, 3, {});
    struct Case {
        const char* name;
        std::function<bool()> post;
        const char* text;
    };
    // The account numbers are chosen to go wrong if narrowed silently: as 16-bit values, 40000
    // would become -25536 and 70001 would become 4465, another vendor's number. The last case adds
    // the largest raw amount to the carried debit of 1, which no longer fits.
    const Case cases[] = {
        {"a fraction", [&] { return ledger.UpdateCustLedger(Cur("1.5"), 0, 20240301, 0, 10, 0, false); },
         "Incorrect account number"},
        {"beyond the key column", [&] { return ledger.UpdateCustLedger(40000, 0, 20240301, 0, 10, 0, false); },
         "Incorrect account number"},
        {"a vendor beyond the key column",
         [&] { return ledger.UpdateVendorLedger(70001, 0, 20240301, 0, 10, 0, false); }, "Incorrect account number"},
        {"an unknown account type", [&] { return ledger.UpdateAccLedger(2, 1, 2024, 3, 10, 0); },
         "Unknown account type."},
        {"an amount too large",
         [&] { return ledger.UpdateCustLedger(1, 0, 20240301, 0, Currency::FromRaw(INT64_MAX), 0, false); },
         "The amounts are too large to be posted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.post());
        EXPECT_NE(ledger.ErrorMsg.find(c.text), std::string::npos) << ledger.ErrorMsg;
        // The two rows are the seeded customer month and cash month; any third row would be a
        // write that outlived its refusal.
        EXPECT_EQ(Count("Cust_ledger") + Count("Cash_ledger") + Count("Vendors_ledger"), 2);
    }
}

// A refusal inside the caller's unit undoes only its own writes: the caller's unit goes on.
TEST_P(CashLedgerPosting, ARefusalLeavesTheCallersUnitUsable) {
    db::TransactionGuard unit(Db());
    AddCustomer(1);
    ASSERT_TRUE(ledger.UpdateCustLedger(1, 0, 20240301, 0, 10, 0, false));
    // The customer posting above opened March's cash month at zero, so a draw of 5 would close it
    // at -5 and is refused.
    EXPECT_FALSE(ledger.UpdateCashLedger(20240301, 0, 0, 5, false, false));
    // Removing the table provokes a real database error rather than a refusal, and does it inside
    // the caller's open unit. Such an error carries the method's name as a prefix, which the check
    // below looks for.
    Sql("DROP TABLE Vendors_ledger");
    EXPECT_FALSE(ledger.UpdateVendorLedger(1, 0, 20240301, 0, 10, 0, false));
    EXPECT_TRUE(ledger.ErrorMsg.starts_with("UpdateAccLedger: ")) << ledger.ErrorMsg;
    // A write after both failures shows that the unit still accepts work; the commit must then
    // keep both customers and the first posting.
    AddCustomer(2);
    unit.Commit();
    EXPECT_EQ(Count("Customers"), 2);
    EXPECT_EQ(MonthRow("Cust_ledger", 1, 2024, 3), (TMonthRow{{}, {}, 10, {}, 10, {}}));
    EXPECT_EQ(MonthRow("Cash_ledger", std::nullopt, 2024, 3), (TMonthRow{}));
}

TEST_P(CashLedgerPosting, DeliveredQuantityOfAPurchaseOrderLineStaysWithinTheOrder) {
    struct Case {
        const char* name;
        Currency delivered, qty, expected;
    };
    // The line orders 10. Delivering 30 on top of 2 gives 32 and is cut to 10; taking 6 back from
    // 4 gives -2 and is raised to 0. Both calls still succeed.
    const Case cases[] = {
        {"a part", 2, 3, 5},
        {"more than ordered", 2, 30, 10},
        {"taken back below zero", 4, -6, 0},
        {"a fraction", 0, Cur("2.5001"), Cur("2.5001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        Sql("INSERT INTO Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Delivered) VALUES (1, 8, 1, "
            "1, 'A1', 10, ?)",
            {c.delivered});
        auto line = conn.OpenRecordSet("SELECT Store_id, Trans_id, Item_id FROM Purchase_b");
        ASSERT_TRUE(line);
        ASSERT_TRUE(ledger.UpdatePurchaseOrder(line->FieldByName("Store_id"), line->FieldByName("Trans_id"),
                                               line->FieldByName("Item_id"), c.qty, false, false))
            << ledger.ErrorMsg;
        EXPECT_EQ(Amount("SELECT Delivered FROM Purchase_b"), c.expected);
    }
    // The order's one line now holds another item, so the key selected next, still naming A1,
    // matches no line and the call is refused instead of clamped.
    Sql("UPDATE Purchase_b SET Item_id = 'B2'");
    auto other = conn.OpenRecordSet("SELECT 1 AS Store_id, 8 AS Trans_id, 'A1' AS Item_id FROM Purchase_b");
    EXPECT_FALSE(ledger.UpdatePurchaseOrder(other->FieldByName("Store_id"), other->FieldByName("Trans_id"),
                                            other->FieldByName("Item_id"), 1, false, false));
    EXPECT_EQ(ledger.ErrorMsg,
              "[UpdatePurchaseOrder]\r\nEither store number, purchase order or item number is incorrect.");
}

TALLYRA_DB_ENGINES(CashLedgerPosting);

// The whole schema, so that the test ends with the stock and the money audits.
class LedgerDates : public StockTest {};

// A date or month that names no month is refused with the stock side's text: nothing is
// written, no month 0 or 13 appears.
TEST_P(LedgerDates, ADateThatNamesNoMonthIsRefusedAndWritesNothing) {
    TCashLedger& ledger = *stock->CashAdm;
    const SqlCondition terminal = BuildPOSCriteria(1);
    // In turn: no date at all, month 13, month 0, and a 32nd of January, whose month is good but
    // whose day is not.
    for (int date : {0, 20241315, 20240015, 20240132}) {
        SCOPED_TRACE(date);
        const std::string text = "Date (" + std::to_string(date) + ") is not a valid date.";
        // The second posting has a good new date and the bad one as its old value; with the flag
        // set the old date is the one posted, so it must be checked as well.
        const std::function<bool()> postings[] = {
            [&] { return ledger.UpdateCustLedger(1, 0, date, 0, 10, 0, false); },
            [&] { return ledger.UpdateCustLedger(1, 1, 20240301, date, -10, 0, true); },
            [&] { return ledger.UpdateVendorLedger(1, 0, date, 0, 0, 10, false); },
            [&] { return ledger.UpdateCashLedger(date, 0, 10, 0, false, false); },
        };
        for (const auto& post : postings) {
            EXPECT_FALSE(post());
            EXPECT_NE(ledger.ErrorMsg.find(text), std::string::npos) << ledger.ErrorMsg;
        }
    }
    // Called with a year and month directly, there is no full date to quote, so the refusal names
    // them as 2024/13.
    EXPECT_FALSE(ledger.UpdateAccLedger(1, 1, 2024, 13, 10, 0));
    EXPECT_NE(ledger.ErrorMsg.find("Date (2024/13) is not a valid date."), std::string::npos) << ledger.ErrorMsg;
    EXPECT_FALSE(ledger.UpdateAccLedger(0, 1, 2024, 0, 10, 0));
    EXPECT_FALSE(ledger.POSDoUpdateCashLedger(2024, 13, 10, 0, false, terminal, 1));
    EXPECT_FALSE(ledger.POSDoUpdateCashLedger(0, 3, 10, 0, false, terminal, 1));
    for (const char* table : {"Cust_ledger", "Vendors_ledger", "Cash_ledger", "POS_Cash_ledger"})
        EXPECT_EQ(Conn().Scalar(std::string("SELECT COUNT(*) FROM ") + table).AsInt(), 0) << table;
    // A good date still posts.
    EXPECT_TRUE(ledger.UpdateCustLedger(1, 0, 20240229, 0, 10, 0, false)) << ledger.ErrorMsg;
    EXPECT_TRUE(Audited(Conn()));
}

TALLYRA_DB_ENGINES(LedgerDates);

}  // namespace
