/*
 * Drives the custody cash engine over one connection. The balance test puts vouchers straight into
 * the table and only reads sums; the ledger tests post through Save, which writes voucher and
 * postings in one unit, or call UpdateCashLedger and UpdateCustLedger directly, and then read the
 * month rows back. ExpectSoundCustody audits the months against the vouchers, so it fits only
 * where each posting has its voucher. The rules checked at commit are on here, so money has to be
 * given before it can be handed back. Refusals answer false with the reason in lastError, shared
 * with the engine.
 */
#include "engine/CustodyCash.h"

#include <fstream>
#include <sstream>

#include "common/AppLog.h"
#include "engine/CustodyCashTestSupport.h"
#include "lib/IntDates.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CustodyCash : public CustodyCashTest {};

std::string Sums(Currency credits, Currency debits) { return credits.ToString() + "/" + debits.ToString(); }

// One set of vouchers read by every balance: each row names what it tests.
TEST_P(CustodyCash, BalancesCountTheirPayMethodsKindsUsersAndDays) {
    // Each voucher is there to be counted by some balances and left out by others, so a new one
    // changes the expected sums of the balances it fits. They are inserted without postings, since
    // a balance reads the vouchers and not the months.
    const int day = 20240310;
    for (const TCustodyVoucher& v : std::vector<TCustodyVoucher>{
             {.kind = 3, .id = 1, .date = day, .credits = 100, .pay = 0, .user = 1},
             {.kind = 0, .id = 2, .date = day, .cust = 7, .credits = 50, .pay = 0, .user = 2},
             {.kind = 4, .id = 3, .date = 20240309, .debits = 30, .pay = 0, .user = 1},
             {.kind = 1, .id = 4, .date = 20240311, .cust = 7, .debits = 20, .pay = 0, .user = 1},  // after the day
             {.kind = 2, .id = 5, .date = day, .cust = 7, .credits = 1000, .pay = 0, .user = 1},    // adjustment
             {.kind = 0, .id = 6, .date = day, .cust = 7, .credits = 7, .pay = 0, .user = 1, .deleted = 1},
             {.kind = 3, .id = 7, .date = 20240308, .credits = 200, .pay = 1, .user = 1},
             {.kind = 9, .id = 8, .date = day, .debits = 40, .pay = 1, .user = 0},
             {.kind = 10, .id = 9, .date = day, .debits = 5, .pay = 2, .user = 1},
             {.kind = 0, .id = 10, .date = 20240309, .cust = 7, .credits = 60, .pay = 2, .user = 0},
             {.kind = 9, .id = 11, .date = day, .debits = 11, .pay = 0, .user = 1},   // a cheque draw paid in cash
             {.kind = 10, .id = 12, .date = day, .debits = 3, .pay = 1, .user = 1},   // a card draw by cheque
             {.kind = 5, .id = 13, .date = day, .credits = 13, .pay = 0, .user = 1},  // insurance
         })
        AddVoucher(v);
    auto current = [](auto read) {
        // Starting both at -1 shows up a read that leaves one of them untouched, which a start at
        // 0 would hide on a day without vouchers.
        Currency credits = -1, debits = -1;
        read(credits, debits);
        return Sums(credits, debits);
    };
    TCustodyCash& c = custody;
    struct Case {
        const char* name;
        std::function<std::string()> read;
        const char* expected;
    };
    // Up to the day the box holds 100 + 50 - 30 = 120; the adjustment, the deleted voucher and the
    // insurance do not count, and the 20 falls a day later. Cheques take in kind 9 and cards kind
    // 10, each only with its own pay method, so the 11 drawn in cash and the 3 drawn by cheque are
    // in no balance. CashAmount takes the user before the day and reads user 0 as everyone;
    // CheckAmount and CreditCardAmount take the day first and read user 0 as that user alone.
    const Case cases[] = {
        {"cash up to the day, every user", [&] { return c.CashAmount(0, day).ToString(); }, "120"},
        {"cash up to the day, user 1", [&] { return c.CashAmount(1, day).ToString(); }, "70"},
        {"cash up to the day, user 2", [&] { return c.CashAmount(2, day).ToString(); }, "50"},
        {"cash before the day", [&] { return c.PreviousCashAmount(day).ToString(); }, "-30"},
        {"cash before the day, user 2", [&] { return c.PreviousCashAmountUser(day, 2).ToString(); }, "0"},
        {"cash on the day",
         [&] { return current([&](Currency& cr, Currency& db) { c.CurrentCashAmount(day, cr, db); }); }, "150/0"},
        {"cash on the day, user 1",
         [&] { return current([&](Currency& cr, Currency& db) { c.CurrentCashAmountUser(day, 1, cr, db); }); },
         "100/0"},
        {"cheques up to the day, user 1", [&] { return c.CheckAmount(day, 1).ToString(); }, "200"},
        {"cheques with user 0 count only user 0", [&] { return c.CheckAmount(day, 0).ToString(); }, "-40"},
        {"cheques before the day", [&] { return c.PreviousCheckAmount(day).ToString(); }, "200"},
        {"cheques before the day, user 0", [&] { return c.PreviousCheckAmountUser(day, 0).ToString(); }, "0"},
        {"cheques on the day",
         [&] { return current([&](Currency& cr, Currency& db) { c.CurrentCheckAmount(day, cr, db); }); }, "0/40"},
        {"cheques on the day, user 1",
         [&] { return current([&](Currency& cr, Currency& db) { c.CurrentCheckAmountUser(day, 1, cr, db); }); }, "0/0"},
        {"cards up to the day, user 0", [&] { return c.CreditCardAmount(day, 0).ToString(); }, "60"},
        {"cards up to the day, user 1", [&] { return c.CreditCardAmount(day, 1).ToString(); }, "-5"},
        {"cards before the day", [&] { return c.PreviousCreditCardAmount(day).ToString(); }, "60"},
        {"cards before the day, user 1", [&] { return c.PreviousCreditCardAmountUser(day, 1).ToString(); }, "0"},
        {"cards on the day",
         [&] { return current([&](Currency& cr, Currency& db) { c.CurrentCreditCardAmount(day, cr, db); }); }, "0/5"},
        {"cards on the day, user 1",
         [&] { return current([&](Currency& cr, Currency& db) { c.CurrentCreditCardAmountUser(day, 1, cr, db); }); },
         "0/5"},
        {"a day without vouchers",
         [&] { return current([&](Currency& cr, Currency& db) { c.CurrentCashAmount(20240101, cr, db); }); }, "0/0"},
        {"before the first voucher", [&] { return c.CashAmount(0, 20240101).ToString(); }, "0"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.read(), k.expected) << k.name;
    EXPECT_EQ(lastError, "");
}

struct TYearMonth {
    int year, month;
};

struct TPosting {
    bool box;
    int date;
    Currency debits, credits;
};

TEST_P(CustodyCash, MonthsFollowEveryPostingOfBothLedgers) {
    const Currency z;
    struct Case {
        const char* name;
        std::vector<std::pair<TYearMonth, TMonthRow>> before;
        TPosting posting;
        std::vector<std::pair<TYearMonth, TMonthRow>> after;
    };
    // Each month opens with the previous closing, netted to one side. With February closed at 30
    // credit, a March debit of 100 closes at 100 - 30 = 70 debit. In the back-dated case January's
    // 50 makes February open at 50 debit and close at 50 - 20 = 30, and March, until then 20
    // credit at both ends, moves over to 30 debit.
    const Case cases[] = {
        {"a custodian's first posting opens at nothing",
         {},
         {false, 20240310, 100, z},
         {{{2024, 3}, {z, z, 100, z, 100, z}}}},
        {"a closing on the credit side opens the new month's credits",
         {{{2024, 2}, {z, z, z, 30, z, 30}}},
         {false, 20240305, 100, z},
         {{{2024, 2}, {z, z, z, 30, z, 30}}, {{2024, 3}, {z, 30, 100, z, 70, z}}}},
        {"a back-dated month is created and the later ones re-netted",
         {{{2024, 2}, {z, z, z, 20, z, 20}}, {{2024, 3}, {z, 20, z, z, z, 20}}},
         {false, 20240120, 50, z},
         {{{2024, 1}, {z, z, 50, z, 50, z}}, {{2024, 2}, {50, z, z, 20, 30, z}}, {{2024, 3}, {30, z, z, z, 30, z}}}},
        {"December carries into January",
         {{{2023, 12}, {z, z, 10, z, 10, z}}},
         {false, 20240105, z, 4},
         {{{2023, 12}, {z, z, 10, z, 10, z}}, {{2024, 1}, {10, z, z, 4, 6, z}}}},
        {"a box posting shifts the box's later months",
         {{{2024, 4}, {z, z, 5, z, 5, z}}},
         {true, 20240310, 100, z},
         {{{2024, 3}, {z, z, 100, z, 100, z}}, {{2024, 4}, {100, z, 5, z, 105, z}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        const char* table = c.posting.box ? "cCash_ledger" : "cCust_ledger";
        const std::optional<int> account = c.posting.box ? std::nullopt : std::optional<int>(7);
        for (const auto& [m, row] : c.before) SeedMonth(table, account, m.year, m.month, row);
        const TPosting& p = c.posting;
        ASSERT_TRUE(p.box ? custody.UpdateCashLedger(1, p.date, p.debits, p.credits)
                          : custody.UpdateCustLedger(1, p.date, 7, p.debits, p.credits))
            << lastError;
        // The count catches a month created beside the expected ones, which comparing the listed
        // rows would miss.
        EXPECT_EQ(Count(table), int(c.after.size()));
        for (const auto& [m, row] : c.after) EXPECT_EQ(MonthRow(table, account, m.year, m.month), row);
        // These postings have no vouchers behind them, so only the ledgers themselves are audited.
        ExpectSoundLedgers(Db());
    }
    // Neither the box nor a custodian closes a month below zero: the posting's unit is
    // refused at its commit and writes nothing.
    ClearData();
    // On empty ledgers a credit of 100 would close March at 0 - 100. The text gives the month
    // without a leading zero and the amount with its sign and two places.
    EXPECT_FALSE(custody.UpdateCashLedger(1, 20240310, z, 100));
    EXPECT_EQ(lastError, "The custody box would close month 3/2024 at -100.00.");
    EXPECT_FALSE(custody.UpdateCustLedger(1, 20240310, 7, z, 100));
    EXPECT_EQ(lastError, "Custodian 7 would close month 3/2024 at -100.00.");
    EXPECT_EQ(Count("cCash_ledger") + Count("cCust_ledger"), 0);
}

// A collecting voucher of 100 in cash: money into the box is the box's debit, and the
// custodian, who gave it back, is credited.
TEST_P(CustodyCash, ACashCollectGoesToOppositeSidesAndAReversalRestoresEveryMonth) {
    const Currency z;
    AddEmployee(7);
    // February funds the box with 300 and custodian 7 with 100 (an adjustment, not the box's).
    ASSERT_TRUE(Save({.kind = 3, .date = 20240201, .credits = 300}));
    ASSERT_TRUE(Save({.kind = 2, .date = 20240201, .cust = 7, .debits = 100}));
    // May is saved before the March collect, so the collect has to carry its 100 through a month
    // that already stands: the box's May goes from 300 - 300 = 0 to 400 - 300 = 100, the
    // custodian's from 400 to 300.
    ASSERT_TRUE(Save({.kind = 1, .date = 20240520, .cust = 7, .debits = 300}));
    ASSERT_TRUE(Save({.kind = 0, .date = 20240310, .cust = 7, .credits = 100}));
    EXPECT_EQ(MonthRow("cCash_ledger", std::nullopt, 2024, 3), (TMonthRow{300, z, 100, z, 400, z}));
    EXPECT_EQ(MonthRow("cCash_ledger", std::nullopt, 2024, 5), (TMonthRow{400, z, z, 300, 100, z}));
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 3), (TMonthRow{100, z, z, 100, z, z}));
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 5), (TMonthRow{z, z, 300, z, 300, z}));
    // The employee row carries the custodian's latest closing: 300 now, 400 once the collect is
    // taken back.
    EXPECT_EQ(Amount("SELECT Debits FROM Employees WHERE Emp_id = 7"), Currency(300));
    ExpectSoundCustody();

    // The collect taken back, as a screen editing it does before posting it anew.
    ASSERT_TRUE(custody.UpdateCustLedger(1, 20240310, 7, z, -100));
    // Taking back posts the negative amount on the side first used, so March returns to no
    // movement at all instead of showing 100 on both sides. The box can give the 100 up because
    // its May then closes at 300 - 300 = 0, just not below zero.
    ASSERT_TRUE(custody.UpdateCashLedger(1, 20240310, -100, z));
    // The two postings leave the voucher row as it is; without this mark the audit would still
    // count the collect's 100 and disagree with the months.
    Sql("UPDATE CVouchers SET Deleted = 1 WHERE Voucher_type = 0");
    EXPECT_EQ(MonthRow("cCash_ledger", std::nullopt, 2024, 3), (TMonthRow{300, z, z, z, 300, z}));
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 5), (TMonthRow{100, z, 300, z, 400, z}));
    EXPECT_EQ(Amount("SELECT Debits FROM Employees WHERE Emp_id = 7"), Currency(400));
    ExpectSoundCustody();

    // A custodian without an employee row gets his months; no employee row changes.
    ASSERT_TRUE(custody.UpdateCustLedger(1, 20240310, 8, 5, z));
    EXPECT_EQ(MonthRow("cCust_ledger", 8, 2024, 3), (TMonthRow{z, z, 5, z, 5, z}));
    EXPECT_EQ(Count("Employees"), 1);
}

