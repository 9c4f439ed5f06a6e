// The day book's print: one day's vouchers, a deleted one without its amounts.
#include "reports/Rep_404.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class DayBookPrint : public PrintTest {};

// Of the five vouchers four belong to the printed day, so the count is 4 with the deleted one
// included, while the sums leave its amount out.
TEST_P(DayBookPrint, TheDaysVouchersWithoutTheDeletedOnesAmounts) {
    SeedPrintParties(Db());
    // Vouchers given no date take the seed's default, which has to be the day printed below,
    // 20240305.
    InsertVoucher(Db(), {.type = 0, .id = 3, .custId = 5, .credits = Money("100.25"), .sourceId = 9});
    InsertVoucher(Db(), {.type = 0, .id = 4, .custId = 5, .credits = Money("999.5"), .deleted = 1});
    // Has neither customer nor vendor; the query's left joins still keep the row, and its 40 is
    // needed for the debit total.
    InsertVoucher(Db(), {.type = 4, .id = 2, .debits = 40});
    InsertVoucher(Db(), {.type = 6, .id = 8, .vendorId = 5, .debits = Money("60.5")});
    InsertVoucher(Db(), {.type = 0, .id = 5, .date = 20240306, .custId = 5, .credits = 777});
    // The same rows serve both languages, since the query picks its name columns by the session's
    // language at each print.
    for (bool arabic : {false, true}) {
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep_404(20240305); });
        ASSERT_TRUE(run.printed) << run.message;
        const std::string& t = run.text;
        EXPECT_NE(t.find(arabic ? "سند قبض لعميل" : "Customer Collecting slip"), std::string::npos) << t;
        EXPECT_NE(t.find(arabic ? "مؤسسة النور" : "Al Noor Est."), std::string::npos) << t;
        EXPECT_EQ(t.find("999.50"), std::string::npos) << t;  // listed, without its amount
        EXPECT_EQ(t.find("777"), std::string::npos) << t;     // another day
        EXPECT_NE(t.find("100.25"), std::string::npos) << t;
        EXPECT_NE(t.find("100.50"), std::string::npos) << t;  // debits: 40 + 60.50
        EXPECT_NE(t.find(arabic ? "عدد السندات" : "Vouchers: 4"), std::string::npos) << t;
        EXPECT_NE(t.find("2024"), std::string::npos) << t;  // the day's title
    }
}

TALLYRA_DB_ENGINES(DayBookPrint);

}  // namespace
