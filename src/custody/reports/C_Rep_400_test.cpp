// The asset card and the assets list: the asset with the names of its codes, its
// information items and its schedule, a re-planned one included; the PDF in both
// languages.
#include "custody/reports/C_Rep_400.h"

#include <gtest/gtest.h>

#include "custody/reports/AssetReportsTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;
using Texts = std::vector<std::string>;

namespace {

class AssetCard : public AssetPrintTest {};

}  // namespace

TEST_P(AssetCard, ReadsTheAssetItsInformationAndItsScheduleAsStored) {
    const TPrintData card = Read([] { return C_Rep400Print(1); });
    ASSERT_EQ(card.Count(), 3u);
    for (auto [field, value] : {std::pair{"Asset_name", "Laptop"},
                                {"LocationNameE", "Manager's office"},
                                {"LocationNameA", "مكتب المدير"},
                                {"ClassNameE", "Computers"},
                                {"Maker_name", "Dell"},
                                {"Dealer_name", "Jarir"},
                                {"Cust_name", "Cash customer"},  // in the session's language
                                {"LifeUnitNameE", "Year"},
                                {"DepMethodNameE", "Straight-line"},
                                {"StatusNameE", "Available"},
                                {"StatusnameA", "متاح"}})
        EXPECT_EQ(Column(card, "db1", field), Texts{value}) << field;
    // The information items in item order, with their names.
    EXPECT_EQ(Column(card, "db2", "ItemNameE"), (Texts{"Processor", "Memory"}));
    EXPECT_EQ(Column(card, "db2", "Info"), (Texts{"Core i7", "16 GB"}));
    EXPECT_EQ(Column(card, "db3", "CurValue"), (Texts{"2000", "1000", "0"}));

    // Re-planned: the value after each period is the row's own; the start value less the
    // accumulated total would give 550 and 400.
    const TPrintData server = Read([] { return C_Rep400Print(5); });
    EXPECT_EQ(Column(server, "db3", "Total"), (Texts{"300", "525", "750"}));
    EXPECT_EQ(Column(server, "db3", "CurValue"), (Texts{"700", "300", "75"}));

    // Each state by its name; the sold one with its buyer; no schedule, no rows.
    for (auto [asset, state] : {std::pair{2, "Checked out"}, {3, "Sold"}, {4, "Suspended"}})
        EXPECT_EQ(Column(Read([asset] { return C_Rep400Print(asset); }), "db1", "StatusNameE"), Texts{state});
    EXPECT_EQ(Column(Read([] { return C_Rep400Print(3); }), "db1", "Cust_name"), Texts{"Omar Al Harbi"});
    const TPrintData chair = Read([] { return C_Rep400Print(4); });
    EXPECT_TRUE(chair.Rows("db2").Empty());
    EXPECT_TRUE(chair.Rows("db3").Empty());

    for (bool arabic : {true, false}) {
        EXPECT_EQ(LayoutContractFaults([] { return C_Rep400Print(1); }, arabic), "");
        EXPECT_EQ(LayoutContractFaults([] { return C_Rep408Print(); }, arabic), "");
    }
}

TEST_P(AssetCard, PrintsInBothLanguagesAndOnlyWithItsRight) {
    struct Case {
        bool arabic;
        std::vector<const char*> texts;
    };
    for (const Case& c : {Case{true, {"بطاقة أصل", "مكتب المدير", "حواسيب", "القيمة الحالية", "المعالج", "1,000.00"}},
                          Case{false,
                               {"Asset details", "Manager's office", "Computers", "Depreciation schedule", "Processor",
                                "Core i7", "1,000.00", "01/01/2024"}}}) {
        Language(c.arabic);
        const TPrintRun run = RunPrint([] { return PrintRepC_400(1); });
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text : c.texts) EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
    }
    // An asset that does not exist prints nothing and says so.
    EXPECT_EQ(RunPrint([] { return PrintRepC_400(99); }).message, "No records.");

    // Without the right, nothing at all: no PDF, no message.
    Session().LoginStaff({{"C_Rep_400", false}, {"C_Rep_408", false}});
    for (auto print : {+[] { return PrintRepC_400(1); }, +[] { return PrintRepC_408(); }}) {
        const TPrintRun refused = RunPrint(print);
        EXPECT_FALSE(refused.printed);
        EXPECT_EQ(refused.message, "");
    }
}

TEST_P(AssetCard, TheListHoldsEveryAssetByNumber) {
    const TPrintData list = Read([] { return C_Rep408Print(); });
    EXPECT_EQ(Column(list, "db1", "Asset_name"), (Texts{"Laptop", "Desk", "Printer", "Chair", "Server"}));
    EXPECT_EQ(Column(list, "db1", "StatusNameE"),
              (Texts{"Available", "Checked out", "Sold", "Suspended", "Available"}));
    const TPrintRun run = RunPrint([] { return PrintRepC_408(); });
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("Assets: 5"), std::string::npos) << run.text;
}

TALLYRA_DB_ENGINES(AssetCard);
