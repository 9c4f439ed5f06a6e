// The purchase invoice print: its own store's lines with their gross, the vendor and totals
// in both languages, a postponed invoice too, and the layout against its datasets.
#include "reports/Rep437_PInvoice.h"

#include <gtest/gtest.h>

#include "platform/report/ReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class PurchaseInvoicePrint : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one has to stop
        // by itself before it touches the database.
        if (IsSkipped()) return;
        SeedPrintParties(Db());
    }
    // One net figure fills both Items_cost and Net_cost, and the sum paid goes into Amount. Vendor
    // 5 and user 2 are fixed, so they must exist for the names to print. The doubled quote in the
    // remark is SQL escaping: O'Hara is what gets stored.
    void Invoice(int store, int type, int id, Currency net, Currency paid) {
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Cust_id, book_id, Items_cost, "
            "Net_cost, Amount, Extra_cost, User_id, Remarks) Values (?, ?, ?, 20240305, 5, -1, 31, ?, ?, ?, 0, 2, "
            "'O''Hara delivery')",
            {store, type, id, net, net, paid});
    }
    // Discount and tax are amounts per unit, since the print multiplies them by the quantity. The
    // quantity is written to Qty and Qty_in alike.
    void Line(int store, int type, int id, int row, const char* item, int qty, Currency cost, Currency disc,
              double tax = 0) {
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Bonus_Qty, Cost, Disc_a, TaxAmount, Qty_in) Values (?, ?, ?, ?, ?, 20240305, 1, 1, ?, 0, ?, ?, ?, ?)",
            {store, type, id, row, item, qty, cost, disc, tax, qty});
    }
};

TEST_P(PurchaseInvoicePrint, TheInvoiceOfItsStoreWithItsLinesGross) {
    // 10 of the 33 is already paid, which leaves the 23.00 looked for below.
    Invoice(1, 5, 9, Money("33"), Money("10"));
    Line(1, 5, 9, 1, "A1", 3, Money("12"), Money("1"));
    // Item A2 stands only on the other two invoices, so its name in the print of invoice 9 would
    // mean that lines of another document had come in.
    Invoice(2, 5, 10, Money("8"), Currency());
    Line(2, 5, 10, 1, "A2", 2, Money("4"), Currency());
    Invoice(1, 10, 11, Money("20"), Currency());
    Line(1, 10, 11, 1, "A2", 4, Money("4"), Currency(), 1.0);
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // The language has to be set before the print, because the queries choose their name
        // columns as they are built.
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep437(1, 9); });
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find(arabic ? "سكر أبيض" : "White sugar"), std::string::npos) << run.text;
        EXPECT_EQ(run.text.find(arabic ? "أرز بسمتي" : "Basmati rice"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(arabic ? "مؤسسة النور" : "Al Noor Est."), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(arabic ? "المخزن الرئيسي" : "Main store"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find("33.00"), std::string::npos) << run.text;  // (12 - 1) x 3
        EXPECT_NE(run.text.find("23.00"), std::string::npos) << run.text;  // remaining
        EXPECT_NE(run.text.find("O'Hara delivery"), std::string::npos) << run.text;
        // A postponed invoice prints too: (4 + 1) x 4.
        const TPrintRun postponed = RunPrint([] { return PrintRep437(1, 11); });
        ASSERT_TRUE(postponed.printed) << postponed.message;
        EXPECT_NE(postponed.text.find("20.00"), std::string::npos) << postponed.text;
        EXPECT_EQ(LayoutContractFaults([] { return Rep437Print(1, 9); }, arabic), "");
    }
    // Another store's number is no invoice here.
    const TPrintRun none = RunPrint([] { return PrintRep437(1, 10); });
    // Number 10 exists in store 2 alone, so the header query finds no row for store 1.
    EXPECT_FALSE(none.printed);
}

TEST_P(PurchaseInvoicePrint, ArabicMirrorsTheColumns) {
    Invoice(1, 5, 9, Money("33"), Currency());
    Line(1, 5, 9, 1, "A1", 3, Money("12"), Money("1"));
    // Indexed by the language flag: 0 holds the English pages, 1 the Arabic ones, whatever order
    // the loop runs in.
    std::string models[2];
    for (bool arabic : {true, false}) {
        Language(arabic);
        const auto pages = PreparePrint([] { return Rep437Print(1, 9); });
        ASSERT_TRUE(pages);
        models[arabic] = report::PageModelText(*pages);
    }
    const auto left = report::testing::BoxLeft;
    // English reads from the left, so the item column starts before the gross; in Arabic the same
    // two boxes change sides.
    EXPECT_LT(left(models[0], "hItem"), left(models[0], "hGross"));
    EXPECT_GT(left(models[1], "hItem"), left(models[1], "hGross"));
}

// TEST_P only defines the cases; they run once the suite is instantiated with its parameters.
TALLYRA_DB_ENGINES(PurchaseInvoicePrint);

}  // namespace
