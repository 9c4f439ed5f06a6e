// The point-of-sale return through its screen, against sales made at the till: what each
// line may take back, the refund voucher, the box and the sale's amounts following the
// return, the delete that takes everything back, the closing rules, the refusals that
// leave everything as it was, and the till's "Item Reject". Every posting test ends with
// the stock, money, sales and point-of-sale audits.
#include "pos/Sales_POS_Reject.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "lib/IntDates.h"
#include "pos/PosReturnTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

constexpr const char* kAboveSold = "Returned quantity greater than selled quantity.";
constexpr const char* kNegativeCash = "Cash becomes negative amount. Can'' T Continue this process.";
constexpr const char* kNoStore = "Please, Enter the Store No.";

class POSRejectTest : public tallyra::testing::PosReturnTest {
protected:
    void SetUp() override {
        PosReturnTest::SetUp();
        if (IsSkipped()) return;
        Receive("A1", 200);
        Receive("A4", 50);
    }
    // What a failed action must leave as it was: stock, lines, headers, vouchers, box.
    std::string Stored() {
        std::string text;
        for (const char* sql :
             {"Select Item_id, Qty_in, Qty_out From Items_stock Order By Item_id, Store_id, Batch_id",
              "Select Trans_type, Trans_id, Row_id, Qty, Qty_in, Qty_out, Deleted From Trans_pos_b Order By 1, 2, 3",
              "Select Trans_type, Trans_id, Trans_date, Items_cost, Net_cost, Amount_Cash, AmountRejected, Deleted, "
              "V_Cash_Id From Trans_pos_a Order By 1, 2",
              "Select Trans_type, Trans_id, Debits, Credits, Deleted From POS_Vouchers Order By 1, 2",
              "Select POS_id, Year_id, Month_id, Trans_debits, Trans_credits From POS_Cash_ledger Order By 1, 2, 3"}) {
            const db::RecordSet rs = Db().Query(sql);
            for (size_t r = 0; r < rs.RowCount(); ++r) {
                for (int c = 0; c < rs.FieldCount(); ++c) text += rs.Value(r, c).AsString() + " ";
                text += "\n";
            }
        }
        return text;
    }
    void DeleteReturn(TPOSReject& f) {
        Ui().Click(f.btnDel);
        ASSERT_EQ(Ui().Dialogs().size(), 1u) << TakeMessage();
        Ui().Answer(mrYes);
    }
};

}  // namespace

// A line of 3 takes back 3 and not 4; a line of 2 cartons of 12 takes back 24 base units;
// an edit from 3 to 2 gives 1 back, which a second return takes, after which the first
// may not go back to 3.
TEST_P(POSRejectTest, EachLineTakesBackAtMostWhatItsSaleLineSold) {
    const int sale = Sell({{"A1", "3", "10"}, {"A1", "2", "120", 2}});
    ASSERT_EQ(Db().Scalar("Select Qty_out From Trans_pos_b Where Trans_type = 7 And Row_id = 2").AsCurrency(),
              Currency(24));
    auto& f = NewReturn(sale);
    struct TCase {
        int row;
        const char* qty;
        const char* message;
        int returned;  // the sale line's Qty_in afterwards
    };
    for (const TCase& c : {TCase{1, "4", kAboveSold, 0}, TCase{1, "0", "Invalid quantity value.", 0},
                           TCase{1, "3", "", 3}, TCase{2, "3", kAboveSold, 0}, TCase{2, "2", "", 24}}) {
        SCOPED_TRACE(std::to_string(c.row) + " x " + c.qty);
        EXPECT_EQ(ReturnLine(f, c.row, c.qty), c.message);
        EXPECT_EQ(SaleLineReturned(sale, c.row), Currency(c.returned));
    }
    EXPECT_EQ(StockOf("A1"), Currency(200));
    const int first = f.CurrentNumber();
    EXPECT_EQ(Money("Net_cost", first, 8), Currency(270));
    // Wholly returned, the line is not offered again.
    auto& g = NewReturn(sale);
    EXPECT_EQ(ReturnLine(g, 1, "1"), "not offered");
    Ui().Click(g.btnCancel);

    // 3 edited to 2 gives one back; a second return takes it; 2 back to 3 is then refused.
    Ui().Run([&] { f.OpenOn(first); });
    Ui().Run([&] { f.db2.First(); });
    TypeCell(Ui(), f, "Qty", "2");
    ASSERT_EQ(SaveLine(f), "");
    EXPECT_EQ(SaleLineReturned(sale, 1), Currency(2));
    auto& h = NewReturn(sale);
    ASSERT_EQ(ReturnLine(h, 1, "1"), "");
    Ui().Run([&] { f.OpenOn(first); });
    Ui().Run([&] { f.db2.First(); });
    TypeCell(Ui(), f, "Qty", "3");
    EXPECT_EQ(SaveLine(f), kAboveSold);
    EXPECT_EQ(SaleLineReturned(sale, 1), Currency(3));
    EXPECT_EQ(StockOf("A1"), Currency(200));
    ExpectSound();
}

