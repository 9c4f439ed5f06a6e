// The bank card: printed from the banks' editor with the current bank, in both languages,
// marked when the bank is not in use; refused without the right; nothing for a bank that
// does not exist.
#include "masterdata/Rep458_BankDetails.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/DataFrTools.h"
#include "masterdata/Bank_Edit.h"
#include "masterdata/MasterListsTestSupport.h"
#include "testing/PdfText.h"
#include "testing/ShippedResources.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

class BankCardTest : public tallyra::testing::MasterListsTest {
protected:
    void SetUp() override {
        MasterListsTest::SetUp();
        if (IsSkipped()) return;
        Conn().Db().Execute(
            "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE, Contact, Phone_1, Is_active) Values "
            "(1, 'RB', 'بنك الرياض', 'Riyad Bank', 'Salem', '011-4455', 1), "
            "(2, 'OB', 'بنك قديم', 'Old Bank', '', '', 0)");
    }
    // The shipped layouts in the program folder of the session made last.
    static void ShipLayouts(const TScreenSession& session) {
        std::filesystem::create_directories(session.ProgramFolder() / "Reports");
        for (const char* file : {"458.fr3", "458e.fr3"})
            std::filesystem::copy_file(tallyra::testing::ShippedResources() / "Reports" / file,
                                       session.ProgramFolder() / "Reports" / file);
    }
    static std::filesystem::path LastPdf(TScreenSession& session) {
        std::filesystem::path pdf;
        session.Ui().Run([&] { pdf = DataFrTools().LastFile(); });
        return pdf;
    }
    // Prints one bank's card in a session; the PDF's text, or "" when none was shown.
    static std::string Card(TScreenSession& session, int32_t bankId) {
        bool printed = false;
        std::filesystem::path pdf;
        session.Ui().Run([&] {
            printed = PrintRep458(bankId);
            pdf = DataFrTools().LastFile();
        });
        return printed ? tallyra::testing::PdfText(pdf) : "";
    }
};

}  // namespace

TEST_P(BankCardTest, PrintedFromTheEditorWithItsBank) {
    LoginStaff({{"Rep458_BankDetails", false, false, false, false}});
    ShipLayouts(Session());
    auto& f = Open<TBankEdit>();
    Ui().Click(f.btnCancel);
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnPrint);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_TRUE(LastPdf(Session()).empty());

    LoginStaff();
    Ui().Click(f.btnPrint);
    EXPECT_EQ(TakeMessage(), "");
    const std::string text = tallyra::testing::PdfText(LastPdf(Session()));
    EXPECT_NE(text.find("Riyad Bank"), std::string::npos) << text;
    EXPECT_EQ(text.find("Old Bank"), std::string::npos) << text;
}

TEST_P(BankCardTest, CardInBothLanguages) {
    struct Case {
        bool arabic;
        const char *title, *name, *inactive, *noRecords;
    };
    const Case cases[] = {
        {false, "Bank details", "Riyad Bank", "Inactive", "No records."},
        {true, "بيانات بنك", "بنك الرياض", "غير مفعل", "لاتوجد سجلات."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        TScreenSession session(Session(), c.arabic);
        session.LoginStaff();
        ShipLayouts(session);

        const std::string active = Card(session, 1);
        for (const char* shown : {c.title, c.name, "RB", "Salem", "011-4455"})
            EXPECT_NE(active.find(shown), std::string::npos) << shown << "\n" << active;
        EXPECT_EQ(active.find(c.inactive), std::string::npos) << active;
        EXPECT_NE(Card(session, 2).find(c.inactive), std::string::npos);

        // A bank that does not exist prints no empty card.
        const std::filesystem::path last = LastPdf(session);
        EXPECT_EQ(Card(session, 99), "");
        EXPECT_EQ(LastPdf(session), last);
        ASSERT_EQ(session.Ui().Dialogs().size(), 1u);
        EXPECT_EQ(session.Ui().Dialogs()[0].Text, c.noRecords);
        session.Ui().Answer(mrOk);
    }
}

TALLYRA_DB_ENGINES(BankCardTest);
