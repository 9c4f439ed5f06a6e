// The shapes faults keep taking, each tried on the till's screens, on both engines: a limit
// held at a document's own date only, a setting another session saved while a till is
// open, one figure stated twice, a user of one store, and input that makes no sense. The
// figures a row expects are the test's own, from what the cashier typed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/AppSettings.h"
#include "common/DateTexts.h"
#include "common/FieldConversions.h"
#include "engine/CashLedgerss.h"
#include "lib/IntDates.h"
#include "pos/POS_BOX_CheckOut.h"
#include "pos/PosReturnTestSupport.h"
#include "pos/Search_inv.h"
#include "testing/KilledChild.h"
#include "testing/OtherSession.h"
#include "testing/PdfText.h"
#include "testing/PrintedFigures.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class PosFaultClasses : public tallyra::testing::WithOtherSession<tallyra::testing::PosReturnTest> {
protected:
    void SetUp() override {
        WithOtherSession::SetUp();
        if (IsSkipped()) return;
        Receive("A1", 100);
    }
    void PrepareOther(tallyra::testing::TScreenSession& other) override {
        tallyra::testing::InstallShippedLayouts(other);
    }

    // A setting saved by another user, for the whole firm (or the installation: -1).
    void SavedElsewhere(int id, const char* name, const Variant& value, int user = 0) {
        Other().Ui().Run([&] { WriteSettingRow(Other().Conn(), id, name, value, user); });
    }

    // A sale of terminal 1 made on an earlier day, as the till wrote it then: its line, its
    // stock and ledger month, its cash receipt and the box's month. Its number.
    int PastSale(int date, int qty, int price) {
        const int number = ++pastSales_, voucher = number;
        const Currency amount(qty * price);
        Db().Execute(
            "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Items_cost, Disc_a, "
            "Disc_b, Extra_cost, Net_cost, Amount_Cash, Amount_Credit, AmountRejected, User_id, Deleted, Posted, "
            "V_Cash_Id, V_Cash_Type, V_Cash_POS, TaxAmount, TaxPercent) Values (1, 7, 1, ?, ?, ?, 0, 0, 0, ?, ?, 0, 0, "
            "2, 0, 0, ?, 0, 1, 0, 0)",
            {number, date, amount, amount, amount, voucher});
        Db().Execute(
            "Insert Into Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, Batch_id, "
            "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Disc_a, Disc_b, Deleted, TaxAmount, "
            "TaxPercent) Values (1, 7, 1, ?, 1, 'A1', 0, ?, 0, 1, 1, ?, 0, ?, ?, 0, 0, 0, 0, 0)",
            {number, date, qty, qty, price});
        TTStock& stock = *Module().Stock;
        EXPECT_TRUE(stock.DoOuTfrxomStock("1", "A1", 0, 0, 1, 1, Currency(qty))) << stock.ErrorMsg;
        stock.DoUpdateItemLedger("1", "A1", int16_t(date / 10000), int16_t(date / 100 % 100), 0, qty);
        BoxVoucher(0, voucher, date, amount, number);
        return number;
    }
    // A cash voucher of terminal 1 (receipt 0, draw 4) and its month of the box.
    void BoxVoucher(int type, int number, int date, Currency amount, int sale = 0) {
        const bool in = type == 0 || type == 3;
        Db().Execute(
            "Insert Into POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, Source_id, Pay_mode, "
            "Debits, Credits, User_id, Store_id, Cashier_id, Deleted, Out_Of_Box, Posted) Values (1, ?, ?, ?, ?, ?, 0, "
            "?, ?, 2, 1, 1, 0, 0, 0)",
            {type, number, date, sale ? Variant(7) : Variant(), sale ? Variant(sale) : Variant(),
             in ? Currency() : amount, in ? amount : Currency()});
        EXPECT_TRUE(Cash().POSDoUpdateCashLedger(int16_t(date / 10000), int16_t(date / 100 % 100),
                                                 in ? amount : Currency(), in ? Currency() : amount, false,
                                                 BuildPOSCriteria(1), 1))
            << Cash().ErrorMsg;
    }
    // A new return of the sale dated so, a line of its first row saved; the message met.
    std::string DatedReturn(int sale, int date, const std::string& qty) {
        auto& f = NewReturn(sale);
        Ui().Run([&] { f.db1.FieldByName("Trans_date").SetValue(date); });
        Ui().Click(f.btnSave);
        if (const std::string refused = TakeMessage(); !refused.empty()) {
            if (f.db1.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel);
            return refused;
        }
        return ReturnLine(f, 1, qty);
    }
    // The sales the return's search lists.
    std::vector<int> Searched() {
        std::vector<int> listed;
        Ui().Run([&] { ShowPOSInvoiceSearch([](TSearchPOsSalesInvoiceForm&, ui::TModalResult) {}); });
        auto* search = dynamic_cast<TSearchPOsSalesInvoiceForm*>(
            tallyra::testing::ShownForm(Module(), "SearchPOsSalesInvoiceForm"));
        if (!search) return listed;
        for (int r = 0; r < search->List.RecordCount(); ++r)
            listed.push_back(search->List.ValueOf(r, "Trans_id").AsInt());
        Ui().Click(search->btnCancel);
        return listed;
    }

