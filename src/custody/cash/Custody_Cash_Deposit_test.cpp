// The box's deposit: an amount of 0 is saved and posts 0, a number opens the deposit of
// that number whatever other kinds carry it, and the slip its save prints.
#include "custody/cash/Custody_Cash_Deposit.h"

#include <gtest/gtest.h>

#include "custody/cash/CustodyDeskTestSupport.h"
#include "testing/PrintedFigures.h"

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

// A deposit saved prints its slip: in English the firm's phone and fax under English
// captions, in both languages the custody typed for it and its amount in words.
TEST_P(CashDepositTest, TheSlipItsSavePrintsSpeaksTheSessionsLanguage) {
    Module().SetupData.FirmInfo.Phone = "0114567";
    Module().SetupData.FirmInfo.Fax = "0114568";
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Ui().Run([&] { Module().SetRTL(arabic); });
        auto* f = OpenForm<TCustodyCashDeposit>([] { ShowCustodyCashDeposit(0); });
        ASSERT_NE(f, nullptr);
        Type(f->xAmount, "1500");
        Type(f->xAsset_name, "Petty cash Laptop");
        std::string saved;
        const std::string text = ShownPdfText(Ui(), [&] { saved = Save(*f); });
        ASSERT_EQ(saved, "");
        ASSERT_FALSE(text.empty());
        // The reader moves an Arabic caption's colon to the other side of it.
        for (const char* caption : {"هاتف", "فاكس", "Phone:", "Fax:"}) {
            const bool english = *caption == 'P' || *caption == 'F';
            EXPECT_EQ(text.find(caption) != std::string::npos, english != arabic) << caption << "\n" << text;
        }
        EXPECT_NE(text.find("0114568"), std::string::npos) << text;
        EXPECT_NE(text.find("Petty cash Laptop"), std::string::npos) << text;
        EXPECT_EQ(AmountNamedInWords(text), Currency(1500)) << text;
        EXPECT_NE(text.find(arabic ? "ريال" : "Reyal"), std::string::npos) << text;
    }
    ExpectSoundCustody();
}

TALLYRA_DB_ENGINES(CashDepositTest);
