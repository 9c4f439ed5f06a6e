// The adjustment: exactly one of a debit and a credit, posted to the custodian's ledger
// only, and the custodian shown by his Arabic name in both languages.
#include "custody/cash/Voucher_Adjust.h"

#include <gtest/gtest.h>

#include "custody/cash/CustodyDeskTestSupport.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Adds nothing to the base fixture; its own name is what groups these tests and lets them be
// instantiated per database engine.
class VoucherAdjustTest : public CustodyDeskTest {};

}  // namespace

// Each case opens a fresh adjustment for custodian 7, so the ledger totals at the end are the sum
// of the accepted cases alone.
TEST_P(VoucherAdjustTest, ExactlyOneOfTheTwoAmountsAdjustsTheCustodianAlone) {
    const char* const refused = "Please enter debits or credits correctly but not both of them.";
    struct Case {
        const char *debits, *credits, *message;
    };
    int saved = 0;
    for (const Case& c : {Case{"50", "0", ""}, Case{"0", "30", ""}, Case{"50", "50", refused}, Case{"0", "0", refused},
                          Case{"", "", refused}, Case{"0", "-50", refused}}) {
        SCOPED_TRACE(std::string(c.debits) + "/" + c.credits);
        auto* f = OpenForm<TVoucherAdjust>([] { ShowVoucherAdjust(0, 7); });
        ASSERT_NE(f, nullptr);
        Type(f->xAmount, c.debits);
        Type(f->xCredits, c.credits);
        EXPECT_EQ(Save(*f), c.message);
        // A refused form stays open with its entry, so it is cancelled before the next case opens
        // another.
        if (*c.message)
            Ui().Click(f->btnCancel_db);
        else
            ++saved;
        EXPECT_EQ(Count("Voucher_type = 2"), saved);
    }
    // The date is an integer in year, month, day order: 20240409 / 10000 gives 2024, and 20240409
    // / 100 % 100 gives 4.
    const int32_t today = DateToInt(Now());
    // The 50 comes from the first case and the 30 from the second; a refused case that posted
    // would change one of them.
    EXPECT_EQ(Moves(7, today / 10000, today / 100 % 100), std::make_pair(Currency(50), Currency(30)));
    EXPECT_EQ(Db().Scalar("Select Count(*) From cCash_ledger").AsInt(), 0);
    ExpectSoundCustody();
}

TEST_P(VoucherAdjustTest, TheCustodianShowsByHisArabicNameInEitherLanguage) {
    auto* f = OpenForm<TVoucherAdjust>([] { ShowVoucherAdjust(0, 0); });
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->xPay_method.Visible());
    // Latin letters find the custodian, yet the field must show the Arabic name.
    ChooseCustodian(*f, "mon");
    EXPECT_EQ(f->xCustName.Text(), "منى");
    EXPECT_EQ(Field(*f, "Cust_id").AsInt(), 8);
}

TALLYRA_DB_ENGINES(VoucherAdjustTest);
