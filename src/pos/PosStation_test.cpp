// A till screen on a computer that is no point of sale yet: the user is told what is
// missing, and one who may set it up is taken to the screen that does.
#include "pos/PosStation.h"

#include <gtest/gtest.h>

#include "common/Registries.h"
#include "pos/PosTestSupport.h"

using namespace tallyra;
using tallyra::testing::ShownForm;

namespace {

class PosStationTest : public tallyra::testing::PosTest {
protected:
    static constexpr const char* kNoStation =
        "This computer is not set up as a point of sale. Define its terminal in P.O.S → P.O.S, then choose it in "
        "Tools → Options → General (POS).";
    static constexpr const char* kCommands[] = {"PosInvoice", "POSReject", "POS_CashDeposit", "POS_CashDraw",
                                                "POS_BoxCheckOut"};
    static constexpr const char* kTillForms[] = {"PosInvoice", "POSReject", "POSCashDeposit", "POSCashDraw",
                                                 "POSBOXCheckOUT"};
    // The command run; the message it gave (answered with OK).
    std::string Run(const char* command) {
        Ui().Run([&] { CallRegisteredProc(command); });
        return TakeMessage();
    }
    void CloseShown(const char* form) {
        if (ui::TUniForm* f = ShownForm(Module(), form)) Ui().CloseForm(*f);
    }
    void DefineTills() { Db().Execute("Insert Into POS (POS_id, POS_name, Is_active) Values (1, 'Till 1', 1)"); }
    bool NoTillShown() {
        for (const char* form : kTillForms)
            if (ShownForm(Module(), form)) return false;
        return true;
    }
};

TEST_P(PosStationTest, EveryTillLeafSaysWhatIsMissingAndOpensItsSetting) {
    Module().SetupData.POSNo = 0;
    // Terminals are defined: the general settings are next, where this computer's is chosen.
    for (const char* command : kCommands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Run(command), kNoStation);
        EXPECT_TRUE(NoTillShown());
        EXPECT_NE(ShownForm(Module(), "GeneralOptions"), nullptr);
        CloseShown("GeneralOptions");
    }
    // None defined yet: the terminals' list comes first.
    Db().Execute("Delete From POS");
    EXPECT_EQ(Run("PosInvoice"), kNoStation);
    EXPECT_NE(ShownForm(Module(), "POSEdit"), nullptr);
    EXPECT_EQ(ShownForm(Module(), "GeneralOptions"), nullptr);
    CloseShown("POSEdit");

    // A cashier without the right to either setting reads the message and stays where he is.
    DefineTills();
    Session().LoginStaff({{"Settings_General", false, false, false, false}, {"POS_Edit", false, false, false, false}});
    EXPECT_EQ(Run("PosInvoice"), kNoStation);
    EXPECT_EQ(ShownForm(Module(), "GeneralOptions"), nullptr);
    Db().Execute("Delete From POS");
    EXPECT_EQ(Run("POSReject"), kNoStation);
    EXPECT_EQ(ShownForm(Module(), "POSEdit"), nullptr);
    EXPECT_TRUE(NoTillShown());

    // With the terminal chosen the till opens as before.
    DefineTills();
    Module().SetupData.POSNo = 1;
    EXPECT_EQ(Run("PosInvoice"), "");
    EXPECT_NE(ShownForm(Module(), "PosInvoice"), nullptr);
}

TALLYRA_DB_ENGINES(PosStationTest);

}  // namespace