// A sale of 100 paid in cash; a return of 30 leaves it 70 in cash and 30 returned, one
// refund voucher of 30 and the box 30 lower; its line deleted, all of it goes back.
TEST_P(POSRejectTest, TheRefundFollowsTheReturnIntoTheBoxAndTheSale) {
    const int sale = Sell({{"A1", "10", "10"}});
    ASSERT_EQ(Box(1, Month()), Currency(100));
    auto& f = NewReturn(sale);
    ASSERT_EQ(ReturnLine(f, 1, "3"), "");
    const int number = f.CurrentNumber();
    EXPECT_EQ(Money("Amount_Cash", sale), Currency(70));
    EXPECT_EQ(Money("AmountRejected", sale), Currency(30));
    EXPECT_EQ(Count("POS_Vouchers",
                    "Trans_type = 1 And POS_id = 1 And Source_type = 8 And Source_id = ? And Debits = 30 "
                    "And Deleted = 0",
                    {number}),
              1);
    EXPECT_EQ(Box(1, Month()), Currency(70));
    EXPECT_EQ(Money("Items_cost", number, 8), Currency(30));
    ExpectSound();

    Ui().Click(f.btnDel2);
    if (!Ui().Dialogs().empty()) Ui().Answer(mrYes);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 1"), 0);
    EXPECT_EQ(Money("Amount_Cash", sale), Currency(100));
    EXPECT_EQ(Money("AmountRejected", sale), Currency());
    EXPECT_EQ(Box(1, Month()), Currency(100));
    EXPECT_EQ(SaleLineReturned(sale, 1), Currency());
    ExpectSound();
}

// A return pays back at most what its sale took in and has not yet given back, at the
// prices the sale charged: its extra cost cannot lift the refund past the sale's payment,
// a sale's header discount is shared out over its units, a price above the sale's is
// refused, and an unpaid sale takes its goods back without cash.
TEST_P(POSRejectTest, ARefundNeverPassesWhatTheSaleTookIn) {
    const int paid = Sell({{"A1", "1", "10"}});
    auto& f = NewReturn(paid);
    // The price cell is read-only; the save checks it whatever the line holds.
    Ui().Click(f.btnAdd2);
    TSalesSelectPOSItem* picker = LinePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_GE(picker->List.Locate("Row_id", Variant(1)), 0);
    Ui().Click(picker->btnOk);
    Ui().Run([&] { f.db2.FieldByName("Price").SetValue(Currency(11)); });
    EXPECT_EQ(SaveLine(f), "The return price is greater than the invoice's net price.");
    ASSERT_EQ(ReturnLine(f, 1, "1"), "");
    Type(Ui(), f.xExtra_cost, "5");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Money("Net_cost", f.CurrentNumber(), 8), Currency(10));
    EXPECT_EQ(Money("Amount_Cash", paid), Currency());
    EXPECT_EQ(Box(1, Month()), Currency());
    ExpectSound();

    // 10 less a header discount of 4, paid 6: the unit comes back at 6.
    auto& till = Till();
    TypeCell(Ui(), till, "Item_id", "A1");
    TypeCell(Ui(), till, "Price", "10");
    Ui().Key(till.G, "F12");
    ASSERT_EQ(TakeMessage(), "");
    Type(Ui(), till.xDisc_a, "4");
    Ui().Click(till.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    const int discounted = till.CurrentNumber();
    Ui().Key(till.G, "F11");
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(Money("Amount_Cash", discounted), Currency(6));
    auto& g = NewReturn(discounted);
    ASSERT_EQ(ReturnLine(g, 1, "1"), "");
    EXPECT_EQ(Money("Net_cost", g.CurrentNumber(), 8), Currency(6));
    EXPECT_EQ(Money("Amount_Cash", discounted), Currency());
    EXPECT_EQ(Box(1, Month()), Currency());
    ExpectSound();

    // Never paid: the stock comes back, no cash leaves.
    auto& open = Till();
    TypeCell(Ui(), open, "Item_id", "A1");
    TypeCell(Ui(), open, "Price", "10");
    Ui().Key(open.G, "F12");
    ASSERT_EQ(TakeMessage(), "");
    const int unpaid = open.CurrentNumber();
    const Currency stock = StockOf("A1");
    auto& h = NewReturn(unpaid);
    ASSERT_EQ(ReturnLine(h, 1, "1"), "");
    EXPECT_EQ(StockOf("A1"), stock + Currency(1));
    EXPECT_EQ(Money("Net_cost", h.CurrentNumber(), 8), Currency());
    EXPECT_EQ(Money("Amount_Cash", unpaid), Currency());
    EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 1 And Source_id = ?", {h.CurrentNumber()}), 0);
    EXPECT_EQ(Box(1, Month()), Currency());
    ExpectSound();
}

