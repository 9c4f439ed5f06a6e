/*
 * Pits the cash box's checks and postings against small tables of cases with known outcomes. The
 * first tests take the ledger's calls one by one: cash counted from vouchers, the check of a
 * single amount, and the same for terminals. CashBoxDays then seeds a list of vouchers, posts
 * those that move cash, and asks whether adding, changing or deleting one voucher leaves each
 * later day covered. It answers twice, once through CashBoxCoversEveryDay and once through its own
 * plain reckoning in Reckoned, and the two must agree. Both work from the rows Seed stored last,
 * so Seed has to run before either is asked.
 */
#include <set>
#include <tuple>

#include "engine/CashLedgerTestSupport.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashVoucherRules.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Adds nothing to the base fixture; TEST_P takes the class name as the suite name, so these tests
// get a suite of their own.
class CashLedgerChecks : public CashLedgerTest {};

TEST_P(CashLedgerChecks, CashAmountCountsTheCashVouchersUpToTheDay) {
    struct Case {
        const char* name;
        std::optional<bool> purchaseAffectCashBox;  // unset: no setting row
        std::vector<TVoucherSeed> vouchers;
        Currency cash;
    };
    // Debits come before credits in the argument list. On a voucher, credits bring cash in and
    // debits take it out, so v(3, 1, 20240302, z, 50) adds 50 and v(4, 1, 20240304, 5, z) takes 5.
    auto v = [](int type, int id, int date, Currency debits, Currency credits, std::optional<int> payMode = 0,
                int deleted = 0) {
        TVoucherSeed s;
        s.type = type, s.id = id, s.date = date, s.debits = debits, s.credits = credits, s.payMode = payMode;
        s.deleted = deleted;
        return s;
    };
    const Currency z;
    // The first case adds 100 + 50 and takes 30 + 5 + 1, which leaves 114. The two vendor cases
    // hold the same vouchers and differ only in the setting: 500 when it is off, 500 - 400 + 20 =
    // 120 when it is on.
    const Case cases[] = {
        {"receipts and deposits in, outlays and draws out",
         false,
         {v(0, 1, 20240301, z, 100), v(3, 1, 20240302, z, 50), v(1, 1, 20240303, 30, z), v(4, 1, 20240304, 5, z),
          v(8, 1, 20240305, 1, z)},
         114},
        {"a voucher of the day itself counts, a later one does not",
         false,
         {v(3, 1, 20240310, z, 40), v(3, 2, 20240311, z, 60)},
         40},
        {"a cheque does not count, a missing pay mode is cash, a deleted voucher is gone",
         false,
         {v(3, 1, 20240301, z, 40, 1), v(3, 2, 20240301, z, 7, std::nullopt), v(3, 3, 20240301, z, 9, 0, 1)},
         7},
        {"vendor vouchers left out when purchases keep off the cash box",
         false,
         {v(3, 1, 20240301, z, 500), v(6, 1, 20240301, 400, z), v(5, 1, 20240301, z, 20)},
         500},
        {"vendor vouchers counted when purchases move the cash box",
         true,
         {v(3, 1, 20240301, z, 500), v(6, 1, 20240301, 400, z), v(5, 1, 20240301, z, 20)},
         120},
        {"no setting row: purchases move the cash box", std::nullopt, {v(6, 1, 20240301, 400, z)}, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same voucher types and ids, and a sum would carry over from one case
        // to the next, so each starts from empty tables.
        ClearData();
        // An unset option leaves the table without a row, which is a different case from a stored
        // False: the last case expects -400, so a missing row has to act as True.
        if (c.purchaseAffectCashBox) SetPurchaseAffectCashBox(*c.purchaseAffectCashBox);
        for (const TVoucherSeed& s : c.vouchers) AddVoucher(s);
        // Counted after the case has stored its own setting, so that a difference below can only
        // come from CashAmount.
        const int settings = Count("Settings");
        EXPECT_EQ(ledger.CashAmount(20240310), c.cash);
        EXPECT_EQ(Count("Settings"), settings);  // reads the setting, writes nothing
    }
}

TEST_P(CashLedgerChecks, ValidateCashLedgerKeepsTheCashBoxAtOrAboveZero) {
    struct Case {
        const char* name;
        std::optional<TMonthRow> march;  // the latest cash month up to the voucher's
        int type;
        // Credits stand before debits here, the order in which ValidateCashLedger takes them and
        // the reverse of the voucher helper above.
        Currency credits, debits, cOld, dOld;
        bool useOld;
        bool valid;
    };
    const Currency z;
    // The month row holds cash on its debit side: 400 came in during the month and 400 is its
    // closing debit.
    const TMonthRow closes400{z, z, 400, z, 400, z};
    // The edited draw shows why the old amount matters: the month closes at 350 with the old draw
    // of 300 already taken, so 350 + 300 - 500 = 150 is left and the draw passes. Without giving
    // the 300 back it would come to -150.
    const Case cases[] = {
        {"a draw without any cash month", std::nullopt, 4, z, 10, z, z, false, false},
        {"a deposit without any cash month", std::nullopt, 3, 10, z, z, z, false, true},
        {"a draw of all the cash", closes400, 4, z, 400, z, z, false, true},
        {"a draw of one ten-thousandth more", closes400, 4, z, Cur("400.0001"), z, z, false, false},
        {"an edited draw whose old amount is already out", TMonthRow{z, z, 350, z, 350, z}, 4, z, 500, z, 300, true,
         true},
        {"a customer leveling voucher paying out without a cash month", std::nullopt, 2, z, 50, z, z, false, false},
        {"a customer leveling voucher taking in without a cash month", std::nullopt, 2, 50, z, z, z, false, true},
        {"a vendor leveling voucher paying out without a cash month", std::nullopt, 7, z, 50, z, z, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearData();
        if (c.march) SeedMonth("Cash_ledger", std::nullopt, 2024, 3, *c.march);
        // A later month is not considered.
        SeedMonth("Cash_ledger", std::nullopt, 2024, 5, {z, z, 9000, z, 9000, z});
        // No vouchers are seeded in this test, so the cash a draw is measured against can only
        // come from the month rows. A missing month counts as no cash, which refuses money going
        // out but not money coming in.
        EXPECT_EQ(ledger.ValidateCashLedger(c.credits, c.debits, c.cOld, c.dOld, 20240320, c.useOld, c.type), c.valid);
    }
}

TEST_P(CashLedgerChecks, TerminalCashIsCountedPerTerminalOrForAll) {
    const Currency z;
    auto v = [](int type, int id, Currency debits, Currency credits) {
        TVoucherSeed s;
        s.type = type, s.id = id, s.date = 20240301, s.debits = debits, s.credits = credits;
        return s;
    };
    // Terminal 1 holds 100 - 30 = 70 and terminal 2 holds 70 - 5 = 65. Ids repeat between types
    // and terminals here, so a voucher is told apart by terminal, type and id together.
    AddVoucher(v(0, 1, z, 100), "POS_Vouchers", 1);
    AddVoucher(v(4, 1, 30, z), "POS_Vouchers", 1);
    AddVoucher(v(3, 1, z, 70), "POS_Vouchers", 2);
    AddVoucher(v(1, 1, 5, z), "POS_Vouchers", 2);
    AddVoucher(v(2, 1, 99, z), "POS_Vouchers", 2);  // leveling moves no cash
    EXPECT_EQ(ledger.POSCashAmount(20240331, BuildPOSCriteria(1)), Currency(70));
    EXPECT_EQ(ledger.POSCashAmount(20240331, BuildPOSCriteria(2)), Currency(65));
    // Empty criteria set no limit to one terminal, so the answer is the sum of both, 70 + 65.
    EXPECT_EQ(ledger.POSCashAmount(20240331, {}), Currency(135));
    // All the vouchers are dated 1 March, so the last day of February must still come to zero.
    EXPECT_EQ(ledger.POSCashAmount(20240229, {}), z);
}

TEST_P(CashLedgerChecks, TerminalMonthsArePostedAndCheckedPerTerminal) {
    const Currency z;
    // The terminal is passed twice, as criteria and as a plain number. The scalar query below
    // checks that the new row carries the number, since the table held no row before.
    ASSERT_TRUE(ledger.POSDoUpdateCashLedger(2024, 3, 100, z, false, BuildPOSCriteria(4), 4)) << ledger.ErrorMsg;
    EXPECT_EQ(Db().Scalar("SELECT POS_id FROM POS_Cash_ledger").AsInt(), 4);
    EXPECT_EQ(MonthRow("POS_Cash_ledger", 4, 2024, 3), (TMonthRow{z, z, 100, z, 100, z}));
    // Another terminal has no cash of its own.
    EXPECT_FALSE(ledger.POSDoUpdateCashLedger(2024, 3, z, 10, true, BuildPOSCriteria(5), 5));
    // The refusal has to leave its text in ErrorMsg and no row behind: the next line expects no
    // month at all for terminal 5, not a month of zeros.
    EXPECT_EQ(ledger.ErrorMsg, ledger::NegativeCashText().arabic);
    EXPECT_EQ(MonthRow("POS_Cash_ledger", 5, 2024, 3), std::nullopt);
    // A back-dated posting shifts the terminal's later month only.
    ASSERT_TRUE(ledger.POSDoUpdateCashLedger(2024, 2, 20, z, false, BuildPOSCriteria(4), 4)) << ledger.ErrorMsg;
    // Only the carried balance moves: March now starts at 20, its own 100 stays as it was, and its
    // close goes from 100 to 120.
    EXPECT_EQ(MonthRow("POS_Cash_ledger", 4, 2024, 3), (TMonthRow{20, z, 100, z, 120, z}));

    // The receipts behind the two postings: the till's cash is held day by day from them.
    for (auto [number, date, amount] : {std::tuple{1, 20240201, 20}, std::tuple{2, 20240301, 100}})
        Db().Execute(
            "INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Deleted) "
            "VALUES (4, 0, ?, ?, 0, 0, ?, 0)",
            {number, date, amount});
    // 20 from February and 100 from March make 120 by 15 March, so a draw of 120 empties the till
    // and one ten-thousandth more is refused. Terminal 5 has no cash, so paying out 1 fails while
    // taking in 1 passes.
    EXPECT_TRUE(ledger.POSValidateCashLedger(z, 120, z, z, 20240315, false, 4, BuildPOSCriteria(4)));
    EXPECT_FALSE(ledger.POSValidateCashLedger(z, Cur("120.0001"), z, z, 20240315, false, 4, BuildPOSCriteria(4)));
    EXPECT_FALSE(ledger.POSValidateCashLedger(z, 1, z, z, 20240315, false, 2, BuildPOSCriteria(5)));
    EXPECT_TRUE(ledger.POSValidateCashLedger(1, z, z, z, 20240315, false, 3, BuildPOSCriteria(5)));
    ExpectSoundLedgers(Db());
}

// A cash box's vouchers, each posted to its month as a screen posts it, purchases keeping
// off the box; beside it the rule reckoned day by day over the same vouchers.
class CashBoxDays : public CashLedgerChecks {
protected:
    // One voucher in short form; Seed gives it an id. The pay mode is cash unless the list says
    // otherwise, as the last voucher of the first list does with 1.
    struct TCash {
        int type, date;
        Currency debits, credits;
        std::optional<int> payMode = 0;
    };
    // January deposits 100; February has no month; March draws on its first day and the
    // 10th (down to 5) and deposits on the 20th (50); April has no month; May draws 45 on
    // the 10th (down to 5) and deposits 100 on the 20th; June draws 5 on its last day
    // (100). A vendor's outlay and a cheque move no cash.
    const std::vector<TCash> months{{3, 20240105, 0, 100}, {4, 20240301, 80, 0},   {4, 20240310, 15, 0},
                                    {3, 20240320, 0, 45},  {4, 20240510, 45, 0},   {3, 20240520, 0, 100},
                                    {4, 20240630, 5, 0},   {6, 20240311, 1000, 0}, {4, 20240312, 1000, 0, 1}};
    // 100 in January; February draws 150 on the 10th, below zero until the 20th's deposit of
    // 100 (50).
    const std::vector<TCash> belowZero{{3, 20240105, 0, 100}, {3, 20240220, 0, 100}, {4, 20240210, 150, 0}};

    // Vouchers are posted in list order, and a posting that would take its month below zero is
    // refused. That is why the second list puts the February deposit ahead of the draw: the month
    // goes 200, then 50, whereas the draw first would meet 100 - 150 = -50. Keep that in mind when
    // adding to the lists.
    void Seed(const std::vector<TCash>& vouchers) {
        ClearData();
        seeded_ = vouchers;
        SetPurchaseAffectCashBox(false);
        // Numbered through the whole list and not per type, which keeps the ids distinct whatever
        // the mix of types.
        int id = 0;
        for (const TCash& v : vouchers) {
            TVoucherSeed seed;
            seed.type = v.type, seed.id = ++id, seed.date = v.date, seed.debits = v.debits, seed.credits = v.credits;
            seed.payMode = v.payMode;
            AddVoucher(seed);
            // Vouchers that move no cash are stored but not posted, so a check that wrongly
            // counted them would be off by 1000.
            if (Moves(v)) {
                ASSERT_TRUE(ledger.UpdateCashLedger(v.date, 0, v.credits, v.debits, false, false)) << ledger.ErrorMsg;
            }
        }
    }
    // Seed turns purchases off the cash box, and the lists use types 3, 4 and 6 only, so deposits
    // and draws with pay mode 0 are all that counts. A list with other types would need them added
    // here.
    static bool Moves(const TCash& v) { return v.payMode == 0 && (v.type == 3 || v.type == 4); }

    // From the earlier date on, no day may end below zero and below where it ended before.
    bool Reckoned(int32_t storedDate, Currency storedNet, int32_t newDate, Currency newNet) const {
        // A stored date of 0 stands for a new voucher and a new date of 0 for a deleted one. The
        // zero is taken out so that the first element is the earlier real date; at least one of
        // the two must be real, or the set would be empty when it is read.
        std::set<int32_t> days{storedDate, newDate};
        days.erase(0);
        const int32_t from = *days.begin();
        // Cash changes only on a voucher's date, so checking those days and the two dates of the
        // change covers the days in between as well.
        for (const TCash& v : seeded_) days.insert(v.date);
        for (int32_t day : days) {
            if (day < from) continue;
            Currency held;
            for (const TCash& v : seeded_)
                if (Moves(v) && v.date <= day) held += v.credits - v.debits;
            // Cash at the day's end if the change were made. Take the deposit of 45 moved from 20
            // March to 15 April and lowered to 34: on 10 May 5 is held, and 5 - 45 + 34 = -6, so
            // the change is refused.
            Currency replaced = held;
            if (storedDate != 0 && day >= storedDate) replaced -= storedNet;
            if (newDate != 0 && day >= newDate) replaced += newNet;
            // Both conditions are needed. With a day already at -50, lowering its draw from 150 to
            // 120 brings it to -20, still below zero but better than before, and that must pass.
            if (replaced < Currency() && replaced < held) return false;
        }
        return true;
    }

    // Nets are credits less debits, so a draw is negative. A date of 0 goes with a net of 0 and
    // means that side of the change does not exist.
    struct Case {
        const char* name;
        int32_t storedDate;
        Currency storedNet;
        int32_t newDate;
        Currency newNet;
        bool covered;
    };
    // Seeds once and then asks every case of the same data; the cases describe changes that are
    // never carried out.
    void Expect(const std::vector<TCash>& vouchers, const std::vector<Case>& cases) {
        Seed(vouchers);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Reckoned(c.storedDate, c.storedNet, c.newDate, c.newNet), c.covered);  // the table itself
            EXPECT_EQ(CashBoxCoversEveryDay(ledger, c.storedDate, c.storedNet, c.newDate, c.newNet), c.covered);
        }
        // Run after the checks, so it also shows that asking has left vouchers and month rows in
        // step. The purchase option matches the False that Seed stores.
        ExpectSoundLedgers(Db(), {.cashFromVouchersOnly = true, .purchaseAffectCashBox = false});
    }

private:
    std::vector<TCash> seeded_;
};

