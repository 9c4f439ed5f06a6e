// The purchase order print: its own store's lines with their gross and total, the vendor's
// contacts, in both languages; the right is silent; the layout against its datasets.
#include "reports/Rep420_PO.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class PurchaseOrderPrint : public PrintTest {
protected:
    // The contact and the phone are added to vendor 5 after seeding, since the update needs the
    // vendor's row to exist. The test looks for "Hassan" on the print.
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        Db().Execute("Update Vendors Set Contact = 'Hassan', Phone_1 = '0114455' Where Vendor_id = 5");
    }
    // Writes an order of vendor 5 with a single line. Both rows carry the same store, number and
    // type 1, the three columns by which the print's queries find them. The doubled quote in the
    // remark is SQL's way to write O'Hara.
    void Order(int store, int id, const char* item, int qty, const char* cost) {
        Db().Execute(
            "Insert Into Purchase_a (Store_id, Trans_Type, Trans_id, Trans_date, Vendor_id, User_id, Remarks) Values "
            "(?, 1, ?, 20240305, 5, 2, 'O''Hara first')",
            {store, id});
        Db().Execute(
            "Insert Into Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, Unit_qty, Cost) "
            "Values (?, ?, 1, 1, ?, ?, 1, 1, ?)",
            {store, id, item, qty, Money(cost)});
    }
};

}  // namespace

// Order 9 exists in both stores: store 1's prints its own line only.
TEST_P(PurchaseOrderPrint, TheOrderOfItsStoreWithItsVendor) {
    // The two orders differ in store and item only where it shows: a query that left out the store
    // would put store 2's rice on this print.
    Order(1, 9, "A1", 3, "12.5");
    Order(2, 9, "A2", 7, "4");
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const TPrintRun run = RunPrint([] { return PrintRep420(1, 9); });
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_NE(run.text.find(arabic ? "سكر أبيض" : "White sugar"), std::string::npos) << run.text;
        // Basmati rice is the item of store 2's order.
        EXPECT_EQ(run.text.find(arabic ? "أرز بسمتي" : "Basmati rice"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(arabic ? "مؤسسة النور" : "Al Noor Est."), std::string::npos) << run.text;
        EXPECT_NE(run.text.find("Hassan"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find(arabic ? "المخزن الرئيسي" : "Main store"), std::string::npos) << run.text;
        // The gross of the one line, 3 x 12.5.
        EXPECT_NE(run.text.find("37.50"), std::string::npos) << run.text;
        EXPECT_NE(run.text.find("O'Hara first"), std::string::npos) << run.text;
        EXPECT_EQ(LayoutContractFaults([] { return Rep420Print(1, 9); }, arabic), "");
    }
    // Store 3 has no order 9, so nothing may be printed.
    const TPrintRun none = RunPrint([] { return PrintRep420(3, 9); });
    EXPECT_FALSE(none.printed);
    // The new login lacks the right, and the order that printed above must now be refused without
    // a message. It comes last because it changes the session for whatever follows.
    Session().LoginStaff({{"Rep420_PO", false}});
    const TPrintRun refused = RunPrint([] { return PrintRep420(1, 9); });
    EXPECT_FALSE(refused.printed);
    EXPECT_EQ(refused.message, "");
}

TALLYRA_DB_ENGINES(PurchaseOrderPrint);
