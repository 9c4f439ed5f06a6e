// The adjustment and stocktaking prints read back: adjustment 3 of store 2 shows the sheet
// it was made from and its own lines only; a sheet printed and exported from its screen
// shows the lines the screen's filter shows, in its order; the rights; every layout's
// fields in both languages.
#include <gtest/gtest.h>

#include "inventory/Rep412_StockAdjustVoucher.h"
#include "inventory/Rep415_StocktakingVoucher.h"
#include "inventory/Stock_Taking.h"
#include "masterdata/MasterDataTestSupport.h"
#include "reports/PrintTestSupport.h"
#include "testing/PdfText.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

const char* const kNoRight = "You do not have permission to do this task";

// Each test starts from the same rows, and adjustments and sheets are told apart by store as well
// as number. Adjustment 3 exists in stores 1 and 2 with different items, so a print that selected
// by number alone would show lines of the other one.
class StocktakingPrints : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the seeding below would still run in a skipped test.
        if (IsSkipped()) return;
        // The master data comes first: the update of Items below needs A1 and A2 to be there
        // already.
        SeedMasterData(Db());
        Db().Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e) Values (4, 'فواكه', 'Fruit')");
        Db().Execute("Update Items Set Group_id = 4 Where Item_id In ('A1', 'A2')");
        // Adjustment 3 of store 2, made from sheet 9; adjustment 3 of store 1 is another.
        for (int store : {1, 2})
            Db().Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, User_id, Remarks) Values (?, 3, 3, "
                "20240310, 2, 'Shelf B')",
                {store});
        Adjust(2, 1, "A1", 4, 0, "2", "3");
        Adjust(2, 2, "A2", 0, 1, "1.5", "2.25");
        Adjust(1, 1, "A4", 9, 0, "1", "1");
        // V_Store_id, V_Trans_type and V_Serial_id (2, 3, 3) tie sheet 9 to the adjustment of
        // store 2. No sheet points at the adjustment of store 1, so its print must lack the
        // stocktaking reference.
        Db().Execute(
            "Insert Into Stock_a (Store_id, Trans_id, Trans_date, Posted, V_Store_id, V_Trans_type, V_Serial_id, "
            "User_id) Values (2, 9, 20240310, 1, 2, 3, 3, 2)");
        // Sheet 1 of store 1: A1 and A2 of the group, A4 outside it.
        Db().Execute(
            "Insert Into Stock_a (Store_id, Trans_id, Trans_date, Posted, User_id) Values (1, 1, 20240311, 0, 2)");
        Count("A1", 5, 10, "2", "3");
        Count("A2", 7, 7, "1", "2");
        Count("A4", 1, 0, "1", "1");
    }
    // Callers give either in or out and leave the other zero, so in + out is the quantity moved.
    // Cost and price come as text and are parsed to Currency, which keeps 2.25 exact.
    void Adjust(int store, int row, const char* item, int in, int out, const char* cost, const char* price) {
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
            "Qty, Qty_in, Qty_out, Cost, Price) Values (?, 3, 3, ?, ?, 20240310, 1, 1, ?, ?, ?, ?, ?)",
            {store, row, item, in + out, in, out, *Currency::Parse(cost), *Currency::Parse(price)});
    }
    // Difference is stock less count, so a shortage is positive: A1 gives 10 - 5 = 5, A2 gives 0
    // and A4 gives 0 - 1 = -1.
    void Count(const char* item, int qty, int stock, const char* cost, const char* price) {
        Db().Execute(
            "Insert Into Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Qty, Qty_Stock, Difference, cost, "
            "Price) Values (1, 1, ?, 1, 1, ?, ?, ?, ?, ?)",
            {item, qty, stock, stock - qty, *Currency::Parse(cost), *Currency::Parse(price)});
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

TEST_P(StocktakingPrints, AnAdjustmentShowsItsSheetAndItsOwnLines) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep412(2, 3); });
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_TRUE(Has(run.text, arabic ? "سند الجرد" : "Stocktaking")) << run.text;
        EXPECT_TRUE(Has(run.text, arabic ? "أرز مصري" : "Apple juice")) << run.text;
        EXPECT_FALSE(Has(run.text, arabic ? "مكرونة" : "Banana")) << run.text;
        EXPECT_TRUE(Has(run.text, "8.00") && Has(run.text, "12.00")) << run.text;  // 4 in at 2 and 3
        EXPECT_TRUE(Has(run.text, "1.50") && Has(run.text, "2.25")) << run.text;   // 1 out
    }
    // The loop ends in Arabic, while the texts expected below are English.
    Language(false);
    const TPrintRun other = RunPrint([] { return PrintRep412(1, 3); });
    ASSERT_TRUE(other.printed) << other.message;
    EXPECT_FALSE(Has(other.text, "Stocktaking")) << other.text;
    EXPECT_TRUE(Has(other.text, "Banana")) << other.text;
}