private:
    int pastSales_ = 100;
};

}  // namespace

// Class: a limit held at the document's own date only. A refund dated back must leave the
// box above nothing in every later month, which a later draw may already have emptied; and
// no return is dated before the sale it takes back.
TEST_P(PosFaultClasses, LimitsHoldAtEveryLaterDate) {
    {
        SCOPED_TRACE("a refund dated back beneath a later month's draw");
        const int sale = PastSale(20240310, 10, 10);
        BoxVoucher(4, 1, 20240410, Currency(100));  // April's end of day took the box's 100
        EXPECT_TRUE(DatedReturn(sale, 20240315, "3").starts_with("Cash becomes negative amount."));
        EXPECT_EQ(Count("Trans_pos_b", "Trans_type = 8"), 0);
        EXPECT_EQ(Box(1, 202403), Currency(100));
        EXPECT_EQ(Box(1, 202404), Currency());
        EXPECT_EQ(SaleLineReturned(sale, 1), Currency());
    }
    {
        SCOPED_TRACE("a return dated before its sale");
        const int sale = Sell({{"A1", "2", "10"}});
        EXPECT_EQ(DatedReturn(sale, IncIntDateDays(TodayIntDate(), -1), "1"),
                  "A return cannot be dated before the sale it returns.");
        EXPECT_EQ(Count("Trans_pos_b", "Trans_type = 8"), 0);
        EXPECT_EQ(DatedReturn(sale, TodayIntDate(), "1"), "");
    }
    ExpectSound();
}

// Class: a limit held at the document's own date only, inside one month. The till takes 100
// on the 10th, hands all it holds over on the 12th and takes 50 on the 25th: it holds nothing
// from the 12th to the 24th, though the month closes at 50. A refund of 30 dated the 15th
// would pay out cash the till did not hold for ten days, whatever the month closes at.
TEST_P(PosFaultClasses, ARefundDatedBackHoldsEveryDayOfItsMonth) {
    const int32_t today = TodayIntDate();
    const int32_t thisMonth = today / 100 * 100, lastMonth = IncIntDateMonths(thisMonth + 1, -1) / 100 * 100;
    const int32_t nextMonth = IncIntDateMonths(thisMonth + 1, 1) / 100 * 100;
    struct Case {
        const char* name;
        int32_t month;  // yyyymm00
    };
    int draws = 0;
    for (const Case& c : {Case{"last month", lastMonth}, Case{"next month", nextMonth}}) {
        SCOPED_TRACE(c.name);
        const int32_t yyyymm = c.month / 100;
        const int sale = PastSale(c.month + 10, 10, 10);
        BoxVoucher(4, ++draws, c.month + 12, Box(1, yyyymm));  // the end of day took all the box held
        PastSale(c.month + 25, 5, 10);
        ASSERT_EQ(Box(1, yyyymm), Currency(50));
        EXPECT_TRUE(DatedReturn(sale, c.month + 15, "3").starts_with("Cash becomes negative amount."));
        EXPECT_EQ(Count("Trans_pos_b", "Trans_type = 8"), 0);
        EXPECT_EQ(Box(1, yyyymm), Currency(50));
        EXPECT_EQ(SaleLineReturned(sale, 1), Currency());
    }
    ExpectSound();
}