// A line sold less a percent is charged that percent of its goods, rounded once: 12 x
// 1.0001 less 12.5 % comes to 10.5010, not 12 x (1.0001 - 0.1250). A unit given back
// refunds its share of what the line charged, 0.8750, and the other eleven the rest.
TEST_P(POSRejectTest, AUnitOfAPercentDiscountedLineComesBackAtItsShare) {
    const int sale = Sell({{"A1", "12", "1.0001", 0, "12.5"}});
    ASSERT_EQ(Money("Items_cost", sale), Currency::FromRaw(105010));
    auto& f = NewReturn(sale);
    ASSERT_EQ(ReturnLine(f, 1, "1"), "");
    EXPECT_EQ(Money("Net_cost", f.CurrentNumber(), 8), Currency::FromRaw(8750));
    auto& g = NewReturn(sale);
    ASSERT_EQ(ReturnLine(g, 1, "11"), "");
    EXPECT_EQ(Money("Net_cost", g.CurrentNumber(), 8), Currency::FromRaw(96250));
    ExpectSound();
}

// Goods brought back are never charged, and a refund never pays back what paid for the
// goods kept: a sale of A1 50 and A4 50, A1 returned. Unpaid, its full payment takes 50;
// paid 40 in cash, the return refunds nothing and the sale still takes the 10 it is owed,
// and no more.
TEST_P(POSRejectTest, GoodsBroughtBackAreNotChargedNorWhatPaidForTheKeptRefunded) {
    struct Case {
        const char* name;
        const char* paidFirst;  // cash typed before the return, "" for none
        const char* refund;     // the return's refund
        const char* paidAfter;  // cash typed on the sale after the return ("" for F11)
        const char* cash;       // the sale's cash amount at the end
    };
    Currency box;
    for (const Case& c : {Case{"unpaid, then its full payment", "", "0", "", "50"},
                          Case{"40 paid, then the rest", "40", "0", "50", "50"},
                          Case{"40 paid, then more than is owed", "40", "0", "70", "50"}}) {
        SCOPED_TRACE(c.name);
        auto& till = Till();
        for (const char* item : {"A1", "A4"}) {
            TypeCell(Ui(), till, "Item_id", item);
            TypeCell(Ui(), till, "Price", "50");
            Ui().Key(till.G, "F12");
            ASSERT_EQ(TakeMessage(), "");
        }
        const int sale = till.CurrentNumber();
        if (*c.paidFirst) {
            Ui().Run([&] { till.db1.Edit(); });
            Type(Ui(), till.xAmount_Cash, c.paidFirst);
            Ui().Click(till.btnSave);
            ASSERT_EQ(TakeMessage(), "");
        }
        auto& back = NewReturn(sale);
        ASSERT_EQ(ReturnLine(back, 1, "1"), "");
        EXPECT_EQ(Money("Net_cost", back.CurrentNumber(), 8), *Currency::Parse(c.refund));
        EXPECT_EQ(Money("Amount_Cash", sale), *Currency::Parse(*c.paidFirst ? c.paidFirst : "0"));

        // Back on the sale, A4's line current.
        auto& again = Till();
        if (again.CurrentNumber() != sale) {
            Ui().Run([&] { again.OpenOn(sale); });
            Ui().Run([&] { again.db2.Last(); });
        }
        if (*c.paidAfter) {
            Ui().Run([&] { again.db1.Edit(); });
            Type(Ui(), again.xAmount_Cash, c.paidAfter);
            Ui().Click(again.btnSave);
        } else {
            Ui().Key(again.G, "F11");
        }
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Money("Amount_Cash", sale), *Currency::Parse(c.cash));
        box += *Currency::Parse(c.cash);
        EXPECT_EQ(Box(1, Month()), box);
        ExpectSound();
    }
}