// The screen's filter (the group) and order (names Z..A) reach the PDF and the spreadsheet.
TEST_P(StocktakingPrints, ASheetPrintsAndExportsTheLinesItsScreenShows) {
    // The screen opens on a new sheet; cancelling it falls back to the stored sheet 1, which the
    // next check confirms before anything is filtered.
    auto& f = Open<TStockTaking>();
    Ui().Click(f.btnCancel);
    ASSERT_EQ(f.CurrentNumber(), 1);
    Ui().SetText(f.xGroup_id, "4");
    Ui().Click(f.btnSearch);
    Ui().Click(f.mSortNameDesc);
    const TPrintRun run = ClickPrint(f.btnPrint);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_TRUE(Has(run.text, "Main store")) << run.text;
    EXPECT_FALSE(Has(run.text, "Banana")) << run.text;
    // This has to be an assertion: find returns npos, the largest value, for a missing name, so
    // the order check below would pass if Apple juice were absent. It also shows that A2, whose
    // difference is 0, is still printed.
    ASSERT_TRUE(Has(run.text, "Apricot") && Has(run.text, "Apple juice")) << run.text;
    EXPECT_LT(run.text.find("Apricot"), run.text.find("Apple juice")) << run.text;
    EXPECT_TRUE(Has(run.text, "15.00")) << run.text;  // 5 counted of 10: 5 short at 3

    // The last file is noted before the export, so that the comparison below proves the click made
    // a new one.
    std::filesystem::path before, sheet;
    Ui().Run([&] { before = DataFrTools().LastFile(); });
    Ui().Click(f.btnExportToExcel);
    Ui().Run([&] { sheet = DataFrTools().LastFile(); });
    ASSERT_NE(sheet, before);
    EXPECT_EQ(sheet.extension(), ".xlsx");
    // An .xlsx is a zip archive that keeps its cell texts in this part. The table tells which
    // names were exported, not their row order, and reading it needs unzip on the machine.
    const std::string strings = CommandOutput("unzip -p " + ShellQuoted(sheet) + " xl/sharedStrings.xml");
    EXPECT_TRUE(Has(strings, "Apricot") && Has(strings, "Apple juice")) << strings;
    EXPECT_FALSE(Has(strings, "Banana")) << strings;
}

// Only the first flag of the right is withheld and the other three are granted, so the refusal
// must come from that one. The PDF and the spreadsheet of the sheet share one key.
TEST_P(StocktakingPrints, ARefusedRightIsTold) {
    struct Case {
        const char* key;
        std::function<bool()> print;
    };
    for (const Case& c : {Case{"Rep412_StockAdjustVoucher", [] { return PrintRep412(2, 3); }},
                          Case{"Rep415_StocktakingVoucher", [] { return PrintRep415(1, 1, {}); }},
                          Case{"Rep415_StocktakingVoucher", [] { return PrintRep415Excel(1, 1, {}); }}}) {
        SCOPED_TRACE(c.key);
        Session().LoginStaff({{c.key, false, true, true, true}});
        const TPrintRun run = RunPrint(c.print);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, kNoRight);
    }
}

// The list holds functions, so no print is built until the check runs. An empty result means no
// faults; otherwise the returned text appears in the failure message.
TEST_P(StocktakingPrints, EveryLayoutReadsOnlyWhatItsPrintGives) {
    const std::vector<std::function<TDocumentPrint()>> prints{[] { return Rep412Print(2, 3); },
                                                              [] { return Rep415Print(1, 1, {}); }};
    for (const auto& make : prints)
        for (bool arabic : {true, false}) EXPECT_EQ(LayoutContractFaults(make, arabic), "");
}

// The TEST_P bodies above run only once the suite is instantiated, which happens here.
TALLYRA_DB_ENGINES(StocktakingPrints);

}  // namespace
