// Every staff command of the program is refused to visitors and customers, and a staff
// screen made by other means closes at once. The table is the registry itself: this
// executable links every folder of screens, so it grows with every screen.
#include <gtest/gtest.h>

#include "common/FormSetup.h"
#include "common/Registries.h"
#include "common/UserRights.h"
#include "testing/ScreenFixture.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// A staff screen as the screens are written: gate, right to open, set-up.
class TGateTestScreen : public TUniForm {
public:
    explicit TGateTestScreen(TUniMainModule& m) : TUniForm(m, "GateTestScreen") {
        StaffGate(*this);
        CheckOpenPermission("Gate_Test_Screen");
        Setup.Caption(*this, "شاشة الاختبار", "Test screen").Caption(btnClose, "إغلاق", "Close");
        btnClose.OnClick = [this] { Close(); };
        InitUniForm(*this, Setup);
    }
    TUniButton btnClose{*this, "btnClose"};
    TFormSetup Setup{*this};
};

const TRegistrar registration([] {
    RegisterScreen("Gate_Test_Screen", "Test screen", "شاشة الاختبار");
    RegisterProc("GateTestScreen", [] { UniMainModule().Form<TGateTestScreen>().Show(); });
});

class ScreenGate : public tallyra::testing::ScreenTest {
protected:
    // Runs the command; true when a form other than the message boxes opened.
    bool RunCommand(const std::string& name) {
        size_t before = Module().ShownForms().size() - Ui().Dialogs().size();
        Ui().Run([&] { CallRegisteredProc(name); });
        return Module().ShownForms().size() - Ui().Dialogs().size() > before;
    }
};

}  // namespace

TEST_P(ScreenGate, StaffCommandsAreRefusedToVisitorsAndCustomers) {
    const std::string refusal = "You do not have permission to do this task";
    for (bool customer : {false, true}) {
        if (customer) LoginCustomer();
        for (const ProcListItemRec& proc : Registries().Procs()) {
            if (proc.Audience != TProcAudience::Staff) continue;
            SCOPED_TRACE(proc.Proc_Name + (customer ? " (customer)" : " (visitor)"));
            EXPECT_FALSE(RunCommand(proc.Proc_Name));
            ASSERT_EQ(Ui().Dialogs().size(), 1u);
            EXPECT_EQ(Ui().Dialogs()[0].Text, refusal);
            Ui().Answer(mrOk);
        }
    }
}

TEST_P(ScreenGate, TestScreenOpensForStaffInBothLanguages) {
    LoginStaff();
    EXPECT_TRUE(RunCommand("gatetestscreen"));
    auto& f = Module().Form<TGateTestScreen>();
    EXPECT_EQ(f.Caption(), "Test screen");
    EXPECT_EQ(f.btnClose.Caption(), "Close");
    EXPECT_FALSE(f.RTL());
    Ui().Click(f.btnClose);

    tallyra::testing::TScreenSession arabic(GetParam(), true);
    arabic.LoginStaff();
    auto& g = arabic.Open<TGateTestScreen>();
    EXPECT_EQ(g.Caption(), "شاشة الاختبار");
    EXPECT_EQ(g.btnClose.Caption(), "إغلاق");
    EXPECT_TRUE(g.RTL());
}

TEST_P(ScreenGate, StaffScreenClosesWithoutAStaffLoginOrTheOpenRight) {
    // Made directly, not through the command: the gate still closes it.
    for (bool customer : {false, true}) {
        if (customer) LoginCustomer();
        EXPECT_THROW(Open<TGateTestScreen>(), std::runtime_error);
        EXPECT_TRUE(Ui().Dialogs().empty());  // silently
    }
    LoginStaff({{"Gate_Test_Screen", false, true, true, true}});
    EXPECT_FALSE(RunCommand("GateTestScreen"));
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "You do not have permission to do this task");
}

TALLYRA_DB_ENGINES(ScreenGate);
