// The point-of-sale return's print and the terminal voucher prints: a document is its
// whole key's (two terminals' returns or vouchers of one number never print together),
// both languages, the deleted mark, the layout contracts, and the refused right told.
#include "reports/Rep451_ReturnPOSInvoice.h"

#include <gtest/gtest.h>

#include "reports/PrintSeeds.h"
#include "reports/PrintTestSupport.h"
#include "reports/Rep468_POS_CashDeposit.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Holds the parties and terminals that both tests print against, and a helper that writes a return
// with a single line.
class PosDocumentPrint : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so without this check the
        // seeding would still run.
        if (IsSkipped()) return;
        SeedPrintParties(Db());
        SeedTerminals(Db());
    }
    // The store is fixed at 1 and the number at 7, so two calls differ only in terminal, item,
    // price and deleted mark. With quantity 3 and extra cost 1.5, a price of 12.5 gives Items_cost
    // 37.5 and Net_cost 39. The line must carry the header's four key values, or the lines query
    // would not find it.
    void InsertReturn(int cashier, const char* item, const char* price, bool deleted) {
        Db().Execute(
            "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Rej_Trans_id, Cust_id, "
            "Items_cost, Extra_cost, Net_cost, User_id, Deleted, Posted) Values (1, 8, ?, 7, 20240306, 40123, 5, ?, "
            "1.5, ?, 2, ?, 0)",
            {cashier, Money(price) * Currency(3), Money(price) * Currency(3) + Money("1.5"), deleted});
        Db().Execute(
            "Insert Into Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Return_id, Item_id, "
            "Trans_date, Unit_id, Unit_qty, Qty, Price, Disc_a, Qty_in, Batch_id, Exp_date, Deleted) Values (1, 8, ?, "
            "7, "
            "1, 1, ?, 20240306, 1, 1, 3, ?, 0, 3, 0, 0, 0)",
            {cashier, item, Money(price)});
    }
};

}  // namespace

// The two returns share store and number and differ in terminal. Sugar without rice in the first
// print shows that the terminal limits the lines; the deleted mark on the second print alone shows
// the same for the header.
TEST_P(PosDocumentPrint, AReturnPrintsItsOwnTerminalsLines) {
    InsertReturn(1, "A1", "12.5", false);
    InsertReturn(2, "A2", "9", true);
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Language(arabic);
        const TPrintRun first = RunPrint([] { return PrintRep451(1, 1, 7); });
        ASSERT_TRUE(first.printed) << first.message;
        EXPECT_NE(first.text.find(arabic ? "سكر أبيض" : "White sugar"), std::string::npos) << first.text;
        EXPECT_EQ(first.text.find(arabic ? "أرز بسمتي" : "Basmati rice"), std::string::npos) << first.text;
        // The number of the returned sale, the line total 3 x 12.5, and the net cost with the
        // extra 1.5 added.
        for (const char* shown : {"40123", "37.50", "39.00"})
            EXPECT_NE(first.text.find(shown), std::string::npos) << shown << "\n" << first.text;
        EXPECT_EQ(first.text.find(arabic ? "مستند محذوف" : "Deleted Document"), std::string::npos);
        const TPrintRun second = RunPrint([] { return PrintRep451(1, 2, 7); });
        ASSERT_TRUE(second.printed) << second.message;
        EXPECT_NE(second.text.find(arabic ? "مستند محذوف" : "Deleted Document"), std::string::npos) << second.text;
        EXPECT_EQ(LayoutContractFaults([] { return Rep451Print(1, 1, 7); }, arabic), "");
    }
    // The loop ends in Arabic, while the messages below are compared in English.
    Language(false);
    EXPECT_EQ(RunPrint([] { return PrintRep451(1, 3, 7); }).message, "No records.");
    // Comes last because this login takes the right away, and a later print of this report in the
    // test would be refused.
    Session().LoginStaff({{"Rep451_ReturnPOSInvoice", false}});
    const TPrintRun refused = RunPrint([] { return PrintRep451(1, 1, 7); });
    EXPECT_FALSE(refused.printed);
    EXPECT_EQ(refused.message, "You do not have permission to do this task");
}

// Three vouchers share number 4: the deposits (type 3) of terminals 1 and 2, and a deleted draw
// (type 4) of terminal 1. The deposit must show 80.00 without the other till's remark, the draw
// 45.25 with the deleted mark. The arguments here are number, then terminal, while PrintRep451
// takes the terminal before the number.
TEST_P(PosDocumentPrint, TerminalVouchersPrintByTerminalAndNumber) {
    Db().Execute(
        "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Remarks, "
        "User_id, Deleted, Out_Of_Box, Posted) Values (1, 3, 4, 20240306, 0, 0, 80, 'float', 2, 0, 0, 0), "
        "(2, 3, 4, 20240306, 0, 0, 999, 'other till', 2, 0, 0, 0), (1, 4, 4, 20240306, 0, 45.25, 0, 'bank', 2, 1, 0, "
        "0)");
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        Language(arabic);
        const TPrintRun deposit = RunPrint([] { return PrintRep468(4, 1); });
        ASSERT_TRUE(deposit.printed) << deposit.message;
        EXPECT_NE(deposit.text.find("80.00"), std::string::npos) << deposit.text;
        EXPECT_EQ(deposit.text.find("other till"), std::string::npos) << deposit.text;
        const TPrintRun draw = RunPrint([] { return PrintRep469(4, 1); });
        ASSERT_TRUE(draw.printed) << draw.message;
        EXPECT_NE(draw.text.find("45.25"), std::string::npos) << draw.text;
        EXPECT_NE(draw.text.find(arabic ? "مستند محذوف" : "Deleted Document"), std::string::npos) << draw.text;
        EXPECT_EQ(LayoutContractFaults([] { return Rep468Print(4, 1); }, arabic), "");
        EXPECT_EQ(LayoutContractFaults([] { return Rep469Print(4, 1); }, arabic), "");
    }
    Language(false);
    // Terminal 2 does have a voucher 4, but of type 3, so the empty result shows that the type is
    // part of the key.
    EXPECT_EQ(RunPrint([] { return PrintRep469(4, 2); }).message, "No records.");
}

// A TEST_P suite runs only once it is instantiated, so without this line neither test above would
// run.
TALLYRA_DB_ENGINES(PosDocumentPrint);