// A month's close alone would not do. A new draw of 6 on 1 March leaves 14 that day and lets March
// close at 44, yet on the 10th it makes 5 - 6 = -1, so the answer is no; a draw of 5 leaves
// exactly 0 there and passes.
TEST_P(CashBoxDays, AVoucherKeepsEveryLaterDayCovered) {
    // Where a stored voucher is replaced, its own amount is given back from its old date on. The
    // June draw of 5 moved to 10 August and raised to 105 leaves 100 + 5 - 105 = 0, and 106 leaves
    // -1.
    Expect(
        months,
        {
            {"a draw on a month's first day taking what its 10th needs", 0, 0, 20240301, -6, false},
            {"a draw on a month's first day leaving its 10th at nothing", 0, 0, 20240301, -5, true},
            {"a draw taking more than its own day holds", 0, 0, 20240301, -21, false},
            {"a draw before a day of its month lower than the month's close", 0, 0, 20240305, -10, false},
            {"a draw on a month's last day a later month's day cannot spare", 0, 0, 20240331, -6, false},
            {"a draw on a month's last day leaving a later month's day at nothing", 0, 0, 20240331, -5, true},
            {"a draw in a month with no row a later month cannot spare", 0, 0, 20240215, -6, false},
            {"a draw in a month with no row", 0, 0, 20240215, -5, true},
            {"a draw after the last month taking more than it closed at", 0, 0, 20240810, -101, false},
            {"a draw after the last month of all it closed at", 0, 0, 20240810, -100, true},
            {"a deposit", 0, 0, 20240101, 1, true},
            {"a draw raised on its day beyond what a later day spares", 20240310, -15, 20240310, -21, false},
            {"a draw raised on its day, later days left at nothing", 20240310, -15, 20240310, -20, true},
            {"a draw put off within its month", 20240310, -15, 20240331, -15, true},
            {"a draw brought forward past a month's low day", 20240510, -45, 20240301, -45, false},
            {"a deposit moved into a month with no row", 20240320, 45, 20240415, 45, true},
            {"a deposit moved and lowered so that a later month's day cannot spare", 20240320, 45, 20240415, 34, false},
            {"a deposit moved and lowered, a later month's day left at nothing", 20240320, 45, 20240415, 40, true},
            {"a deposit moved past a later month's low day", 20240320, 45, 20240515, 45, false},
            {"a deposit moved to a later month's last day", 20240520, 100, 20240630, 100, true},
            {"a deposit moved past the last month", 20240520, 100, 20240705, 100, true},
            {"a deposit made a draw and moved past the last month", 20240520, 100, 20240705, -1, false},
            {"a deposit made nothing and moved past the last month", 20240520, 100, 20240705, 0, true},
            {"a draw moved past the last month and raised beyond its close", 20240630, -5, 20240810, -106, false},
            {"a draw moved past the last month and raised to its close", 20240630, -5, 20240810, -105, true},
            {"a deposit deleted that a later month's day needs", 20240320, 45, 0, 0, false},
            {"a draw deleted", 20240310, -15, 0, 0, true},
        });
}