// Class: a limit held at the document's own date only, on the days after today. The store's
// 100 are issued in three days and received again in five: it holds 100 now, none between;
// a till scan of today takes from that day and is refused in words naming it.
TEST_P(PosFaultClasses, ATillScanOfTodayHoldsOnTheLaterDays) {
    const int32_t inThreeDays = IncIntDateDays(TodayIntDate(), 3);
    Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 2, 1, ?)", {inThreeDays});
    Db().Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
        "Unit_id, Unit_qty, Qty, Qty_out) Values (1, 2, 1, 1, 'A1', 0, 0, ?, 1, 1, 100, 100)",
        {inThreeDays});
    TTStock& stock = *Module().Stock;
    ASSERT_TRUE(stock.DoOuTfrxomStock("1", "A1", 0, 0, 1, 1, Currency(100))) << stock.ErrorMsg;
    stock.DoUpdateItemLedgerOn("1", "A1", inThreeDays, Currency(), Currency(100));
    Receive("A1", 100, 1, 0, 0, IncIntDateDays(TodayIntDate(), 5));
    auto& f = Till();
    Scan(f, "A1");
    EXPECT_NE(TakeMessage().find("would be short in store 1 on"), std::string::npos);
    EXPECT_EQ(Count("Trans_pos_b", "Trans_type = 7"), 0);
    ExpectSound();
}

// Class: a session's copy of shared state. The receipt's header, saved by another user while
// a till is open, is what its next receipt prints.
TEST_P(PosFaultClasses, SettingsSavedElsewhereHoldAtOnce) {
    auto& f = Till();
    SavedElsewhere(205, "SetupData.RecieptInfo.Header1", std::string("Branch seven"), -1);
    Scan(f, "A1");
    ASSERT_EQ(TakeMessage(), "");
    Ui().SetChecked(f.chkPrint, true);
    Ui().Key(f.G, "F11");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_NE(tallyra::testing::PdfText(f.pdfReceipt.File()).find("Branch seven"), std::string::npos);
    ExpectSound();
}

// Class: one figure, two values. What a sale still owes: the return's search states it as
// "Due", the till as its remainder; a return that paid cash back settled what it took.
TEST_P(PosFaultClasses, OneFigureHasOneValueWhereverItIsStated) {
    const int sale = Sell({{"A1", "10", "10"}});
    auto& r = NewReturn(sale);
    ASSERT_EQ(ReturnLine(r, 1, "3"), "");
    Ui().CloseForm(r);
    auto& till = Till();
    till.OpenOn(sale);
    const Currency remainder = FieldAsCurr(till.db1.FieldByName("Remainder"));
    EXPECT_EQ(remainder, Currency());
    Ui().Run([&] { ShowPOSInvoiceSearch([](TSearchPOsSalesInvoiceForm&, ui::TModalResult) {}); });
    auto* search =
        dynamic_cast<TSearchPOsSalesInvoiceForm*>(tallyra::testing::ShownForm(Module(), "SearchPOsSalesInvoiceForm"));
    ASSERT_NE(search, nullptr);
    ASSERT_GE(search->List.Locate("Trans_id", Variant(sale)), 0);
    EXPECT_EQ(Currency::FromDouble(search->List.Current("Due").AsFloat()), remainder);
    Ui().Click(search->btnCancel);
    ExpectSound();
}

