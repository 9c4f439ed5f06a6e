// The stock vouchers' prints read back from their PDFs: receiving voucher 7 of store 2
// shows its own lines in order among other stores', numbers and types; the deleted banner;
// the rights (409 silent, 410 and 449 told); the transfer's purchase prices only when
// asked for; every layout's fields and variables in both languages.
#include <gtest/gtest.h>

#include "inventory/Rep409_ReceivingVoucher.h"
#include "inventory/Rep410_OutlayVoucher.h"
#include "inventory/Rep449_TransferVoucher.h"
#include "masterdata/MasterDataTestSupport.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

const char* const kNoRight = "You do not have permission to do this task";

// The vouchers around receiving voucher 7 carry items it lacks (A4, A5, A6), so a line read by too
// loose a key shows up as a foreign name. The transfer shares A1 with it; its 2 at 12 would raise
// the purchase total from 79.50 to 103.50.
class StockVoucherPrints : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // seeding would still run.
        if (IsSkipped()) return;
        SeedMasterData(Db());
        // Receiving voucher 7 of store 2, its lines written out of order; the same number in
        // store 1, number 8 of store 2, issue voucher 7 and transfer voucher 7 of store 2.
        Voucher(2, 1, 7);
        // Row 2 goes in before row 1, so the printed order has to come from Row_id and not from
        // the order of insertion.
        Line(2, 1, 7, 2, "A2", 5, "1.5", "2");
        Line(2, 1, 7, 1, "A1", 3, "24", "36", 2);
        Voucher(1, 1, 7);
        Line(1, 1, 7, 1, "A4", 1, "1", "1");
        Voucher(2, 1, 8);
        Line(2, 1, 8, 1, "A6", 1, "1", "1");
        Voucher(2, 2, 7);
        Line(2, 2, 7, 1, "A5", 4, "3", "4.25");
        Voucher(2, 4, 7, 3);
        Line(2, 4, 7, 1, "A1", 2, "12", "18", 3);
    }
    // A target of 0 is stored as null, so only the transfer names a second store. Date, user and
    // remarks are the same for each voucher.
    void Voucher(int store, int type, int id, int target = 0) {
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id, User_id, Remarks) "
            "Values (?, ?, ?, 20240305, ?, 2, 'Shelf B')",
            {store, type, id, target ? Variant(target) : Variant::Null()});
    }
    void Line(int store, int type, int id, int row, const char* item, int qty, const char* cost, const char* price,
              int unit = 1) {
        // Unit 2 holds 12 base units and unit 3 holds 6. The receiving line of 3 in unit 2 gets
        // Qty_in 36, and the transfer line of 2 in unit 3 gets Qty_out 12. The printed totals
        // multiply Qty, not these base quantities.
        const Currency factor = unit == 2 ? Currency(12) : unit == 3 ? Currency(6) : Currency(1);
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
            "Qty, Qty_in, Qty_out, Cost, Price, Batch_id, Exp_date) "
            "Values (?, ?, ?, ?, ?, 20240305, ?, ?, ?, ?, ?, ?, ?, 7, 20251231)",
            {store, type, id, row, item, unit, factor, qty, type == 1 ? Currency(qty) * factor : Currency(),
             type == 1 ? Currency() : Currency(qty) * factor, *Currency::Parse(cost), *Currency::Parse(price)});
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

TEST_P(StockVoucherPrints, ReceivingVoucherSevenOfStoreTwoShowsItsOwnLinesInOrder) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep409(2, 7); });
        ASSERT_TRUE(run.printed) << run.message;
        const std::string first = arabic ? "أرز مصري" : "Apple juice", second = arabic ? "إبريق شاي" : "Apricot";
        // Both names must be present before their positions are compared: find returns npos, the
        // largest value, for a missing text, so a missing second name would pass the order check
        // below.
        ASSERT_TRUE(Has(run.text, first) && Has(run.text, second)) << run.text;
        EXPECT_LT(run.text.find(first), run.text.find(second)) << run.text;
        // The names are tried in both languages whatever the session's language, so a foreign line
        // is caught even if it prints its other name.
        for (const char* other : {"Banana", "مكرونة", "Pepsi", "بيبسي", "Berry kit", "علبة هدية"})
            EXPECT_FALSE(Has(run.text, other)) << other << "\n" << run.text;
        if (!arabic) {
            EXPECT_TRUE(Has(run.text, "Branch")) << run.text;
        }
        EXPECT_TRUE(Has(run.text, "Shelf B")) << run.text;
        // 3 cartons at 24 and 36, 5 pieces at 1.5 and 2.
        EXPECT_TRUE(Has(run.text, "79.50")) << run.text;
        // The sales total is 3 x 36 + 5 x 2 = 108 + 10; the purchase total above is 3 x 24 + 5 x
        // 1.5 = 72 + 7.5.
        EXPECT_TRUE(Has(run.text, "118.00")) << run.text;
        // The stored 20251231 prints year first in Arabic and day first in English.
        EXPECT_TRUE(Has(run.text, arabic ? "2025/12/31" : "31/12/2025")) << run.text;
        EXPECT_FALSE(Has(run.text, arabic ? "مستند محذوف" : "Deleted Document")) << run.text;
    }
    // The issue voucher of that number and store is another document.
    Language(false);
    // The loop ended in one language and the names below are English, hence the switch before this
    // print. Its only line, 4 at 4.25, gives the 17.00.
    const TPrintRun issue = RunPrint([] { return PrintRep410(2, 7); });
    ASSERT_TRUE(issue.printed) << issue.message;
    EXPECT_TRUE(Has(issue.text, "Berry kit")) << issue.text;
    EXPECT_FALSE(Has(issue.text, "Apple juice")) << issue.text;
    EXPECT_TRUE(Has(issue.text, "17.00")) << issue.text;
}