// The till sells whole units, and they come back whole: "1.5" of a line of 3 is refused,
// nothing put back nor refunded; a whole one is taken.
TEST_P(POSRejectTest, AWholeUnitLineComesBackInWholeUnits) {
    const int sale = Sell({{"A1", "3", "10"}});
    auto& f = NewReturn(sale);
    EXPECT_EQ(ReturnLine(f, 1, "1.5"), "This line was sold in whole units and comes back in whole units.");
    EXPECT_EQ(SaleLineReturned(sale, 1), Currency());
    EXPECT_EQ(StockOf("A1"), Currency(197));
    EXPECT_EQ(Box(1, Month()), Currency(30));
    EXPECT_EQ(ReturnLine(f, 1, "1"), "");
    EXPECT_EQ(SaleLineReturned(sale, 1), Currency(1));
    EXPECT_EQ(StockOf("A1"), Currency(198));
    EXPECT_EQ(Box(1, Month()), Currency(20));
    ExpectSound();
}

// Paid by card, the box holds only a deposit of 20: a refund of 30 is refused and nothing
// moves; one of 20 empties the box.
TEST_P(POSRejectTest, ARefundAboveTheBoxIsRefused) {
    const int sale = Sell({{"A1", "3", "10"}}, true);
    Db().Execute(
        "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Pay_mode, Debits, Credits, Deleted, "
        "Out_Of_Box, Posted) Values (1, 3, 1, ?, 0, 0, 20, 0, 0, 0)",
        {TodayIntDate()});
    ASSERT_TRUE(Cash().POSDoUpdateCashLedger(int16_t(TodayIntDate() / 10000), int16_t(Month() % 100), Currency(20),
                                             Currency(), false, BuildPOSCriteria(1), 1));
    auto& f = NewReturn(sale);
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    const std::string before = Stored();
    EXPECT_EQ(ReturnLine(f, 1, "3"), kNegativeCash);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(ReturnLine(f, 1, "2"), "");
    EXPECT_EQ(Box(1, Month()), Currency());
    ExpectSound();
}

// Deleting a return with lines: the stock, the sale lines, the refund voucher and the
// box, the sale's amounts all as before the return; the return and its lines marked.
TEST_P(POSRejectTest, DeletingAReturnWithLinesTakesEverythingBack) {
    const int sale = Sell({{"A1", "5", "10"}, {"A4", "2", "5"}});
    const Currency a1 = StockOf("A1"), a4 = StockOf("A4"), box = Box(1, Month());
    auto& f = NewReturn(sale);
    ASSERT_EQ(ReturnLine(f, 1, "2"), "");
    ASSERT_EQ(ReturnLine(f, 2, "1"), "");
    const int number = f.CurrentNumber();
    ASSERT_EQ(Money("Net_cost", number, 8), Currency(25));
    EXPECT_EQ(Box(1, Month()), box - Currency(25));
    DeleteReturn(f);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockOf("A1"), a1);
    EXPECT_EQ(StockOf("A4"), a4);
    EXPECT_EQ(Box(1, Month()), box);
    EXPECT_EQ(Money("Amount_Cash", sale), Currency(60));
    EXPECT_EQ(Money("AmountRejected", sale), Currency());
    EXPECT_EQ(SaleLineReturned(sale, 1) + SaleLineReturned(sale, 2), Currency());
    EXPECT_EQ(Count("Trans_pos_a", "Trans_type = 8 And Trans_id = ? And Deleted = 1", {number}), 1);
    EXPECT_EQ(Count("Trans_pos_b", "Trans_type = 8 And Trans_id = ? And Deleted = 1", {number}), 2);
    EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 1 And Deleted = 1"), 1);
    ExpectSound();
    // The deleted return takes no change: its date picker refuses.
    Module().SetupData.Show_Del_Document = true;
    Ui().Run([&] { f.OpenOn(number); });
    Ui().Click(f.btnDate);
    EXPECT_EQ(TakeMessage(), "Editing or deleteing is not allowed because this transaction is already deleted.");
    EXPECT_FALSE(f.Toolbar2.Enabled());
}