// Refused postings write nothing, answer false and say why in LastError and the log.
TEST_P(CustodyCash, BadPostingsAreRefusedAndWriteNothing) {
    const Currency z;
    TempDir logs;
    TAppLogFolderScope log(logs.path());
    // Money is held in 64 bits with four decimal places, which ends at about 922 trillion: one
    // amount of 900 trillion fits, two together do not.
    const Currency huge = *Currency::Parse("900000000000000");
    ASSERT_TRUE(custody.UpdateCashLedger(1, 20240310, huge, z));
    ASSERT_TRUE(custody.UpdateCustLedger(1, 20240310, 7, huge, z));
    const std::string badNumber =
        "[UpdateCustLedger]\r\nIncorrect account number: it must be a whole number from -32768 to 32767.";
    struct Case {
        const char* name;
        std::function<bool()> post;
        std::string text;
    };
    // Day 0 is refused although its month is valid, and 7.5 is refused rather than rounded. In the
    // last case February alone could hold the amount, but March would then open with 900 trillion
    // and add its own 900 trillion, so the refusal comes from carrying forward.
    const Case cases[] = {
        {"no date", [&] { return custody.UpdateCashLedger(1, 0, 5, z); }, "Invalid date."},
        {"month 13", [&] { return custody.UpdateCustLedger(1, 20241301, 7, 5, z); }, "Invalid date."},
        {"day 0", [&] { return custody.UpdateCustLedger(1, 20240300, 7, 5, z); }, "Invalid date."},
        {"a custodian with a fraction", [&] { return custody.UpdateCustLedger(1, 20240310, Cur("7.5"), 5, z); },
         badNumber},
        {"a custodian past 16 bits", [&] { return custody.UpdateCustLedger(1, 20240310, 40000, 5, z); }, badNumber},
        {"a box month past the money range", [&] { return custody.UpdateCashLedger(1, 20240310, huge, z); },
         "The amounts are too large to be posted."},
        {"a later month past the money range", [&] { return custody.UpdateCustLedger(1, 20240210, 7, huge, z); },
         "The amounts are too large to be posted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lastError.clear();
        EXPECT_FALSE(c.post());
        EXPECT_EQ(lastError, c.text);
    }
    // Still one row each: the February row that the last case would have added is not left behind.
    EXPECT_EQ(Count("cCash_ledger"), 1);
    EXPECT_EQ(Count("cCust_ledger"), 1);
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 3), (TMonthRow{z, z, huge, z, huge, z}));
    std::ifstream file(AppLogFile());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("UpdateCashLedger:Invalid date.\r\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("UpdateCustLedger:The amounts are too large to be posted."), std::string::npos);
}

