// The sales invoice: its own store's lines, the cash customer, a two-page invoice read
// back in both languages, and the page model of each language as a golden file.
#include "reports/Rep422_SalesInvoice.h"

#include <gtest/gtest.h>

#include "common/Registries.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/rtl/Text.h"
#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class SalesInvoicePrint : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
    }
    // Counts matches that do not overlap, going on after the end of each one. The text sought must
    // not be empty, or the position would never advance.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
        return n;
    }
};

TEST_P(SalesInvoicePrint, InvoiceNineOfEachStoreAndTheCashCustomer) {
    // Customer 5 owes 36.50 with nothing paid. The same number in store 2 is a cash sale to
    // customer 0, 4 x 10 = 40, fully paid.
    InsertInvoice(Db(), 1, 9, 5, Money("36.50"), 0);
    InsertInvoiceLine(Db(), 1, 9, 1, "A1", 2, Money("20"), Money("1.25"), Money("0.5"));
    InsertInvoice(Db(), 2, 9, 0, 40, 40);
    InsertInvoiceLine(Db(), 2, 9, 1, "A2", 4, 10);
    for (bool arabic : {false, true}) {
        Language(arabic);
        const TPrintRun first = RunPrint([] { return PrintRep422(1, 9); });
        ASSERT_TRUE(first.printed) << first.message;
        EXPECT_NE(first.text.find(arabic ? "سكر أبيض" : "White sugar"), std::string::npos) << first.text;
        // The rice is on store 2's invoice 9 only, so finding it here would mean the store was
        // ignored.
        EXPECT_EQ(first.text.find(arabic ? "أرز بسمتي" : "Basmati rice"), std::string::npos) << first.text;
        EXPECT_NE(first.text.find(arabic ? "المخزن الرئيسي" : "Main store"), std::string::npos) << first.text;
        // The area's name is one text for both languages, so it is expected in each pass.
        EXPECT_NE(first.text.find("الرياض"), std::string::npos) << first.text;
        // Gross = (20 - 1.25 - 0.5) x 2; remaining = 36.50 - 0.
        EXPECT_GE(Count(first.text, "36.50"), 3) << first.text;

        const TPrintRun second = RunPrint([] { return PrintRep422(2, 9); });
        ASSERT_TRUE(second.printed) << second.message;
        EXPECT_NE(second.text.find(arabic ? "أرز بسمتي" : "Basmati rice"), std::string::npos) << second.text;
        EXPECT_EQ(second.text.find(arabic ? "سكر أبيض" : "White sugar"), std::string::npos) << second.text;
        // Customer 0, the cash customer: no area, and no English name.
        EXPECT_EQ(second.text.find("الرياض"), std::string::npos) << second.text;
        EXPECT_EQ(second.text.find("Cash customer"), std::string::npos) << second.text;
        // The customer's Arabic name is looked for in the Arabic pass only.
        if (arabic) {
            EXPECT_NE(second.text.find("عميل نقدي"), std::string::npos) << second.text;
        }
    }
}

