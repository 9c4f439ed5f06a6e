// The day book's cash-box vouchers on roll paper: the deposit and the withdrawal of one
// number are two vouchers.
#include "reports/Rep_407.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"
#include "reports/Rep_408.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class CashBoxVoucherPrint : public PrintTest {};

// Both vouchers carry number 12, so a dataset that ignored the type would bring the other one's
// amount into the text.
TEST_P(CashBoxVoucherPrint, DepositAndWithdrawalOfOneNumberOnRollPaper) {
    InsertVoucher(Db(), {.type = 3, .id = 12, .credits = Money("500.75"), .remarks = "إيداع الصباح"});
    // Deleted, yet its 200.25 is still expected in print: here the amount stays and the text
    // "Deleted Document" marks the voucher, unlike in the day book's list.
    InsertVoucher(Db(), {.type = 4, .id = 12, .debits = Money("200.25"), .remarks = "سحب المساء", .deleted = 1});
    struct Case {
        std::function<bool()> print;
        std::function<TDocumentPrint()> describe;
        const char *amount, *other, *title;
        bool deleted;
    };
    const Case cases[] = {
        {[] { return PrintRep_407(12); }, [] { return Rep_407Print(12); }, "500.75", "200.25", "Cash deposit", false},
        {[] { return PrintRep_408(12); }, [] { return Rep_408Print(12); }, "200.25", "500.75", "Cash draw", true},
    };
    for (const Case& c : cases) {
        const TPrintRun run = RunPrint(c.print);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find(c.amount), std::string::npos) << run.text;
        EXPECT_EQ(run.text.find(c.other), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(c.title), std::string::npos) << run.text;
        // Compares two truths, so the mark must also be absent from the deposit.
        EXPECT_EQ(run.text.find("Deleted Document") != std::string::npos, c.deleted) << run.text;
        EXPECT_NE(run.text.find("ali"), std::string::npos) << run.text;  // the user who entered it
        // 80 mm wide, as long as its content.
        const auto pages = PreparePrint(c.describe);
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages->pages.size(), 1u);
        // Page sizes are in 1/96 inch: 80 mm gives 80 * 96 / 25.4, about 302.4. The height limit
        // of 120 mm is about 453.5.
        EXPECT_NEAR(pages->pages[0].width, 80 * 96 / 25.4, 0.1);
        EXPECT_LT(pages->pages[0].height, 120 * 96 / 25.4);
    }
}

TALLYRA_DB_ENGINES(CashBoxVoucherPrint);

}  // namespace