TEST_P(CustodyCash, AnAdjustmentIsDeletedAndReversedOnce) {
    const Currency z;
    AddEmployee(7);
    const int id = Save({.kind = 2, .date = 20240120, .cust = 7, .debits = 150});
    ASSERT_EQ(id, 1);
    const int kept = Save({.kind = 2, .date = 20240105, .cust = 7, .debits = 40});
    Save({.kind = 0, .date = 20240210, .cust = 7, .credits = 40});
    // January gives 150 + 40 = 190 and February takes back 40, leaving 150. Deleting the 150 then
    // leaves January 40 and February 40 - 40 = 0, which the rules still allow.
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 2), (TMonthRow{190, z, z, 40, 150, z}));

    ASSERT_TRUE(custody.DeleteVoucher(2, id)) << lastError;
    EXPECT_EQ(Amount("SELECT Deleted FROM CVouchers WHERE Voucher_type = 2 AND Voucher_id = 1"), Currency(1));
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 1), (TMonthRow{z, z, 40, z, 40, z}));
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 2), (TMonthRow{40, z, z, 40, z, z}));
    EXPECT_EQ(Amount("SELECT Debits FROM Employees WHERE Emp_id = 7"), z);
    ExpectSoundCustody();

    // The adjustment that gave him what he has since handed back stays: without it he
    // would have handed back more than he was given.
    EXPECT_FALSE(custody.DeleteVoucher(2, kept));
    // Without the second adjustment January would close at 0 and February at 0 - 40, so February
    // is the month named.
    EXPECT_EQ(lastError, "The employee does not hold that much custody money: month 2024/2 would close below zero.");
    // The mark on the voucher goes back with the refused postings, or the voucher would be deleted
    // while its 40 still stood in the ledger.
    EXPECT_EQ(Amount("SELECT Deleted FROM CVouchers WHERE Voucher_type = 2 AND Voucher_id = 2"), z);
    EXPECT_EQ(MonthRow("cCust_ledger", 7, 2024, 1), (TMonthRow{z, z, 40, z, 40, z}));
    ExpectSoundCustody();

    struct Case {
        int kind, id;
        const char* text;
    };
    // Voucher 1 of kind 0 does exist, the collect saved above, yet gets the same answer as number
    // 99, which does not. The check after the loop holds that it was not marked.
    for (const Case& c : {Case{2, id, "[DeleteVoucher]\r\nThis voucher is already deleted."},
                          Case{2, 99, "[DeleteVoucher]\r\nIncorrect voucher information."},
                          Case{0, 1, "[DeleteVoucher]\r\nIncorrect voucher information."}}) {
        EXPECT_FALSE(custody.DeleteVoucher(c.kind, c.id));
        EXPECT_EQ(lastError, c.text);
    }
    EXPECT_EQ(Amount("SELECT Deleted FROM CVouchers WHERE Voucher_type = 0"), Currency(0));
    ExpectSoundCustody();
}