TEST_P(SalesInvoicePrint, TwoPagesReadBackInBothLanguages) {
    // One line of 1,250.75 and 44 lines of 10.00 each.
    InsertInvoice(Db(), 1, 20, 5, Money("1690.75"), Money("1000"));
    InsertInvoiceLine(Db(), 1, 20, 1, "A2", 1, Money("1250.75"));
    // Rows 2 to 45 make 44 lines, enough to force a second page. With the first line the net is
    // 1,250.75 + 440.00 = 1,690.75, and 690.75 remains after the 1,000 paid.
    for (int row = 2; row <= 45; ++row) InsertInvoiceLine(Db(), 1, 20, row, "A1", 1, 10);
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep422(1, 20); });
        ASSERT_TRUE(run.printed) << run.message;
        // The count must be exact, because each page is searched below for its "of 2".
        ASSERT_EQ(run.pages.size(), 2u) << run.text;
        const std::string sugar = arabic ? "سكر أبيض" : "White sugar", rice = arabic ? "أرز بسمتي" : "Basmati rice";
        // Item names in their logical order, numbers and dates as written.
        EXPECT_EQ(Count(run.text, sugar), 44) << run.text;
        EXPECT_NE(run.text.find("1,250.75"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(arabic ? "2024/03/05" : "05/03/2024"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find("1,690.75"), std::string::npos) << run.text;  // net
        EXPECT_NE(run.text.find("690.75"), std::string::npos) << run.text;    // remaining
        // The range holds the Arabic presentation forms, code points for letters already shaped.
        // The text read back must have the plain letters instead, or a search for an Arabic word
        // would miss it.
        for (char16_t c : Utf8ToUtf16(run.text))
            ASSERT_FALSE(c >= 0xFB50 && c <= 0xFEFF) << "presentation form " << int(c);
        // Each page's total is the gross of its own lines.
        for (const std::string& page : run.pages) {
            // The expected total is worked out from what the page itself shows, so the test does
            // not depend on where the page breaks.
            const int tens = Count(page, sugar);
            // In cents: 1000 for each sugar line and 125075 for the rice line if it is on this
            // page. A page with the rice and 30 sugar lines would give 155075.
            const int64_t cents = int64_t(tens) * 1000 + (Count(page, rice) ? 125075 : 0);
            // The raw value counts ten-thousandths, hence cents times 100: 155075 cents become
            // 1550.75.
            const std::string total = Currency::FromRaw(cents * 100).ToFixed(2);
            // Puts in the thousands comma by hand. The last six characters are three digits, the
            // point and two decimals, so "1550.75" becomes "1,550.75" and "440.00" stays as it is.
            // One comma is enough for totals below a million.
            const std::string shown =
                total.size() > 6 ? total.substr(0, total.size() - 6) + "," + total.substr(total.size() - 6) : total;
            EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
            EXPECT_NE(page.find(arabic ? "من 2" : "of 2"), std::string::npos) << page;
        }
    }
}

TEST_P(SalesInvoicePrint, PageModelsMirrorTheColumns) {
    InsertInvoice(Db(), 1, 9, 5, Money("36.50"), 10);
    InsertInvoiceLine(Db(), 1, 9, 1, "A1", 2, Money("20"), Money("1.25"), Money("0.5"));
    // Indexed by the language flag: 0 is English, 1 is Arabic.
    std::string models[2];
    for (bool arabic : {true, false}) {
        Language(arabic);
        const auto pages = PreparePrint([] { return Rep422Print(1, 9); });
        // Stops before the result is dereferenced when nothing was prepared.
        ASSERT_TRUE(pages);
        models[arabic] = report::PageModelText(*pages);
        // One model for both engines: the golden is the SQLite run's.
        if (GetParam() == EngineParam::Sqlite)
            report::testing::ExpectGolden(report::testing::TestData(arabic ? "422.golden.txt" : "422e.golden.txt"),
                                          models[arabic]);
    }
    EXPECT_EQ(models[0].empty(), false);
    // Compares left edges of the boxes. In English the item stands left of the gross, and in
    // Arabic right of it, for both pairs of boxes. If only one pair were mirrored, captions and
    // values would no longer line up.
    const auto left = report::testing::BoxLeft;
    EXPECT_LT(left(models[0], "hItem"), left(models[0], "hGross"));
    EXPECT_GT(left(models[1], "hItem"), left(models[1], "hGross"));
    EXPECT_LT(left(models[0], "Item"), left(models[0], "Gross"));
    EXPECT_GT(left(models[1], "Item"), left(models[1], "Gross"));
}

TEST_P(SalesInvoicePrint, NoDesignerRunsInTheBrowser) {
    // Goes through the registry by name, so this also shows that the command was registered.
    Ui().Run([] { CallRegisteredProc("DesignRep422"); });
    EXPECT_EQ(TakeMessage(), "No report designer runs in a browser.");
}

TALLYRA_DB_ENGINES(SalesInvoicePrint);

}  // namespace
