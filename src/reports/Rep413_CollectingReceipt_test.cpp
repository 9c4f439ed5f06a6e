// The receipt voucher: its layout by pay mode, the amount in words and the signature
// captions.
#include "reports/Rep413_CollectingReceipt.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class ReceiptPrint : public PrintTest {
protected:
    // A skip in the base SetUp ends only that function, so the flag is tested here before the
    // database is seeded.
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
    }
};

TEST_P(ReceiptPrint, TheVouchersPayModeChoosesTheLayout) {
    // One voucher and what its print must show. An empty detail marks the case where no layout
    // fits, and shows is then the message instead of a title.
    struct Case {
        Variant payMode;
        const char* shows;  // the layout's title, or the message when none fits
        const char* detail;
    };
    // Null and 0 must both give the cash layout. 7 lies outside 0 to 2, so it must give the
    // message and no print.
    const Case cases[] = {
        {Variant::Null(), "Cash Receipt", "In cash"},
        {0, "Cash Receipt", "In cash"},
        {1, "Cheque Receipt", "CHQ-778"},
        {2, "Card Receipt", "VISA"},
        {7, "Pay mode 7 has no receipt layout.", ""},
    };
    // The number is raised before use, so the five vouchers are 61 to 65 and no case meets the
    // voucher of another.
    int32_t id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        InsertVoucher(Db(), {.type = 5, .id = ++id, .vendorId = 5, .credits = 80, .payMode = c.payMode, .cardType = 1});
        const TPrintRun run = RunPrint([&] { return PrintRep413(id, 5); });
        // The refused case ends here, since there is no printed text for the checks below.
        if (!*c.detail) {
            EXPECT_FALSE(run.printed);
            EXPECT_EQ(run.message, c.shows);
            continue;
        }
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find(c.shows), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(c.detail), std::string::npos) << run.text;
        EXPECT_NE(run.text.find("Al Noor Est."), std::string::npos) << run.text;  // a vendor's receipt
    }
}

TEST_P(ReceiptPrint, TheAmountInWordsAndOnlyTheCaptionsGiven) {
    InsertVoucher(Db(), {.type = 0, .id = 70, .custId = 5, .credits = Money("1250.75"), .sourceId = 31});
    // Captions 1 and 3 are filled and 2, 4 and 5 are empty, so a gap in the middle is tested as
    // well as the end.
    Ui().Run([&] { Module().SetupData.Audit_1 = {"المحاسب", "", "Manager", "", ""}; });
    for (bool arabic : {false, true}) {
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep413(70, 0); });
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find(arabic ? "فقط ألف ومائتان وخمسون" : "ONLY One Thousand And Two Hundreds And Fifty"),
                  std::string::npos)
            << run.text;
        EXPECT_NE(run.text.find("1,250.75"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(arabic ? "عمر الحربي" : "Omar O'Hara"), std::string::npos) << run.text;
        // The captions come from the settings as one text each, so "Manager" is expected in both
        // languages.
        EXPECT_NE(run.text.find("Manager"), std::string::npos);
        // The invoice the receipt pays.
        EXPECT_NE(run.text.find("31"), std::string::npos);
    }
    // An empty caption prints nothing at all, not even its place.
    const auto pages = PreparePrint([] { return Rep413Print(70, 0); });
    // The model is read through this result, so the test must stop here when nothing was prepared.
    ASSERT_TRUE(pages);
    const std::string model = report::PageModelText(*pages);
    EXPECT_NE(model.find(" Audit1 |المحاسب|"), std::string::npos) << model;
    EXPECT_NE(model.find(" Audit3 |Manager|"), std::string::npos) << model;
    // The search is for the object's name alone, without its text, so a caption left in the model
    // with an empty text would fail too.
    for (const char* hidden : {" Audit2", " Audit4", " Audit5"}) EXPECT_EQ(model.find(hidden), std::string::npos);
}

// A TEST_P body runs only once its suite is instantiated, here for the database engines.
TALLYRA_DB_ENGINES(ReceiptPrint);

}  // namespace
