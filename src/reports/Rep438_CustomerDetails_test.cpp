// The customer card, printed from the customers screen with the customer it shows.
#include "reports/Rep438_CustomerDetails.h"

#include <gtest/gtest.h>

#include "masterdata/Cust_Edit.h"
#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CustomerCardPrint : public PrintTest {};

TEST_P(CustomerCardPrint, TheScreensPrintShowsItsCustomer) {
    SeedPrintParties(Db());
    // Inactive, and with a login and a hash filled in, so that the card has something to mark and
    // something to leave out.
    Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Class_id, EMail, Is_active, User_name, "
        "User_pass) Values (6, 'C6', 'سالم', 'Salem', 1, 'salem@example.com', 0, 'salem-login', 'secret-hash')");
    Language(true);
    TCustEdit* f = nullptr;
    // The form is opened inside the session's run, and its pointer is carried out for the steps
    // that follow.
    Ui().Run([&] { f = &OpenCustEdit(); });
    ASSERT_NE(f, nullptr);
    // Two customers in turn on one open form show that the print follows the record on screen, not
    // the first one loaded.
    for (int32_t id : {5, 6}) {
        Ui().Run([&] { f->LocateRecord(id); });
        std::filesystem::path pdf;
        // Pressing the button also covers the callback registered at start-up, which a direct call
        // to PrintRep438 would pass by.
        Ui().Click(f->btnPrint);
        Ui().Run([&] { pdf = DataFrTools().LastFile(); });
        EXPECT_EQ(TakeMessage(), "");
        ASSERT_TRUE(std::filesystem::exists(pdf)) << id;
        const std::string text = PdfText(pdf);
        EXPECT_NE(text.find(id == 5 ? "عمر الحربي" : "سالم"), std::string::npos) << text;
        EXPECT_NE(text.find("جملة"), std::string::npos) << text;  // the class in Arabic
        // Customer 6 is no longer active; the login never reaches the card.
        EXPECT_EQ(text.find("غير نشط") != std::string::npos, id == 6) << text;
        EXPECT_EQ(text.find("salem-login"), std::string::npos);
    }
    // In English the class comes from Name_e, so the same class now reads Wholesale.
    Language(false);
    const TPrintRun run = RunPrint([] { return PrintRep438(6); });
    ASSERT_TRUE(run.printed) << run.message;
    for (const char* shown : {"InActive", "Wholesale", "salem@example.com", "C6"})
        EXPECT_NE(run.text.find(shown), std::string::npos) << shown << "\n" << run.text;
}

TALLYRA_DB_ENGINES(CustomerCardPrint);

}  // namespace