TEST_P(CustodyCash, StatementsRunInOrderAsOneUnit) {
    auto count = [&] { return Count("CVouchers"); };
    // The text is split at semicolons, and the empty pieces left by the double one and the
    // trailing one are passed over. The single parameter goes to the UPDATE, the only statement
    // with a placeholder.
    EXPECT_TRUE(
        custody.Exec_1("INSERT INTO CVouchers (Voucher_type, Voucher_id) VALUES (0, 1);; "
                       "UPDATE CVouchers SET Voucher_id = ? WHERE Voucher_id = 1 ;",
                       {2}));
    EXPECT_EQ(Amount("SELECT Voucher_id FROM CVouchers"), Currency(2));

    TempDir logs;
    TAppLogFolderScope log(logs.path());
    EXPECT_FALSE(
        custody.Exec_1("INSERT INTO NoSuchTable VALUES (1); INSERT INTO CVouchers (Voucher_type, Voucher_id) "
                       "VALUES (0, 3)"));
    EXPECT_FALSE(lastError.empty());
    EXPECT_EQ(count(), 1);
    // A failure after the first statement undoes it too.
    EXPECT_FALSE(
        custody.Exec_1("INSERT INTO CVouchers (Voucher_type, Voucher_id) VALUES (0, 4); "
                       "INSERT INTO CVouchers (Voucher_type, Voucher_id) VALUES (0, 2)"));
    // The second INSERT repeats the key (0, 2) already in the table; voucher 4, inserted just
    // before it, is gone with it.
    EXPECT_EQ(count(), 1);
    std::ifstream file(AppLogFile());
    std::stringstream text;
    text << file.rdbuf();
    // rfind from position 0 matches at the very start only, so the log has to open with this
    // entry: the method, then the day as a number. The next check finds the one statement that
    // failed.
    EXPECT_EQ(text.str().rfind("Exec_1:" + std::to_string(DateToInt(Now())) + ":", 0), 0u) << text.str();
    EXPECT_NE(text.str().find(":INSERT INTO NoSuchTable VALUES (1)\r\n"), std::string::npos) << text.str();

    // Starts at 5 so that a DSum over no rows has to write 0; SQL gives null for a sum of nothing.
    // An empty condition below sums the whole table, here the single voucher 2.
    Variant sum = 5;
    custody.DSum("CVouchers", "Credits", sum, "Voucher_id > ?", {100});
    EXPECT_EQ(sum.AsString(), "0");
    custody.DSum("CVouchers", "Voucher_id", sum, "");
    EXPECT_EQ(sum.AsInt(), 2);
}

TALLYRA_DB_ENGINES(CustodyCash);

}  // namespace