// Class: a user of one store. The return names the sales of the store it is made in, as the
// sales return does: another store's sale is neither searched nor taken by its number.
TEST_P(PosFaultClasses, AUserOfOneStoreReturnsOnlyItsSales) {
    const int own = Sell({{"A1", "1", "10"}});
    Db().Execute(
        "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Trans_date, Items_cost, Net_cost, "
        "Deleted, Posted) Values (2, 7, 1, 50, ?, 10, 10, 0, 0), (3, 7, 1, 51, ?, 10, 10, 0, 0)",
        {TodayIntDate(), TodayIntDate()});
    Db().Execute(
        "Insert Into Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, Trans_date, Unit_id, "
        "Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) Values (2, 7, 1, 50, 1, 'A1', ?, 1, 1, 1, 0, 1, 10, 0), (3, "
        "7, 1, 51, 1, 'A1', ?, 1, 1, 1, 0, 1, 10, 0)",
        {TodayIntDate(), TodayIntDate()});
    EXPECT_EQ(Searched(), std::vector<int>{own});
    for (int other : {50, 51}) {
        SCOPED_TRACE(other);
        auto& f = NewReturn(other);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "Please, Enter the Store No.");
        Ui().Click(f.btnCancel);
    }
    EXPECT_EQ(Count("Trans_pos_a", "Trans_type = 8"), 0);
}

// Class: input that makes no sense. The till takes its tax as the cashier types it: never
// below 0, a percent never above 100.
TEST_P(PosFaultClasses, InputThatMakesNoSenseIsRefused) {
    const std::string refused = "Invalid tax: the percent runs from 0 to 100 and the amount is not below 0.";
    auto& f = Till();
    struct Case {
        const char* field;
        const char* typed;
    };
    for (const Case& c : {Case{"TaxAmount", "-5"}, Case{"TaxPercent", "-1"}, Case{"TaxPercent", "150"}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        if (f.db2.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A1");
        TypeCell(Ui(), f, c.field, c.typed);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), refused);
        Ui().Click(f.btnCancel2);
        EXPECT_EQ(Lines(f.CurrentNumber()), 0);
    }
    {
        SCOPED_TRACE("the header's tax percent");
        Scan(f, "A1");
        ASSERT_EQ(TakeMessage(), "");
        Type(Ui(), f.xTaxPercent, "-20");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), refused);
        if (f.db1.State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel);
        EXPECT_EQ(Sale("TaxPercent", f.CurrentNumber()).AsFloat(), 0.0);
    }
    ExpectSound();
}

// Class: one path converts, its sibling does not. A carton (12 pieces) and a kit (2 pieces
// of A1 each) sold at the till and brought back to it: each moves what the cashier's unit
// means in pieces of A1, out and back in.
TEST_P(PosFaultClasses, EveryPathMovesKitsAndCartonsAlike) {
    Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 2)");
    struct Goods {
        const char* name;
        TSold sold;
        int factor;  // pieces of the sold item in the unit
        int pieces;  // of A1, as the test counts them
    };
    for (const Goods& g :
         {Goods{"a carton", {"A1", "1", "120", 2}, 12, 12}, Goods{"two kits", {"A3", "2", "30"}, 1, 4}}) {
        SCOPED_TRACE(g.name);
        const Currency before = StockOf("A1");
        const int sale = Sell({g.sold});
        EXPECT_EQ(StockOf("A1"), before - Currency(g.pieces));
        auto& r = NewReturn(sale);
        Ui().Click(r.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        EXPECT_EQ(ReturnLine(r, 1, g.sold.qty), "");
        EXPECT_EQ(StockOf("A1"), before);
        EXPECT_EQ(SaleLineReturned(sale, 1), Currency(std::stoi(g.sold.qty) * g.factor));
        Ui().CloseForm(r);
    }
    ExpectSound();
}

