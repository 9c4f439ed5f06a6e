// A list the database cannot read, over screens of several folders: the user's box reads the
// plain failure text in the session's language, never the database's words nor the
// statement; those go to the program's log. The failure is a real one: the table the screen
// reads is renamed away in the test's own database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "custody/cash/Cash_Book.h"
#include "custody/cash/Vouchers_Preview.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Text.h"
#include "shell/GroupsUsersSec.h"
#include "testing/AppLogText.h"
#include "testing/ScreenFixture.h"
#include "webshop/Book_Customers_Delivery_List.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class FailureBoxes : public ScreenTest {
protected:
    template <class F>
    F& Shown() {
        for (ui::TUniForm* f : Module().ShownForms())
            if (auto* form = dynamic_cast<F*>(f)) return *form;
        throw std::runtime_error("the screen is not shown");
    }
    // Every box shown since the last call, answered.
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> texts;
        for (const auto& d : Ui().Dialogs()) texts.push_back(d.Text);
        while (!Ui().Dialogs().empty()) Ui().Answer(Ui().Dialogs().back().Buttons.front());
        return texts;
    }
};

}  // namespace

TEST_P(FailureBoxes, TheUserReadsThePlainFailureTextAndTheLogTheDatabasesWords) {
    struct Case {
        const char* screen;
        const char* table;  // the table the screen reads, renamed away
        std::function<void()> act;
    };
    const Case cases[] = {
        {"cash book", "cVouchers", [&] { Ui().Run([] { ShowCashBook(); }); }},
        {"custody vouchers", "cVouchers",
         [&] {
             Ui().Run([] { ShowVouchersPreview(); });
             Ui().Click(Shown<TVouchersPreview>().btnFind);
         }},
        {"groups and users", "secUsers", [&] { Ui().Run([] { ShowGroupsUsersSec(); }); }},
        {"web orders to deliver", "LDeliveryState", [&] { Ui().Run([] { ShowBookCustomersDeliveryList(); }); }},
    };
    LoginStaff();
    for (const Case& c : cases) {
        for (bool arabic : {false, true}) {
            SCOPED_TRACE(std::string(c.screen) + (arabic ? " (Arabic)" : " (English)"));
            Ui().Run([&] { Module().SetRTL(arabic); });
            const size_t logBefore = AppLogText(Session()).size();
            const std::vector<ui::TUniForm*> before = Module().ShownForms();
            Conn().Db().ExecuteDirect(std::string("Alter Table ") + c.table + " Rename To Gone_table");
            c.act();
            Conn().Db().ExecuteDirect(std::string("Alter Table Gone_table Rename To ") + c.table);
            const std::vector<std::string> shown = TakeMessages();
            ASSERT_FALSE(shown.empty());
            for (const std::string& text : shown) {
                EXPECT_EQ(text, FailureText().Text(arabic));
                EXPECT_EQ(LowerAscii(text).find("select"), std::string::npos) << text;
            }
            // The log counts a line repeated within a minute instead of writing it again: the
            // second language's failure may add only its count.
            const std::string logged = LowerAscii(AppLogText(Session()));
            EXPECT_NE(logged.find(LowerAscii(c.table), arabic ? 0 : logBefore), std::string::npos) << logged;
            for (ui::TUniForm* f : Module().ShownForms())
                if (std::find(before.begin(), before.end(), f) == before.end()) Ui().Run([f] { f->Close(); });
        }
    }
}

TALLYRA_DB_ENGINES(FailureBoxes);
