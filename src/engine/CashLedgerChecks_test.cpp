#include "engine/CashLedgerTestSupport.h"
#include "engine/CashLedgerTexts.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CashLedgerChecks : public CashLedgerTest {};

TEST_P(CashLedgerChecks, CashAmountCountsTheCashVouchersUpToTheDay) {
    struct Case {
        const char* name;
        std::optional<bool> purchaseAffectCashBox;  // unset: no setting row
        std::vector<TVoucherSeed> vouchers;
        Currency cash;
    };
    auto v = [](int type, int id, int date, Currency debits, Currency credits, std::optional<int> payMode = 0,
                int deleted = 0) {
        TVoucherSeed s;
        s.type = type, s.id = id, s.date = date, s.debits = debits, s.credits = credits, s.payMode = payMode;
        s.deleted = deleted;
        return s;
    };
    const Currency z;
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
        ClearData();
        if (c.purchaseAffectCashBox) SetPurchaseAffectCashBox(*c.purchaseAffectCashBox);
        for (const TVoucherSeed& s : c.vouchers) AddVoucher(s);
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
        Currency credits, debits, cOld, dOld;
        bool useOld;
        bool valid;
    };
    const Currency z;
    const TMonthRow closes400{z, z, 400, z, 400, z};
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
    AddVoucher(v(0, 1, z, 100), "POS_Vouchers", 1);
    AddVoucher(v(4, 1, 30, z), "POS_Vouchers", 1);
    AddVoucher(v(3, 1, z, 70), "POS_Vouchers", 2);
    AddVoucher(v(1, 1, 5, z), "POS_Vouchers", 2);
    AddVoucher(v(2, 1, 99, z), "POS_Vouchers", 2);  // leveling moves no cash
    EXPECT_EQ(ledger.POSCashAmount(20240331, BuildPOSCriteria(1)), Currency(70));
    EXPECT_EQ(ledger.POSCashAmount(20240331, BuildPOSCriteria(2)), Currency(65));
    EXPECT_EQ(ledger.POSCashAmount(20240331, {}), Currency(135));
    EXPECT_EQ(ledger.POSCashAmount(20240229, {}), z);
}

TEST_P(CashLedgerChecks, TerminalMonthsArePostedAndCheckedPerTerminal) {
    const Currency z;
    ASSERT_TRUE(ledger.POSDoUpdateCashLedger(2024, 3, 100, z, false, BuildPOSCriteria(4), 4)) << ledger.ErrorMsg;
    EXPECT_EQ(Db().Scalar("SELECT POS_id FROM POS_Cash_ledger").AsInt(), 4);
    EXPECT_EQ(MonthRow("POS_Cash_ledger", 4, 2024, 3), (TMonthRow{z, z, 100, z, 100, z}));
    // Another terminal has no cash of its own.
    EXPECT_FALSE(ledger.POSDoUpdateCashLedger(2024, 3, z, 10, true, BuildPOSCriteria(5), 5));
    EXPECT_EQ(ledger.ErrorMsg, ledger::NegativeCashText().arabic);
    EXPECT_EQ(MonthRow("POS_Cash_ledger", 5, 2024, 3), std::nullopt);
    // A back-dated posting shifts the terminal's later month only.
    ASSERT_TRUE(ledger.POSDoUpdateCashLedger(2024, 2, 20, z, false, BuildPOSCriteria(4), 4)) << ledger.ErrorMsg;
    EXPECT_EQ(MonthRow("POS_Cash_ledger", 4, 2024, 3), (TMonthRow{20, z, 100, z, 120, z}));

    EXPECT_TRUE(ledger.POSValidateCashLedger(z, 120, z, z, 20240315, false, 4, BuildPOSCriteria(4)));
    EXPECT_FALSE(ledger.POSValidateCashLedger(z, Cur("120.0001"), z, z, 20240315, false, 4, BuildPOSCriteria(4)));
    EXPECT_FALSE(ledger.POSValidateCashLedger(z, 1, z, z, 20240315, false, 2, BuildPOSCriteria(5)));
    EXPECT_TRUE(ledger.POSValidateCashLedger(1, z, z, z, 20240315, false, 3, BuildPOSCriteria(5)));
    ExpectSoundLedgers(Db());
}

TALLYRA_DB_ENGINES(CashLedgerChecks);

}  // namespace