// The box ends 10 February at -50. A draw of 1 on 20 January would make that -51 and is refused,
// while putting the 150 off to the 12th only repeats -50 there and passes. Bringing it forward to
// the 5th fails, because that day held 100 before and would now end at -50.
TEST_P(CashBoxDays, ADayAlreadyBelowZeroBlocksOnlyWhatSinksItFurther) {
    Expect(belowZero, {
                          {"a draw before it", 0, 0, 20240120, -1, false},
                          {"a draw on it", 0, 0, 20240215, -1, false},
                          {"a draw after it, leaving nothing", 0, 0, 20240225, -50, true},
                          {"a deposit on it", 0, 0, 20240215, 1, true},
                          {"its draw lowered", 20240210, -150, 20240210, -120, true},
                          {"its draw put off", 20240210, -150, 20240212, -150, true},
                          {"its draw brought forward", 20240210, -150, 20240205, -150, false},
                          {"the deposit that ends it put off", 20240220, 100, 20240225, 100, false},
                      });
}

// A draw and a deposit of a few sizes on every third day from January to August, new or in
// place of a seeded voucher, agree with the day-by-day reckoning.
TEST_P(CashBoxDays, EveryDayAgreesWithTheDayByDayReckoning) {
    // The sizes sit on and just past round balances: 5 is exactly what the lowest days of the
    // first list hold, and the ten-thousandths catch a comparison that is off by the smallest
    // amounts.
    const Currency amounts[] = {Cur("-200"), Cur("-45.0001"), Cur("-5"), Cur("-0.0001"), Cur("40")};
    // The pair of zeros stands for a new voucher; the others must match a date and net in the list
    // beside them. That makes 8 x 11 x 5 x 4 = 1760 comparisons for the first list and 880 for the
    // second.
    for (const auto& [vouchers, stored] :
         {std::pair{
              months,
              std::vector<std::pair<int32_t, Currency>>{{0, 0}, {20240320, 45}, {20240510, -45}, {20240520, 100}}},
          std::pair{belowZero, std::vector<std::pair<int32_t, Currency>>{{0, 0}, {20240210, -150}}}}) {
        Seed(vouchers);
        // Steps of three from 1 reach 31 in each month, so numbers such as 20240231 occur too; the
        // reckoning only compares dates as numbers, and such a day simply falls after the rest of
        // its month.
        for (int32_t month = 202401; month <= 202408; ++month)
            for (int32_t day = 1; day <= 31; day += 3)
                for (const Currency net : amounts)
                    for (const auto& [storedDate, storedNet] : stored) {
                        const int32_t date = month * 100 + day;
                        SCOPED_TRACE(std::to_string(date) + " " + net.ToString() + " in place of " +
                                     std::to_string(storedDate));
                        // Stops at the first disagreement, which the trace names by date, net and
                        // replaced voucher, instead of listing hundreds that share one cause.
                        ASSERT_EQ(CashBoxCoversEveryDay(ledger, storedDate, storedNet, date, net),
                                  Reckoned(storedDate, storedNet, date, net));
                    }
    }
}

TALLYRA_DB_ENGINES(CashLedgerChecks);
// CashBoxDays inherits the fixture of CashLedgerChecks but not its tests, and a TEST_P suite runs
// only once it is instantiated, so each class has its own line.
TALLYRA_DB_ENGINES(CashBoxDays);

}  // namespace
