/*
 * Checks the balances and the credit room that the cash ledger reports against rows seeded
 * directly into the tables. Month balances and credit room are read from seeded ledger months,
 * while balances before a day are summed from documents and vouchers, so the tests for those seed
 * Trans_a and the vouchers instead. Each test seeds its rows first and then asks the fixture's
 * ledger, comparing exact amounts. Refusals are checked through the zero returned and the message
 * left on the ledger.
 */
#include "engine/CashLedgerTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class LedgerBalances : public CashLedgerTest {};

TEST_P(LedgerBalances, MonthBalancesOfVendorsCustomersAndTheCashBox) {
    const Currency z;
    // The last two amounts of a row are the closing debits and credits, the only ones these
    // balances read. Customer 1 closes month 4 with 0 and 50, hence -50 below, and has no row for
    // month 3, so asking for that month must give zero and not fall back to month 2.
    SeedMonth("Vendors_ledger", 2, 2024, 2, {z, z, z, 1200, z, 1200});
    SeedMonth("Cust_ledger", 1, 2024, 2, {z, z, 100, z, 100, z});
    SeedMonth("Cust_ledger", 1, 2024, 4, {100, z, z, 150, z, 50});
    SeedMonth("Cash_ledger", std::nullopt, 2024, 2, {z, z, 700, z, 700, z});
    struct Case {
        const char* name;
        // Held as a function so that the ledger is asked inside the loop, where a failure carries
        // the case's name.
        std::function<Currency()> balance;
        Currency expected;
    };
    const Case cases[] = {
        {"a vendor owed 1200", [&] { return ledger.VendorBalance(2, false, 0, 0); }, 1200},
        {"a customer in credit", [&] { return ledger.CustBalance(1, false, 0, 0); }, -50},
        {"a customer's given month", [&] { return ledger.CustBalance(1, false, 2024, 2); }, 100},
        {"a customer's month without a row", [&] { return ledger.CustBalance(1, false, 2024, 3); }, z},
        {"a cash month without a row, though earlier months hold cash",
         [&] { return ledger.CashBalance(false, 2024, 3); }, z},
        {"the cash box's latest month", [&] { return ledger.CashBalance(false, 0, 0); }, 700},
        {"an account without rows", [&] { return ledger.VendorBalance(9, false, 0, 0); }, z},
    };
    for (const Case& c : cases) EXPECT_EQ(c.balance(), c.expected) << c.name;
}

// Tries the half-given period from both sides, year only and month only. ErrorMsg is read right
// after each call because the next refusal replaces it. The flag picks the language of the text:
// false gives English, true Arabic.
TEST_P(LedgerBalances, AYearWithoutAMonthIsRefused) {
    EXPECT_EQ(ledger.CustBalance(1, false, 2024, 0), Currency());
    EXPECT_EQ(ledger.ErrorMsg, "[CustBalance]\r\nYou can igonre both year and month or specify both of them.");
    EXPECT_EQ(ledger.VendorBalance(1, true, 0, 3), Currency());
    EXPECT_EQ(ledger.ErrorMsg, "[VendorBalance]\r\nيجب إهمال إدخال رقم العام والشهر أو إدخالهما معاً.");
    EXPECT_EQ(ledger.CashBalance(false, 0, 3), Currency());
    EXPECT_TRUE(ledger.ErrorMsg.starts_with("[CashBalance]\r\n"));
}

