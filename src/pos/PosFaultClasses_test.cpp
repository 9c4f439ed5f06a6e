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
#include "pos/PosReturnTestSupport.h"
#include "pos/Search_inv.h"
#include "testing/OtherSession.h"
#include "testing/PdfText.h"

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
        EXPECT_EQ(DatedReturn(sale, 20240315, "3"), "Cash becomes negative amount. Can' T Continue this process.");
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

TALLYRA_DB_ENGINES(PosFaultClasses);
