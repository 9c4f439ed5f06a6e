// The price request, vendor offer and offer collection prints: what each prints in both
// languages (its own store's request, the vendors asked, the offer's gross and totals, the
// collection's vendors and gross), their silent rights, and each layout against its data.
#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"
#include "reports/Rep462_Purchase_Price_Offer_Order.h"
#include "reports/Rep463_PurchaseOffer.h"
#include "reports/Rep464_POCollect.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class PurchaseOfferPrints : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        SeedVendors(Db(), {7});
        db::Connection& db = Db();
        // Request 9 in both stores: store 1's asks for sugar from both vendors.
        db.Execute(
            "Insert Into Purchase_a_REQ (Store_id, Trans_id, Trans_date, User_id, Remarks) Values (1, 9, "
            "20240305, 2, 'O''Hara first'), (2, 9, 20240305, 2, '')");
        db.Execute(
            "Insert Into Purchase_b_REQ (Store_id, Trans_id, Row_id, Item_id, Qty, Unit_id, Unit_qty, CurrentItemQty, "
            "LastMonthSoldItemQty) Values (1, 9, 1, 'A1', 25, 1, 1, 14, 31), (2, 9, 1, 'A2', 3, 1, 1, 0, 0)");
        db.Execute("Insert Into Purchase_Offers_Vend_Req (Trans_id, Vendor_id, Store_id) Values (9, 5, 1), (9, 7, 1)");
        // Offer 4 of Al Noor: 10 bags at 5.00 less 0.50 with 2 bonus; offer 6 of Al Amal.
        db.Execute(
            "Insert Into Purchase_Offers_a (Trans_id, Trans_date, Valid_end, Vendor_ID, Items_cost, Disc_a, "
            "Extra_cost, Net_cost, User_id) Values (4, 20240305, 20240320, 5, 45, 4.5, 2, 42.5, 2), (6, 20240306, "
            "20240320, 7, 40, 0, 0, 40, 2)");
        db.Execute(
            "Insert Into Purchase_Offers_b (Trans_id, Row_id, Item_id, Unit_id, Unit_qty, Qty, Bonus_Qty, Cost, "
            "Disc_a, "
            "Item_Cost) Values (4, 1, 'A1', 1, 1, 10, 2, 5, 0.5, 3.75), (6, 1, 'A1', 1, 1, 8, 0, 5, 0, 5)");
        db.Execute("Insert Into Purchase_Offer_Collect_a (Trans_id, Trans_date, User_id) Values (3, 20240307, 2)");
        db.Execute(
            "Insert Into Purchase_Offer_Collect_b (Trans_id, Row_id, Source_Trans_ID, SourceRow_ID, Vendor_id) Values "
            "(3, 1, 6, 1, 7), (3, 2, 4, 1, 5)");
    }
    // Each text found in the print, in the session's language.
    void ExpectPrinted(const std::function<bool()>& print, const std::vector<std::string>& texts) {
        const TPrintRun run = RunPrint(print);
        ASSERT_TRUE(run.printed) << run.message;
        for (const std::string& t : texts) EXPECT_NE(run.text.find(t), std::string::npos) << t << "\n" << run.text;
    }
};

}  // namespace

TEST_P(PurchaseOfferPrints, RequestOfferAndCollection) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        ExpectPrinted([] { return PrintRep462(1, 9); },
                      {arabic ? "سكر أبيض" : "White sugar", arabic ? "المخزن الرئيسي" : "Main store", "25", "14", "31",
                       arabic ? "مؤسسة النور" : "Al Noor Est.", "V7", "O'Hara first"});
        ExpectPrinted([] { return PrintRep463(4); },
                      {arabic ? "مؤسسة النور" : "Al Noor Est.", "45.00", "42.50", "3.7500", "4.50"});
        ExpectPrinted([] { return PrintRep464(3); }, {"V5", "V7", "3.7500", "40.00", "50.00"});
        EXPECT_EQ(LayoutContractFaults([] { return Rep462Print(1, 9); }, arabic), "");
        EXPECT_EQ(LayoutContractFaults([] { return Rep463Print(4); }, arabic), "");
        EXPECT_EQ(LayoutContractFaults([] { return Rep464Print(3); }, arabic), "");
    }
    // Store 2's request of the same number is its own: no sugar.
    const TPrintRun other = RunPrint([] { return PrintRep462(2, 9); });
    ASSERT_TRUE(other.printed);
    EXPECT_EQ(other.text.find("White sugar"), std::string::npos);
    EXPECT_FALSE(RunPrint([] { return PrintRep463(99); }).printed);
    Session().LoginStaff(
        {{"Rep462_Purchase_Price_Offer_Order", false}, {"Rep463_PurchaseOffer", false}, {"Rep464_POCollect", false}});
    for (const auto& print : std::vector<std::function<bool()>>{
             [] { return PrintRep462(1, 9); }, [] { return PrintRep463(4); }, [] { return PrintRep464(3); }}) {
        const TPrintRun refused = RunPrint(print);
        EXPECT_FALSE(refused.printed);
        EXPECT_EQ(refused.message, "");
    }
}

// The collection's print lists the quotes its screen compares and orders: an offer deleted
// since it was collected is gone from it, as from the grid.
TEST_P(PurchaseOfferPrints, TheCollectionLeavesADeletedOfferOut) {
    Db().Execute("Update Purchase_Offers_a Set Deleted = 1 Where Trans_id = 4");
    const TPrintRun run = RunPrint([] { return PrintRep464(3); });
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("V7"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("40.00"), std::string::npos) << run.text;
    for (const char* gone : {"V5", "3.7500", "50.00"}) EXPECT_EQ(run.text.find(gone), std::string::npos) << gone;
}

TALLYRA_DB_ENGINES(PurchaseOfferPrints);