TEST_P(StockVoucherPrints, DeletedVouchersPrintWithTheBanner) {
    struct Case {
        int type;
        std::function<bool()> print;
    };
    // Each case pairs a voucher type with its own print; the transfer's also needs target store 3,
    // which is part of its key.
    for (const Case& c : {Case{1, [] { return PrintRep409(2, 7); }}, Case{2, [] { return PrintRep410(2, 7); }},
                          Case{4, [] { return PrintRep449(2, 3, 7, false); }}}) {
        SCOPED_TRACE(c.type);
        // Store 2 has a number 7 in each of the three types, so the type in the condition keeps
        // the mark on the voucher under test.
        Db().Execute("Update Trans_a Set Deleted = 1 Where Store_id = 2 And Trans_type = ? And Trans_ID = 7", {c.type});
        const TPrintRun run = RunPrint(c.print);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_TRUE(Has(run.text, "Deleted Document")) << run.text;
    }
}

TEST_P(StockVoucherPrints, ARefusedRightIsSilentOnlyForTheReceivingVoucher) {
    struct Case {
        const char* key;
        std::function<bool()> print;
        std::string message;
    };
    // The empty message stands for the silent refusal. It is compared exactly, so a text appearing
    // for the receiving voucher fails the test as surely as a missing one for the other two.
    for (const Case& c : {Case{"Rep409_ReceivingVoucher", [] { return PrintRep409(2, 7); }, ""},
                          Case{"Rep410_OutlayVoucher", [] { return PrintRep410(2, 7); }, kNoRight},
                          Case{"Rep449_TransferVoucher", [] { return PrintRep449(2, 3, 7, true); }, kNoRight}}) {
        SCOPED_TRACE(c.key);
        // Only the first of the four flags is false, so that one alone has to be enough to refuse
        // the print.
        Session().LoginStaff({{c.key, false, true, true, true}});
        const TPrintRun run = RunPrint(c.print);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, c.message);
    }
}

TEST_P(StockVoucherPrints, TheTransferShowsPurchasePricesOnlyWhenAsked) {
    for (bool cost : {true, false}) {
        SCOPED_TRACE(cost ? "449" : "449-1");
        const TPrintRun run = RunPrint([cost] { return PrintRep449(2, 3, 7, cost); });
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_TRUE(Has(run.text, "Branch") && Has(run.text, "Repairs")) << run.text;
        EXPECT_TRUE(Has(run.text, "36.00")) << run.text;  // 2 boxes at 18
        // Comparing with cost checks both directions: the title and the 24.00 must be there when
        // asked for and must be absent otherwise, while the sales total of 36.00 is expected in
        // both runs.
        EXPECT_EQ(Has(run.text, "Total purch. price"), cost) << run.text;
        EXPECT_EQ(Has(run.text, "24.00"), cost) << run.text;  // 2 boxes at 12
    }
    // Another target is another voucher.
    EXPECT_EQ(RunPrint([] { return PrintRep449(2, 1, 7, true); }).message, "No records.");
}

TEST_P(StockVoucherPrints, EveryLayoutReadsOnlyWhatItsPrintGives) {
    // Functions are listed rather than finished prints because the header's SQL picks the store's
    // name column from the session's language at the moment it is built; a print made here would
    // keep the language of this moment.
    const std::vector<std::function<TDocumentPrint()>> prints{
        [] { return Rep409Print(2, 7); }, [] { return Rep410Print(2, 7); }, [] { return Rep449Print(2, 3, 7, true); },
        [] { return Rep449Print(2, 3, 7, false); }};
    // An empty string means no faults; otherwise the comparison shows the text of what was found.
    for (const auto& make : prints)
        for (bool arabic : {true, false}) EXPECT_EQ(LayoutContractFaults(make, arabic), "");
}

// TEST_P cases run only for an instantiated suite, so the fixture has to be named here.
TALLYRA_DB_ENGINES(StockVoucherPrints);

}  // namespace
