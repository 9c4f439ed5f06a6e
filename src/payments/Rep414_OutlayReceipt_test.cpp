// The outlay voucher print: the type picks the voucher, the amount in words, the payment
// vouchers' signature captions (not the receipts'), the right, and the layout against what
// the print reads in both languages.
#include "payments/Rep414_OutlayReceipt.h"

#include <gtest/gtest.h>

#include <map>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Both seeded vouchers carry number 12 and party id 5, one as a vendor and one as a customer, so
// only the type can tell them apart.
class OutlayPrint : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so without this check
        // the seeding would go on for a skipped test.
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        InsertVoucher(Db(), {.type = 6, .id = 12, .vendorId = 5, .debits = Money("1250.75"), .sourceId = 31});
        InsertVoucher(Db(), {.type = 1, .id = 12, .custId = 5, .debits = Money("40"), .remarks = "مرتجع"});
        // The two caption sets differ so that a print reading the receipts' set shows "Receipts
        // only". Places 2, 4 and 5 of the payment set stay empty for the signature test below.
        Ui().Run([&] {
            Module().SetupData.Audit_1 = {"Receipts only", "", "", "", ""};
            Module().SetupData.Audit_2 = {"Cashier", "", "Manager", "", ""};
        });
    }
};

TEST_P(OutlayPrint, TheTypePicksTheVoucherAndItsParty) {
    struct Case {
        int type;
        const char *party, *other, *amount, *words;
    };
    // The words are matched as a part of the page text: for 1,250.75 the expected piece stops at
    // "Fifty", before the fraction.
    for (const Case& c : {Case{6, "Al Noor Est.", "Omar", "1,250.75", "ONLY One Thousand And Two Hundreds And Fifty"},
                          Case{1, "Omar O'Hara", "Al Noor", "40.00", "ONLY Forty"}}) {
        SCOPED_TRACE(c.type);
        const TPrintRun run = RunPrint([&] { return PrintRep414(12, int16_t(c.type)); });
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* shown : {"Payment Voucher", c.party, c.amount, c.words, "Cashier", "Manager"})
            EXPECT_NE(run.text.find(shown), std::string::npos) << shown << "\n" << run.text;
        // The other party's name must be absent, since finding the right one alone would not show
        // that the wrong id 5 was kept out.
        EXPECT_EQ(run.text.find(c.other), std::string::npos) << run.text;
        EXPECT_EQ(run.text.find("Receipts only"), std::string::npos) << run.text;
    }
    Language(true);
    const TPrintRun run = RunPrint([] { return PrintRep414(12, 6); });
    ASSERT_TRUE(run.printed) << run.message;
    for (const char* shown : {"سند صرف", "مؤسسة النور", "فقط ألف ومائتان وخمسون"})
        EXPECT_NE(run.text.find(shown), std::string::npos) << shown << "\n" << run.text;
    // An empty string means no faults. Each language is named here, so the check does not depend
    // on the session's language set above.
    for (bool arabic : {true, false}) EXPECT_EQ(LayoutContractFaults([] { return Rep414Print(12, 6); }, arabic), "");
}

// An empty caption is an empty variable, and the layout drops its place.
TEST_P(OutlayPrint, AnEmptySignatureCaptionPrintsNothing) {
    // Checks the values handed to the layout, before any page is made. The settings' list maps by
    // place: its third entry, "Manager", arrives as "Audit_3". An ASSERT that fails in here leaves
    // only the lambda, and the test goes on below it.
    Ui().Run([] {
        const TDocumentPrint print = Rep414Print(12, 6);
        const std::optional<TPrintData> data = ReadPrintData(print);
        ASSERT_TRUE(data);
        const TPrintVariables variables = print.Variables(*data);
        std::map<std::string, std::string> byName;
        for (const auto& [name, value] : variables) byName[name] = value.ToText();
        EXPECT_EQ(byName["Audit_2"], "");
        EXPECT_EQ(byName["Audit_3"], "Manager");
    });
    const auto pages = PreparePrint([] { return Rep414Print(12, 6); });
    ASSERT_TRUE(pages);
    // The page model names its objects, so a dropped signature place can be seen by its missing
    // name; page text alone would look the same for an empty one.
    const std::string model = report::PageModelText(*pages);
    EXPECT_NE(model.find(" Audit1 |Cashier|"), std::string::npos) << model;
    for (const char* hidden : {" Audit2", " Audit4", " Audit5"}) EXPECT_EQ(model.find(hidden), std::string::npos);
}

TEST_P(OutlayPrint, WithoutTheRightNothingPrints) {
    // All four flags are off for this screen key, so the refusal comes although voucher 12 of type
    // 6 exists.
    Session().LoginStaff({{"Rep414_OutlayReceipt", false, false, false, false}});
    const TPrintRun refused = RunPrint([] { return PrintRep414(12, 6); });
    EXPECT_FALSE(refused.printed);
    EXPECT_EQ(refused.message, "You do not have permission to do this task");
    EXPECT_TRUE(refused.pdf.empty());
    LoginStaff();
    // Number 13 is never seeded. The staff login is renewed first, so that the message tells of
    // the missing voucher and not of the right.
    const TPrintRun missing = RunPrint([] { return PrintRep414(13, 6); });
    EXPECT_FALSE(missing.printed);
    EXPECT_EQ(missing.message, "No records.");
}

TALLYRA_DB_ENGINES(OutlayPrint);

}  // namespace
