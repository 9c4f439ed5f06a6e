// The adjustment voucher: the type picks the voucher, and the party follows it.
#include "reports/Rep421_AdjustmentVoucher.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class AdjustmentPrint : public PrintTest {};

// Both vouchers have number 5 and both parties have id 5, so the type alone tells them apart. A
// print that ignored it would show the wrong name or amount.
TEST_P(AdjustmentPrint, VendorAdjustmentFiveIsNotTheCustomers) {
    SeedPrintParties(Db());
    InsertVoucher(Db(), {.type = 2, .id = 5, .custId = 5, .debits = 30, .remarks = "فرق سعر"});
    InsertVoucher(Db(), {.type = 7, .id = 5, .vendorId = 5, .credits = 70, .remarks = "خصم مكتسب"});
    // other is part of the name of the party that must not appear: "Omar" on the vendor's voucher,
    // "Al Noor" on the customer's.
    struct Case {
        int type;
        const char *party, *other, *label, *amount;
    };
    for (const Case& c :
         {Case{7, "Al Noor Est.", "Omar", "Vendor", "70.00"}, Case{2, "Omar O'Hara", "Al Noor", "Customer", "30.00"}}) {
        // The number stays 5 in both passes and only the type changes.
        const TPrintRun run = RunPrint([&] { return PrintRep421(5, c.type); });
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find(c.party), std::string::npos) << run.text;
        EXPECT_EQ(run.text.find(c.other), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(c.label), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(c.amount), std::string::npos) << run.text;
    }
    // The vendor's voucher again in Arabic: the party's name must follow the session, while the
    // remark prints as it was stored.
    Language(true);
    const TPrintRun run = RunPrint([] { return PrintRep421(5, 7); });
    EXPECT_NE(run.text.find("مؤسسة النور"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("خصم مكتسب"), std::string::npos) << run.text;
}

TALLYRA_DB_ENGINES(AdjustmentPrint);

}  // namespace