// Class: what is shown is not what is booked. A sale with a line discount, a header
// discount typed as a percent, an extra cost and more cash handed over than it costs: the
// net and remainder the till shows before the payment, the rows and the box after it and
// the receipt printed at once all state the figures the test works out from what was typed.
TEST_P(PosFaultClasses, WhatTheTillShowsIsWhatItBooks) {
    auto& f = Till();
    for (const char* price : {"40", "25"}) {
        TypeCell(Ui(), f, "Item_id", "A1");
        TypeCell(Ui(), f, "Qty", "2");
        TypeCell(Ui(), f, "Price", price);
        TypeCell(Ui(), f, "Disc_a", "5");
        Ui().Key(f.G, "F12");
        ASSERT_EQ(TakeMessage(), "");
    }
    const int sale = f.CurrentNumber();
    // Lines 2 x 35 and 2 x 20: 110; 10 % of it off, 4 on top.
    const Currency items(110), discount(11), extra(4), net = items - discount + extra;
    Ui().Run([&] { f.db1.Edit(); });
    Type(Ui(), f.xDisc_b, "10");
    Type(Ui(), f.xExtra_cost, "4");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    {
        SCOPED_TRACE("shown before the payment");
        EXPECT_EQ(FieldAsCurr(f.db1.FieldByName("Items_cost")), items);
        EXPECT_EQ(FieldAsCurr(f.db1.FieldByName("Disc_a")), discount);
        EXPECT_EQ(FieldAsCurr(f.db1.FieldByName("Net_cost")), net);
        EXPECT_EQ(FieldAsCurr(f.db1.FieldByName("Remainder")), net);
        EXPECT_EQ(Sale("Net_cost", sale).AsCurrency(), net);
    }
    Ui().SetChecked(f.chkPrint, true);
    Ui().Run([&] { f.db1.Edit(); });
    Type(Ui(), f.xAmount_Cash, "200");
    Ui().Key(f.xAmount_Cash, "Enter");
    ASSERT_EQ(TakeMessage(), "");
    {
        SCOPED_TRACE("booked");
        EXPECT_EQ(Sale("Amount_Cash", sale).AsCurrency(), net);
        EXPECT_EQ(Count("POS_Vouchers", "Source_type = 7 And Source_id = ? And Credits = ?", {sale, net}), 1);
        EXPECT_EQ(Box(1, TodayIntDate() / 100), net);
    }
    {
        SCOPED_TRACE("printed");
        const tallyra::testing::TPrintedPage page = tallyra::testing::ReadPrintedPage(f.pdfReceipt.File());
        const std::string text = tallyra::testing::PdfText(f.pdfReceipt.File());
        EXPECT_EQ(page.Figure("Discount"), discount) << text;
        EXPECT_EQ(page.Figure("Extra cost"), extra) << text;
        EXPECT_EQ(page.Figure("Net"), net) << text;
        EXPECT_EQ(page.Figure("Cash"), Currency(200)) << text;
        EXPECT_EQ(page.Figure("Due"), net - Currency(200)) << text;
    }
    ExpectSound();
}

// Class: a row deleted under an open form. A line's item or its unit, chosen at the till and
// deleted by another user before the line is saved: the line is refused, nothing taken.
TEST_P(PosFaultClasses, ARowDeletedUnderAnOpenForm) {
    Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Can_sell) Values ('D1', 'د', 'D', 1, 1)");
    Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Price) Values ('D1', 1, 1, 5)");
    struct Case {
        const char* name;
        const char* item;
        int unit;
        const char* deleteElsewhere;
        const char* refused;
    };
    const Case cases[] = {
        {"the item", "D1", 1, "Delete From Items Where Item_id = 'D1'", "Incorrect item number."},
        {"the item's carton", "A1", 2, "Delete From Items_units Where Item_id = 'A1' And Unit_id = 2",
         "The chosen unit is not defined for this item."},
    };
    auto& f = Till();
    const Currency stock = StockOf("A1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (f.db2.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", c.item);
        Ui().Run([&] { f.db2.FieldByName("Unit_id").SetValue(c.unit); });
        TypeCell(Ui(), f, "Price", "10");
        ASSERT_EQ(TakeMessage(), "");
        Other().Ui().Run([&] { Other().Conn().Db().Execute(c.deleteElsewhere); });
        Ui().Key(f.G, "F12");
        EXPECT_EQ(TakeMessage(), c.refused);
        Ui().Key(f, "z", false, true);
        EXPECT_EQ(Lines(f.CurrentNumber()), 0);
        EXPECT_EQ(StockOf("A1"), stock);
    }
    ExpectSound();
}