// Bad input: nothing written, the text shown; once items came back the date and the store
// stay.
TEST_P(POSRejectTest, BadInputIsRefusedAndWritesNothing) {
    const int sale = Sell({{"A1", "5", "10"}});
    auto& f = NewReturn(sale);
    ASSERT_EQ(ReturnLine(f, 1, "1"), "");
    const std::string before = Stored();
    struct TCase {
        const char* field;
        Variant value;
        const char* message;
    };
    for (const TCase& c : {TCase{"Trans_date", 20251340, "Incorrect voucher date."},
                           TCase{"Extra_cost", Currency(-1), "Invalid extra cost value."},
                           TCase{"Trans_date", IncIntDateDays(TodayIntDate(), 1),
                                 "The date and store cannot change after items were returned."}}) {
        SCOPED_TRACE(c.message);
        Ui().Run([&] {
            f.db1.Edit();
            f.db1.FieldByName(c.field).SetValue(c.value);
        });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        if (f.db1.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel);
        EXPECT_EQ(Stored(), before);
    }
    // Another terminal's sale named by its number is no sale here.
    Module().SetupData.POSNo = 2;
    auto& g = NewReturn(sale);
    EXPECT_EQ(g.db1.FieldByName("Store_id").AsInteger(), 0);
    Ui().Click(g.btnSave);
    EXPECT_EQ(TakeMessage(), kNoStore);
    Ui().Click(g.btnCancel);
    ExpectSound();
}

// The menu opens nothing without a terminal (it says why) and mends empty returned amounts; a new return
// without a sale keeps the screen open on close and refuses a line; a saved return
// without lines goes when the screen closes, and the terminal is marked free.
TEST_P(POSRejectTest, OpeningAndClosingRules) {
    Module().SetupData.POSNo = 0;
    Ui().Run([] { CallRegisteredProc("POSReject"); });
    EXPECT_NE(TakeMessage().find("not set up as a point of sale"), std::string::npos);
    if (ui::TUniForm* options = ShownForm(Module(), "GeneralOptions")) Ui().CloseForm(*options);
    EXPECT_EQ(ShownForm(Module(), "POSReject"), nullptr);
    Module().SetupData.POSNo = 1;
    Db().Execute(
        "Insert Into Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Deleted, Posted, "
        "AmountRejected) Values (1, 1, 7, 90, 20240301, 0, 0, Null)");
    Ui().Run([] { CallRegisteredProc("POSReject"); });
    auto* f = dynamic_cast<TPOSReject*>(ShownForm(Module(), "POSReject"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Money("AmountRejected", 90), Currency());
    EXPECT_FALSE(Db().Scalar("Select AmountRejected From Trans_pos_a Where Trans_id = 90").IsNothing());
    Ui().Click(f->btnAdd2);
    EXPECT_EQ(TakeMessage(), kNoStore);
    Ui().Click(f->btnClose);
    EXPECT_EQ(TakeMessage(), kNoStore);
    EXPECT_NE(ShownForm(Module(), "POSReject"), nullptr);
    Ui().Click(f->btnCancel);
    EXPECT_EQ(ShownForm(Module(), "POSReject"), nullptr);

    const int sale = Sell({{"A1", "2", "10"}});
    Db().Execute("Update POS Set Is_active = 1");
    auto& g = NewReturn(sale);
    Ui().Click(g.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_pos_a", "Trans_type = 8"), 1);
    Ui().CloseForm(g);
    EXPECT_EQ(Count("Trans_pos_a", "Trans_type = 8"), 0);
    EXPECT_EQ(Db().Scalar("Select Is_active From POS Where POS_id = 1").AsInt(), 0);
    ExpectSound();
}

// The till's "Item Reject" opens a new return on the sale shown, whose lines the picker
// offers at once; its print shows the return.
TEST_P(POSRejectTest, TheTillsItemRejectOpensAReturnOfItsSale) {
    auto& till = Till();
    TypeCell(Ui(), till, "Item_id", "A4");
    TypeCell(Ui(), till, "Price", "7");
    Ui().Key(till.G, "F12");
    const int sale = till.CurrentNumber();
    Ui().Key(till.G, "F11");
    ASSERT_EQ(TakeMessage(), "");
    Ui().Run([&] { till.OpenOn(sale); });
    Ui().Click(till.btnReject);
    auto* f = dynamic_cast<TPOSReject*>(ShownForm(Module(), "POSReject"));
    ASSERT_NE(f, nullptr) << TakeMessage();
    EXPECT_EQ(f->db1.FieldByName("Rej_Trans_id").AsInteger(), sale);
    EXPECT_EQ(f->db1.FieldByName("Rej_Cashier_id").AsInteger(), 1);
    ASSERT_EQ(ReturnLine(*f, 1, "1"), "");
    const std::string pdf = PrintedText([&] { Ui().Click(f->btnPrint); });
    EXPECT_NE(pdf.find("Banana"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("7.00"), std::string::npos) << pdf;
    ExpectSound();
}

TALLYRA_DB_ENGINES(POSRejectTest);
