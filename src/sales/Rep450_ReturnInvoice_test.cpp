// The sales return's print: its own store's lines, the source invoice's number, the extra
// and net cost, the deleted mark, both languages and the silent right.
#include "sales/Rep450_ReturnInvoice.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Seeds only the parties; the returns are inserted by the test itself through InsertReturn, as
// each store's differs in item, extra cost and deleted flag.
class ReturnPrint : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
    }
    void InsertReturn(int store, int id, int invoice, const char* item, const char* extra, bool deleted) {
        // The extra cost is bound twice, once for its own column and once for the net: "2.25"
        // gives 37.5 + 2.25 = 39.75. The invoice goes to Serial_id, where a return keeps its
        // source's number.
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Serial_id, Cust_id, Items_cost, "
            "Extra_cost, Net_cost, User_id, Deleted) Values (?, 8, ?, 20240306, ?, 5, 37.5, ?, 37.5 + ?, 2, ?)",
            {store, id, invoice, Money(extra), Money(extra), deleted});
        // Qty_in is 4 because the 3 returned and the 1 bonus both come back to stock, while the
        // header's 37.5 counts only 3 x 12.5.
        Db().Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Return_id, Item_id, Trans_date, Unit_id, "
            "Unit_qty, Qty, Bonus_Qty, Price, Qty_in, Batch_id, Exp_date) Values (?, 8, ?, 1, 1, ?, 20240306, 1, 1, "
            "3, 1, 12.5, 4, 77, 20251231)",
            {store, id, item});
    }
};

// Both stores hold a return 4, so each print has to pick by store. Store 1's shows the figures and
// must lack the other's item; store 2's is deleted and must still print, with the mark.
TEST_P(ReturnPrint, ReturnFourOfEachStoreInBothLanguages) {
    InsertReturn(1, 4, 40123, "A1", "2.25", false);
    InsertReturn(2, 4, 40124, "A2", "0", true);
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Language(arabic);
        const TPrintRun first = RunPrint([] { return PrintRep450(1, 4); });
        ASSERT_TRUE(first.printed) << first.message;
        EXPECT_NE(first.text.find(arabic ? "سكر أبيض" : "White sugar"), std::string::npos) << first.text;
        EXPECT_EQ(first.text.find(arabic ? "أرز بسمتي" : "Basmati rice"), std::string::npos) << first.text;
        EXPECT_NE(first.text.find(arabic ? "عمر الحربي" : "Omar O'Hara"), std::string::npos) << first.text;
        EXPECT_NE(first.text.find(arabic ? "المخزن الرئيسي" : "Main store"), std::string::npos) << first.text;
        // The source invoice past 32767, batch 77, 3 + 1 at 12.50, net 37.50 + 2.25.
        for (const char* shown : {"40123", "77", "37.50", "39.75", "2.25", "C5"})
            EXPECT_NE(first.text.find(shown), std::string::npos) << shown << "\n" << first.text;
        EXPECT_EQ(first.text.find(arabic ? "مستند محذوف" : "Deleted Document"), std::string::npos);

        const TPrintRun second = RunPrint([] { return PrintRep450(2, 4); });
        ASSERT_TRUE(second.printed) << second.message;
        EXPECT_NE(second.text.find(arabic ? "مستند محذوف" : "Deleted Document"), std::string::npos) << second.text;
        // Built anew in each pass, since the header SQL takes its store name column from the
        // current language.
        EXPECT_EQ(LayoutContractFaults([] { return Rep450Print(1, 4); }, arabic), "");
    }
    // No such return, and a refused right: nothing printed; only the first is told.
    Language(false);
    // Number 5 was inserted for neither store, so the header finds nothing and the user is told.
    EXPECT_EQ(RunPrint([] { return PrintRep450(1, 5); }).message, "No records.");
    Session().LoginStaff({{"Rep450_ReturnInvoice", false}});
    // The same return printed in the loop, so only the withdrawn right can stop it, and it does so
    // without a message.
    const TPrintRun refused = RunPrint([] { return PrintRep450(1, 4); });
    EXPECT_FALSE(refused.printed);
    EXPECT_EQ(refused.message, "");
}

TALLYRA_DB_ENGINES(ReturnPrint);

}  // namespace