// Class: half-made state after a kill. A second program at the same terminal scans a sale,
// pays it, takes a unit of it back and closes the day, killed at each writing statement in
// turn with the next try made after each kill: the books stay whole after every kill, the
// last try finishes, and a sale the killed tries began is the one the next try takes up.
TEST_P(PosFaultClasses, AKillMidSaveLeavesNothingHalfMade) {
    using Work = std::function<void(tallyra::testing::TScreenSession&, const std::function<void()>& arm)>;
    // Each try in a program of its own at terminal 1, logged in as this user.
    auto killedUntilDone = [&](const Work& work) {
        const int kills = tallyra::testing::KilledUntilDone(
            [&](const tallyra::testing::TArmKill& arm) {
                tallyra::testing::TScreenSession program(Session(), false);
                program.LoginStaff();
                program.Module().SetupData.POSNo = 1;
                work(program, [&] { arm(program.ProgramFolder()); });
            },
            [&] { ExpectSound(); });
        EXPECT_GT(kills, 0) << "the kills reached the save";
    };
    auto refusedIf = [](const std::string& message) {
        if (!message.empty()) throw std::runtime_error(message);
    };
    const Currency stock = StockOf("A1");
    {
        SCOPED_TRACE("a scan on a new sale");
        killedUntilDone([&](tallyra::testing::TScreenSession& p, const std::function<void()>& arm) {
            arm();
            auto& t = p.Open<TPosInvoice>();
            TypeCell(p.Ui(), t, "Item_id", "A1");
            TypeCell(p.Ui(), t, "Qty", "3");
            TypeCell(p.Ui(), t, "Price", "10");
            p.Ui().Key(t.G, "F12");
            refusedIf(TakeMessage(p.Ui()));
        });
        EXPECT_EQ(Count("Trans_pos_a", "Trans_type = 7"), 1);
        EXPECT_EQ(Count("Trans_pos_b", "Trans_type = 7"), 1);
        EXPECT_EQ(StockOf("A1"), stock - Currency(3));
    }
    const int sale = Db().Scalar("Select Max(Trans_id) From Trans_pos_a Where Trans_type = 7").AsInt();
    {
        SCOPED_TRACE("its full payment in cash");
        killedUntilDone([&](tallyra::testing::TScreenSession& p, const std::function<void()>& arm) {
            auto& t = p.Open<TPosInvoice>();
            p.Ui().Run([&] { t.OpenOn(sale); });
            arm();
            p.Ui().Key(t.G, "F11");
            refusedIf(TakeMessage(p.Ui()));
        });
        EXPECT_EQ(Money("Amount_Cash", sale), Currency(30));
        EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 0 And Source_id = ?", {sale}), 1);
        EXPECT_EQ(Box(1, Month()), Currency(30));
    }
    {
        SCOPED_TRACE("a unit of it taken back");
        killedUntilDone([&](tallyra::testing::TScreenSession& p, const std::function<void()>& arm) {
            arm();
            auto& r = p.Open<TPOSReject>();
            if (r.db1.State() != TDataSetState::dsInsert) p.Ui().Click(r.btnAdd);
            Type(p.Ui(), r.xRej_Trans_id, std::to_string(sale));
            p.Ui().Click(r.btnSave);
            refusedIf(TakeMessage(p.Ui()));
            p.Ui().Click(r.btnAdd2);
            auto* picker =
                dynamic_cast<TSalesSelectPOSItem*>(tallyra::testing::ShownForm(p.Module(), "SalesSelectPOSItem"));
            if (!picker || picker->List.Locate("Row_id", Variant(1)) < 0) throw std::runtime_error("no line offered");
            p.Ui().Click(picker->btnOk);
            TypeCell(p.Ui(), r, "Qty", "1");
            p.Ui().Click(r.btnSave2);
            refusedIf(TakeMessage(p.Ui()));
        });
        EXPECT_EQ(SaleLineReturned(sale, 1), Currency(1));
        EXPECT_EQ(Box(1, Month()), Currency(20));
    }
    {
        SCOPED_TRACE("the end of the day");
        killedUntilDone([&](tallyra::testing::TScreenSession& p, const std::function<void()>& arm) {
            auto& c = p.Open<TPOSBOXCheckOUT>();
            arm();
            p.Ui().Click(c.btnFullCheckOut);
            refusedIf(TakeMessage(p.Ui()));
        });
        EXPECT_EQ(Box(1, Month()), Currency());
        EXPECT_EQ(Count("POS_Vouchers", "Trans_type = 4 And Debits = 20"), 1);
    }
}

TALLYRA_DB_ENGINES(PosFaultClasses);
