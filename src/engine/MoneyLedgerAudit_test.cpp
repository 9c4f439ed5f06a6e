/*
 * Seeds one small ledger per case, runs the audit on it and compares the result with the exact
 * sentence expected. Each seed breaks a single rule and keeps the others, because a case passes
 * with exactly one difference. The cases run one after another on the same database, which is
 * emptied before each seed.
 */
#include "engine/MoneyLedgerAudit.h"

#include "engine/CashLedgerTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class MoneyLedgerAudit : public CashLedgerTest {};

// Each broken ledger is named by the audit; a sound one gives an empty list.
TEST_P(MoneyLedgerAudit, NamesEveryKindOfDifference) {
    const Currency z;
    struct Case {
        const char* name;
        std::function<void()> seed;
        TMoneyAuditOptions options;
        const char* found;  // nullptr: sound
    };
    const Case cases[] = {
        {"sound",
         [&] {
             // The six amounts are the opening, movement and closing pairs, debits first: 10 less
             // 4 closes at (6, 0). With no customer row there are no totals to compare.
             SeedMonth("Cust_ledger", 1, 2024, 3, {z, z, 10, 4, 6, z});
         },
         {},
         nullptr},
        {"a closing that is not netted",
         [&] {
             SeedMonth("Cust_ledger", 1, 2024, 3, {z, z, 10, 4, 10, 4});
         },
         {},
         "Cust_ledger Cust_id 1 month 202403: closes at (10, 4), not at (6, 0)"},
        {"a month that does not open at the previous closing",
         [&] {
             SeedMonth("Vendors_ledger", 2, 2024, 1, {z, z, z, 5, z, 5});
             // All zeros net correctly, so the lost opening of (0, 5) is the one fault.
             SeedMonth("Vendors_ledger", 2, 2024, 3, {z, z, z, z, z, z});
         },
         {},
         "Vendors_ledger Vendor_id 2 month 202403: opens at (0, 0), not at (0, 5)"},
        {"stale totals",
         [&] {
             // The customer row is needed here, as totals are compared just for parties that have
             // one.
             AddCustomer(1);
             SeedMonth("Cust_ledger", 1, 2024, 3, {z, z, 10, z, 10, z});
         },
         {},
         "Customers 1: totals (0, 0), the latest month (10, 0)"},
        {"movements the journal does not know",
         [&] {
             // The row is sound in itself; it differs from the journal's 7 alone.
             SeedMonth("Cash_ledger", std::nullopt, 2024, 3, {z, z, 10, z, 10, z});
         },
         {.journal = std::vector<TLedgerJournalEntry>{{"Cash_ledger", 0, 2024, 3, 7, z}}},
         "Cash_ledger month 202403: moves (10, 0), the journal (7, 0)"},
        {"a journal posting without a row",
         [] {},
         {.journal = std::vector<TLedgerJournalEntry>{{"POS_Cash_ledger", 4, 2024, 3, 7, z}}},
         "POS_Cash_ledger 4 month 202403: the journal moves (7, 0), but there is no row"},
        {"cash the vouchers do not hold",
         [&] {
             // No voucher is seeded, so the expected cash is zero.
             SeedMonth("Cash_ledger", std::nullopt, 2024, 3, {z, z, 10, z, 10, z});
         },
         {.journal = std::nullopt, .cashFromVouchersOnly = true},
         "Cash_ledger month 202403: closes at 10, the vouchers hold 0"},
        {"a custodian's stale totals",
         [&] {
             Sql("INSERT INTO Employees (Emp_id, Emp_Code) VALUES (7, 'E7')");
             SeedMonth("cCust_ledger", 7, 2024, 3, {z, z, z, 4, z, 4});
         },
         {},
         "Employees 7: totals (0, 0), the latest month (0, 4)"},
        {"a custodian's month its vouchers do not move",
         [&] {
             SeedMonth("cCust_ledger", 7, 2024, 3, {z, z, 10, z, 10, z});
         },
         {.custodyFromVouchers = true},
         "cCust_ledger Cust_id 7 month 202403: moves (10, 0), the vouchers (0, 0)"},
        {"a cash custody voucher the box never took",
         [&] {
             // Kind 3 counts for the custody box but not for a custodian, so one ledger reports
             // it, with the voucher's Credits on the debit side.
             Sql("INSERT INTO CVouchers (Voucher_type, Voucher_id, Voucher_date, Credits, Pay_method) "
                 "VALUES (3, 1, 20240305, 10, 0)");
         },
         {.custodyFromVouchers = true},
         "cCash_ledger 0 month 202403: the vouchers move (10, 0), but there is no row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        c.seed();
        const std::vector<std::string> found = AuditMoneyLedgers(Db(), c.options);
        if (!c.found) {
            EXPECT_TRUE(found.empty());
        } else {
            // Ends the test at the first wrong count, which also protects the access to found[0]
            // below.
            ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found[0]);
            EXPECT_EQ(found[0], c.found);
        }
    }
}

TALLYRA_DB_ENGINES(MoneyLedgerAudit);

}  // namespace
