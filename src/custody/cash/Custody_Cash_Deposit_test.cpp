// The box's deposit: an amount of 0 is saved and posts 0, and a number opens the deposit
// of that number whatever other kinds carry it.
#include "custody/cash/Custody_Cash_Deposit.h"

#include <gtest/gtest.h>

#include "custody/cash/CustodyDeskTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CashDepositTest : public CustodyDeskTest {};

}  // namespace

TEST_P(CashDepositTest, AZeroDepositIsSavedAndANumberOpensItsOwnKind) {
    auto* f = OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); });
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->xCustName.Visible());
    EXPECT_FALSE(f->xPay_method.Visible());
    EXPECT_EQ(Save(*f), "");
    EXPECT_EQ(Count("Voucher_type = 3 And Credits = 0"), 1);
    ExpectSoundCustody();

    // Collecting slip 2 and outlay slip 2 beside deposit 2.
    for (int i = 0; i < 2; ++i) {
        Seed({.kind = 1, .cust = 7, .debits = 70, .custody = "handed"});
        Seed({.kind = 0, .cust = 7, .credits = 70, .custody = "collected"});
    }
    ASSERT_EQ(Seed({.kind = 3, .credits = 35, .custody = "deposited"}), 2);
    f = OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(2); });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xAsset_name.Text(), "deposited");
    EXPECT_EQ(f->xAmount.Text(), "35");
}

TALLYRA_DB_ENGINES(CashDepositTest);