TEST_P(LedgerBalances, BalancesBeforeADayCountLiveCompletedDocumentsAndVouchersDatedEarlier) {
    const Currency z;
    // The party's column name is spliced into the SQL, so each document belongs to a customer or
    // to a vendor and leaves the other column unset.
    auto doc = [&](int type, int id, int date, Currency net, int deleted, const char* party, int partyId) {
        Sql("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Deleted, " +
                std::string(party) + ") VALUES (1, ?, ?, ?, ?, ?, ?)",
            {type, id, date, net, deleted, partyId});
    };
    doc(7, 1, 20240215, 500, 0, "Cust_id", 1);
    doc(8, 2, 20240220, 40, 0, "Cust_id", 1);
    doc(7, 3, 20240301, 999, 0, "Cust_id", 1);  // the day itself
    doc(7, 4, 20240210, 777, 1, "Cust_id", 1);  // deleted
    doc(7, 5, 20240210, 300, 0, "Cust_id", 2);  // another customer
    doc(5, 6, 20240105, 800, 0, "Vendor_id", 2);
    doc(6, 7, 20240106, 50, 0, "Vendor_id", 2);
    TVoucherSeed receipt;
    receipt.type = 0, receipt.id = 1, receipt.date = 20240228, receipt.cust = 1, receipt.credits = 100;
    AddVoucher(receipt);
    // Dated on the asked day itself, so its 100 must not be taken off a second time.
    TVoucherSeed late = receipt;
    late.id = 2, late.date = 20240301;
    AddVoucher(late);
    TVoucherSeed payment;
    payment.type = 6, payment.id = 1, payment.date = 20240110, payment.vendor = 2, payment.debits = 300;
    AddVoucher(payment);
    TVoucherSeed deletedPayment = payment;
    deletedPayment.id = 2, deletedPayment.deleted = 1;
    AddVoucher(deletedPayment);
    // A postponed invoice moves no account until it is completed; one of store 2 counts
    // unless the documents are limited to store 1.
    Sql("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Net_cost, Postponed, Cust_id) VALUES "
        "(1, 7, 8, 20240212, 55, 1, 1), (2, 7, 9, 20240213, 1000, 0, 1)");

    EXPECT_EQ(ledger.CustBalanceBefore(1, 20240301), Currency(1360));  // 500 + 1000 - 40 - 100
    // Limited to store 1, the 1000 of invoice 9 drops out: 500 - 40 - 100 = 360. The receipt still
    // counts, as it settles no invoice outside that store.
    EXPECT_EQ(ledger.CustBalanceBefore(1, 20240301, {"Store_id = ?", {1}}), Currency(360));
    EXPECT_EQ(ledger.VendorBalanceBefore(2, 20240301), Currency(450));  // 800 - 50 - 300
    // Everything seeded for this customer is dated later, so the sums run over no rows and must
    // still read as zero.
    EXPECT_EQ(ledger.CustBalanceBefore(1, 20240101), z);
}

TEST_P(LedgerBalances, CreditLeftUnderTheCustomersLimit) {
    const Currency z;
    struct Case {
        const char* name;
        Currency limit;
        std::optional<TMonthRow> latest;
        Currency available;
    };
    // The last case uses a tiny limit to show that only an exact zero means no limit, and that a
    // customer without ledger months has the whole limit free.
    const Case cases[] = {
        {"no limit", z, TMonthRow{z, z, 400, z, 400, z}, -1},
        {"room left", 1000, TMonthRow{z, z, 400, z, 400, z}, 600},
        {"over the limit", 1000, TMonthRow{z, z, 1300, z, 1300, z}, z},
        {"exactly at the limit", 1000, TMonthRow{z, z, 1000, z, 1000, z}, z},
        {"a credit adds to the room", 1000, TMonthRow{z, z, z, 50, z, 50}, 1050},
        {"no ledger yet", Cur("0.0001"), std::nullopt, Cur("0.0001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case seeds customer 1 and the same month again, so the rows of the case before must
        // go first.
        ClearData();
        AddCustomer(1, c.limit);
        if (c.latest) SeedMonth("Cust_ledger", 1, 2024, 3, *c.latest);
        EXPECT_EQ(ledger.CreditsAvail(1, false), c.available);
    }
    EXPECT_EQ(ledger.CreditsAvail(99, false), Currency(-1));  // an unknown customer has no limit
}

// Tests written with TEST_P run only once their suite is instantiated with parameters.
TALLYRA_DB_ENGINES(LedgerBalances);

}  // namespace
