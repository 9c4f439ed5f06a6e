// The depreciation table: where each asset's schedule stands on a day, the quantity
// removed, and the PDF.
#include "custody/reports/C_Rep_418.h"

#include <gtest/gtest.h>

#include "custody/reports/AssetReportsTestSupport.h"
#include "engine/BusinessRuleAudit.h"

using namespace tallyra;
using namespace tallyra::testing;
using Texts = std::vector<std::string>;

namespace {

class DepreciationTable : public AssetPrintTest {};

}  // namespace

TEST_P(DepreciationTable, ShowsTheLatestPeriodUpToTheDay) {
    struct Case {
        int32_t day;
        Texts value, depreciation;  // assets 1 to 5
    };
    // Before any period: the start value and nothing depreciated. Within the schedule: the
    // latest period's figures (the first period's would be 2000 / 1000 for the laptop all
    // the time). The re-planned server shows its own remaining value. A removal saved
    // without confirmation has no effect, so the laptop's counts for nothing.
    Db().Execute(
        "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values "
        "(1, 2, 20240301, 0, 1, 0)");
    // The server's first period (700) was planned for its four pieces: from the removal of one
    // in June 2023 until the next period, three quarters of it remain. The printer is worth
    // nothing from its sale in March 2024 on.
    for (const Case& c : {Case{20221231, {"3000", "800", "600", "150", "1000"}, {"0", "0", "0", "0", "0"}},
                          Case{20230301, {"2000", "800", "600", "150", "700"}, {"1000", "0", "0", "0", "300"}},
                          Case{20230615, {"2000", "800", "600", "150", "525"}, {"1000", "0", "0", "0", "300"}},
                          Case{20240615, {"1000", "800", "0", "150", "300"}, {"2000", "0", "0", "0", "525"}},
                          Case{20250101, {"0", "800", "0", "150", "75"}, {"3000", "0", "0", "0", "750"}}}) {
        SCOPED_TRACE(c.day);
        const TPrintData table = Read([&] { return C_Rep418Print(c.day); });
        EXPECT_EQ(Column(table, "db", "Asset_id"), (Texts{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(Column(table, "db", "c_Value"), c.value);
        EXPECT_EQ(Column(table, "db", "total_dep"), c.depreciation);
        EXPECT_EQ(Column(table, "db", "Rem_Qty"), (Texts{"0", "0", "0", "0", "1"}));
    }
    for (bool arabic : {true, false})
        EXPECT_EQ(LayoutContractFaults([] { return C_Rep418Print(20240615); }, arabic), "");
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Db())), "");
}

TEST_P(DepreciationTable, PrintsInBothLanguages) {
    for (bool arabic : {true, false}) {
        Language(arabic);
        const TPrintRun run = RunPrint([] { return RunDocumentPrint(C_Rep418Print(20240615)); });
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text : {arabic ? "الكمية" : "Asset table report", arabic ? "القيمة الحالية" : "Current value",
                                 "Server", "300.00", "525.00", "5,550.00", "2,250.00"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
    }
    // Today's table from the catalogue's routine.
    EXPECT_TRUE(RunPrint([] { return PrintRepC_418(); }).printed);
}

TALLYRA_DB_ENGINES(DepreciationTable);
