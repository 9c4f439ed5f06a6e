// The shapes faults keep taking, each tried on every sales screen it could reach, on both
// engines: a limit held at a document's own date only, a change under a document that used
// the row, a row another session deletes under an open form, a setting another session
// saved while a screen is open, what a screen shows against what it stores, a user of one
// store, and input that makes no sense. The figures a row expects are the test's own, from
// what it typed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "common/StoredVersions.h"
#include "masterdata/Sales_Select_Item.h"
#include "sales/QuoteTestSupport.h"
#include "sales/Sales_Cash_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Post.h"
#include "sales/Sales_Post_2.h"
#include "sales/Sales_Reject.h"
#include "sales/Search_Not_Paied_Sales_inv.h"
#include "testing/KilledChild.h"
#include "testing/OtherSession.h"
#include "testing/StaffRights.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class SalesFaultClasses : public tallyra::testing::WithOtherSession<tallyra::testing::QuoteTest> {
protected:
    void SetUp() override {
        WithOtherSession::SetUp();
        if (IsSkipped()) return;
        Receive("A1", 500);
        Db().Execute("Insert Into Drivers (Driver_id, Driver_name, Is_active) Values (1, 'حسن', 1)");
        Db().Execute("Insert Into Commissary (Comm_id, Comm_name, Is_active) Values (1, 'خالد', 1)");
    }
    void PrepareOther(tallyra::testing::TScreenSession& other) override {
        tallyra::testing::InstallShippedLayouts(other);
    }

    // Runs write on the other session's connection, as another user's action would.
    void Elsewhere(const std::function<void(Tx11AdoConnection&)>& write) {
        Other().Ui().Run([&] { write(Other().Conn()); });
    }
    // A setting saved by another user, for the whole firm.
    void SavedElsewhere(int id, const char* name, const Variant& value) {
        Elsewhere([&](Tx11AdoConnection& conn) { WriteSettingRow(conn, id, name, value, 0); });
    }

    // The credit invoice screen on a new invoice of the customer (dated when given), saved.
    TSalesInvoice& NewInvoice(int cust = 1, const std::string& date = "") {
        auto& f = Open<TSalesInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xCust_id, std::to_string(cust));
        if (!date.empty()) Type(Ui(), f.xTrans_date, date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        return f;
    }
    // A line typed and saved; the message met (a refused line is cancelled).
    std::string SaleLine(TDocumentForm& f, const std::string& item, const std::string& qty,
                         const std::string& price = "") {
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", item);
        TypeCell(Ui(), f, "Qty", qty);
        if (!price.empty()) TypeCell(Ui(), f, "Price", price);
        Ui().Click(f.btnSave2);
        const std::string message = TakeMessage();
        if (!message.empty() && Editing(f.db2)) Ui().Click(f.btnCancel2);
        return message;
    }
    // A header box typed and saved; the message met (a refused header is cancelled).
    std::string SaveHeader(TDocumentForm& f, ui::TUniEdit& box, const std::string& text) {
        Type(Ui(), box, text);
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        if (!message.empty() && Editing(f.db1)) Ui().Click(f.btnCancel);
        return message;
    }
    // A new return of the invoice dated so, with an extra cost when given, saved; the message met.
    std::string NewReturn(int invoice, int date, const std::string& extra = "") {
        auto& f = Open<TSalesReject>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xSerial_id, std::to_string(invoice));
        Ui().Run([&] { f.db1.FieldByName("Trans_date").SetValue(date); });
        if (!extra.empty()) Type(Ui(), f.xExtra_cost, extra);
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        if (!message.empty() && Editing(f.db1)) Ui().Click(f.btnCancel);
        return message;
    }
    Variant LineOf(int number, const char* column, int type = 7) {
        return Db().Scalar("Select " + std::string(column) + " From Trans_b Where Trans_type = ? And Trans_id = ?",
                           {type, number});
    }
};

}  // namespace

// Class: a limit held at the document's own date only. A return takes back what its invoice
// sold: dated before the invoice, nothing had been sold yet. The stock a sale takes must be
// there on every later day too: a sale dated before one that already took the goods is
// refused whatever the store holds today.
TEST_P(SalesFaultClasses, LimitsHoldAtEveryLaterDate) {
    Receive("A2", 10, 1, 0, 0, 20240301);
    Db().Execute("Update Items Set Can_sell = 1 Where Item_id = 'A2'");
    const int invoice = [&] {
        auto& f = NewInvoice(1, "20240315");
        EXPECT_EQ(SaleLine(f, "A1", "5", "10"), "");
        return f.CurrentNumber();
    }();
    {
        SCOPED_TRACE("a return dated before its invoice");
        EXPECT_EQ(NewReturn(invoice, 20240310), "A return cannot be dated before the invoice it returns.");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 8"), 0);
        EXPECT_EQ(NewReturn(invoice, 20240315, "1"), "");  // the invoice's own day is its first
    }
    {
        SCOPED_TRACE("a sale dated before a later sale that took its stock");
        auto& april = NewInvoice(1, "20240401");
        ASSERT_EQ(SaleLine(april, "A2", "10", "5"), "");
        Receive("A2", 10, 1, 0, 0, 20240501);
        auto& march = NewInvoice(1, "20240320");
        EXPECT_NE(SaleLine(march, "A2", "4", "5"), "");
        EXPECT_EQ(StockOf("A2"), Currency(10));
        EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_date = 20240320"), 0);
    }
    {
        SCOPED_TRACE("a cash invoice moved back beneath a later sale");
        auto& f = Open<TSalesCashInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xTrans_date, "20240601");
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        ASSERT_EQ(SaleLine(f, "A2", "4", "5"), "");
        EXPECT_NE(SaveHeader(f, f.xTrans_date, "20240320"), "");
        EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_date = 20240601 And Item_id = 'A2'"), 1);
    }
    ExpectSound();
}

// Class: an edit or delete under a dependant. A cash invoice keeps its date once a return
// stands against it (one of an extra cost alone, with no line that would freeze it).
TEST_P(SalesFaultClasses, ChangesUnderADependantAreRefused) {
    {
        SCOPED_TRACE("a cash invoice dated past its return");
        auto& f = Open<TSalesCashInvoice>();
        if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(Ui(), f.xTrans_date, "20240310");
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        ASSERT_EQ(SaleLine(f, "A1", "5", "10"), "");
        const int number = f.CurrentNumber();
        ASSERT_EQ(NewReturn(number, 20240315, "5"), "");
        auto& g = Open<TSalesCashInvoice>();
        g.OpenOn(number);
        EXPECT_EQ(SaveHeader(g, g.xTrans_date, "20240320"),
                  "A return is dated before this date: the invoice keeps its date.");
        EXPECT_EQ(Header("Trans_date", number).AsInt(), 20240310);
    }
    {
        SCOPED_TRACE("a return whose credit a later sale spent, lowered or deleted");
        Db().Execute("Update Customers Set Max_credits = 500 Where Cust_id = 1");
        const int first = [&] {
            auto& f = NewInvoice(1, "20240401");
            EXPECT_EQ(SaleLine(f, "A1", "4", "100"), "");
            return f.CurrentNumber();
        }();
        ASSERT_EQ(NewReturn(first, 20240402, "100"), "");  // 300 owed
        const int ret = Open<TSalesReject>().CurrentNumber();
        {
            auto& f = NewInvoice(1, "20240403");
            ASSERT_EQ(SaleLine(f, "A1", "2", "100"), "");  // 500 owed: at the limit
        }
        const std::string overLimit = "The customer exceeded his credits limit.";
        auto& g = Open<TSalesReject>();
        g.OpenOn(ret);
        EXPECT_EQ(SaveHeader(g, g.xExtra_cost, "50"), overLimit);
        Ui().Click(g.btnDel);
        if (!Ui().Dialogs().empty()) Ui().Answer(mrYes);
        EXPECT_EQ(TakeMessage(), overLimit);
        EXPECT_EQ(Header("Net_cost", ret, 8).AsCurrency(), Currency(100));
        EXPECT_EQ(Count("Trans_a", "Trans_type = 8 And Trans_id = ? And Deleted = 0", {ret}), 1);
        // With room for it, the same delete is taken.
        Db().Execute("Update Customers Set Max_credits = 600 Where Cust_id = 1");
        Ui().Click(g.btnDel);
        if (!Ui().Dialogs().empty()) Ui().Answer(mrYes);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 8 And Trans_id = ? And Deleted = 0", {ret}), 0);
    }
    ExpectSound();
}

// Class: a row deleted under an open form. What a header names (a driver, a representative,
// a customer) and another user deleted since it was chosen refuses the save, nothing written.
TEST_P(SalesFaultClasses, ARowDeletedUnderAnOpenForm) {
    struct Case {
        const char* name;
        std::function<TDocumentForm&()> open;  // the new document, its choice made, not saved
        const char* deleteElsewhere;
        const char* refused;
        const char* table;
    };
    const std::vector<Case> cases{
        {"a credit invoice's driver",
         [&]() -> TDocumentForm& {
             auto& f = Open<TSalesInvoice>();
             if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
             Type(Ui(), f.xCust_id, "1");
             Ui().Run([&] { f.db1.FieldByName("Driver_id").SetValue(1); });
             return f;
         },
         "Delete From Drivers Where Driver_id = 1", "The chosen driver (no. 1) no longer exists. Choose another.",
         "Trans_a"},
        {"a credit invoice's representative",
         [&]() -> TDocumentForm& {
             auto& f = Open<TSalesInvoice>();
             if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
             Type(Ui(), f.xCust_id, "1");
             Ui().Run([&] { f.db1.FieldByName("Comm_id").SetValue(1); });
             return f;
         },
         "Delete From Commissary Where Comm_id = 1", "The specified commissary is currently suspended.", "Trans_a"},
        {"an offer's customer",
         [&]() -> TDocumentForm& {
             auto& f = Open<TOfferEdit>();
             if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
             Type(Ui(), f.xCust_Code, "C3");
             return f;
         },
         "Delete From Customers Where Cust_id = 3", "Invalid customer number.", "Offers_a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocumentForm& f = c.open();
        const int before = Count(c.table);
        Elsewhere([&](Tx11AdoConnection& conn) { conn.Db().Execute(c.deleteElsewhere); });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.refused);
        EXPECT_EQ(Count(c.table), before);
        if (Editing(f.db1)) Ui().Click(f.btnCancel);
        Ui().CloseForm(f);
    }
    ExpectSound();
}

// Class: a session's copy of shared state. The firm's tax and its rounding of net costs,
// saved by another user while a sales screen is open, are what its next save books.
TEST_P(SalesFaultClasses, SettingsSavedElsewhereHoldAtOnce) {
    Db().Execute("Update Items Set Has_VAT = 1 Where Item_id = 'A1'");
    auto& f = NewInvoice(1, "20240310");
    SavedElsewhere(250, "SalesTax", Currency(15));
    ASSERT_EQ(SaleLine(f, "A1", "2", "100"), "");
    {
        SCOPED_TRACE("the tax of a new line");
        EXPECT_EQ(LineOf(f.CurrentNumber(), "TaxPercent").AsFloat(), 15.0);
        EXPECT_EQ(Header("Net_cost", f.CurrentNumber()).AsCurrency(), Currency(230));
    }
    SavedElsewhere(163, "UseTotalsAproxNearstInt", true);
    {
        SCOPED_TRACE("the net cost's rounding");
        auto& g = NewInvoice(1, "20240310");
        ASSERT_EQ(SaleLine(g, "A1", "1", "10.3"), "");
        EXPECT_EQ(Header("Net_cost", g.CurrentNumber()).AsCurrency(), Currency(12));  // 10.3 and its tax 1.545
    }
    {
        SCOPED_TRACE("a return's net cost");
        ASSERT_EQ(NewReturn(f.CurrentNumber(), 20240311, "2.4"), "");
        EXPECT_EQ(Db().Scalar("Select Net_cost From Trans_a Where Trans_type = 8").AsCurrency(), Currency(2));
    }
    ExpectSound();
}

// Class: a user of one store. The unpaid invoices keep to the user's stores, as every report
// of the same invoices does.
TEST_P(SalesFaultClasses, AUserOfOneStoreSeesNothingOfAnother) {
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Items_cost, Amount, "
        "Deleted, Postponed, Posted) Values (1, 7, 1, 20240310, 1, 100, 100, 0, 0, 0, 0), (2, 7, 2, 20240310, 1, 100, "
        "100, 0, 0, 0, 0)");
    auto& f = Open<TNotPaiedSalesForm>();
    std::vector<int> listed;
    for (int r = 0; r < f.List.RecordCount(); ++r) listed.push_back(f.List.ValueOf(r, "Trans_ID").AsInt());
    EXPECT_EQ(listed, std::vector<int>{1});
}

// Class: a right or a store tested when a screen opens, not when it writes; held by one
// conversion and not its sibling. An offer or a booking becomes an invoice only while the
// user still holds the converting screen's Add and Edit rights and the source's store, as
// stored when the conversion writes (purchasing's conversions hold both). Rights: Open 1,
// Add 2, Edit 4, Delete 8.
TEST_P(SalesFaultClasses, ConversionsHoldTheRightAndTheStoreWhenTheyWrite) {
    auto leaveRights = [&](const char* screen, int features) {
        tallyra::testing::LeaveStaffRights(Db(), screen, features);
    };
    auto withdrawStore = [&] { Db().Execute("Delete From Stores_user Where User_id = 2 And Store_id = 1"); };
    auto makeBooking = [&]() -> TBookEdit& {
        auto& f = Open<TBookEdit>();
        EXPECT_EQ(NewDocument(f, "C1"), "");
        EXPECT_EQ(AddQuoteLine(f, {"A1", "2"}), "");
        return f;
    };
    const std::string noAdd = "Sorry, you are not permitted to add.";
    const std::string notMine = "Store 1 is not one of your stores.";
    // The source is made first; the right or the store goes once its screen is open.
    int source = 0;
    TBookEdit* booking = nullptr;
    auto offer = [&] { source = MakeOffer({{"A1", "2"}}); };
    auto bookingOnItsScreen = [&] {
        booking = &makeBooking();
        source = booking->CurrentNumber();
    };
    struct Case {
        const char* name;
        std::function<void()> makeSource;
        std::function<std::string()> act;
        std::string refusal;
    };
    const std::vector<Case> cases{
        {"an offer converted after the right was taken", offer,
         [&] {
             auto& f = Open<TSalesPost>();
             leaveRights("Sales_Post", 1);
             return Convert(f, source, "");
         },
         noAdd},
        {"an offer converted after its store was withdrawn", offer,
         [&] {
             auto& f = Open<TSalesPost>();
             withdrawStore();
             return Convert(f, source, "");
         },
         notMine},
        {"a booking converted from the list after the right was taken", bookingOnItsScreen,
         [&] {
             auto& f = Open<TSalesPost2>();
             leaveRights("Sales_Post2", 1);
             return Convert(f, source, "");
         },
         noAdd},
        {"a booking converted on its screen after the right was taken", bookingOnItsScreen,
         [&] {
             leaveRights("Book_Edit", 1 | 4);
             return ConvertHere(*booking);
         },
         noAdd},
        {"a booking converted on its screen after its store was withdrawn", bookingOnItsScreen,
         [&] {
             withdrawStore();
             return ConvertHere(*booking);
         },
         notMine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.makeSource();
        const int invoices = Count("Trans_a", "Trans_type = 7");
        const Currency stock = StockColumn("Qty_out", "A1");
        EXPECT_EQ(c.act(), c.refusal);
        EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), invoices);
        EXPECT_EQ(StockColumn("Qty_out", "A1"), stock);
        EXPECT_EQ(Count("Offers_a", "Posted <> 0"), 0);
        EXPECT_EQ(Count("Trans_a", "Trans_type = 9 And Posted <> 0"), 0);
        ExpectSound();
        leaveRights("Sales_Invoice", 15);
        Db().Execute("Delete From Stores_user Where User_id = 2 And Store_id = 1");
        Db().Execute("Insert Into Stores_user (Store_id, User_id) Values (1, 2)");
    }
}

// Class: input that makes no sense. A tax percent below 0 or above 100 (an invoice's, a
// booking's), an offer valid until a day that is no date or comes before the offer: refused
// with a message, nothing written.
TEST_P(SalesFaultClasses, InputThatMakesNoSenseIsRefused) {
    const std::string badTax = "Invalid tax: the percent runs from 0 to 100 and the amount is not below 0.";
    Db().Execute("Update Items Set Has_VAT = 1 Where Item_id = 'A1'");
    auto& f = NewInvoice(1, "20240310");
    ASSERT_EQ(SaleLine(f, "A1", "1", "100"), "");
    const int invoice = f.CurrentNumber();
    for (const char* percent : {"-10", "150"}) {
        SCOPED_TRACE(std::string("an invoice's tax percent ") + percent);
        EXPECT_EQ(SaveHeader(f, f.xTaxPercent, percent), badTax);
        EXPECT_EQ(Header("Net_cost", invoice).AsCurrency(), Currency(100));
        EXPECT_EQ(LineOf(invoice, "TaxAmount").AsFloat(), 0.0);
    }
    {
        SCOPED_TRACE("an invoice line's tax percent");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A1");
        TypeCell(Ui(), f, "TaxPercent", "-5");
        EXPECT_EQ(SaveQuoteLine(f), badTax);
        EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_id = ?", {invoice}), 1);
    }
    {
        SCOPED_TRACE("an invoice line's expiry in month 13");
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", "A1");
        Ui().Run([&] { f.db2.FieldByName("Exp_date").SetValue(20251301); });
        EXPECT_EQ(SaveQuoteLine(f), "Either batch number or expire date incorrect.");
        EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_id = ?", {invoice}), 1);
    }
    {
        SCOPED_TRACE("a booking's typed tax");
        auto& b = Open<TBookEdit>();
        ASSERT_EQ(NewDocument(b, "C1", "20240310"), "");
        EXPECT_EQ(SaveHeader(b, b.xTaxPercent, "-5"), badTax);
        Ui().Click(b.btnAdd2);
        TypeCell(Ui(), b, "Item_id", "A1");
        TypeCell(Ui(), b, "TaxPercent", "150");
        EXPECT_EQ(SaveQuoteLine(b), badTax);
        EXPECT_EQ(Count("Trans_b", "Trans_type = 9"), 0);
    }
    auto& o = Open<TOfferEdit>();
    ASSERT_EQ(NewDocument(o, "C1", "20240310"), "");
    const int offer = o.CurrentNumber();
    const int validUntil = Db().Scalar("Select Valid_end From Offers_a Where Trans_id = ?", {offer}).AsInt();
    for (const char* end : {"20240399", "20240301"}) {
        SCOPED_TRACE(std::string("an offer valid until ") + end);
        EXPECT_EQ(SaveHeader(o, o.xValid_end, end), "Invalid end of validity: a date not before the offer's.");
        EXPECT_EQ(Db().Scalar("Select Valid_end From Offers_a Where Trans_id = ?", {offer}).AsInt(), validUntil);
    }
    EXPECT_EQ(SaveHeader(o, o.xValid_end, "20240410"), "");
    ExpectSound();
}

// Class: one path converts, its sibling does not. A carton (12 pieces) and a kit (2 pieces
// of A1 each) go out and come back through every sales path; each moves what the user's
// unit means in pieces of A1, and the booking holds them while it stands.
TEST_P(SalesFaultClasses, EveryPathMovesKitsAndCartonsAlike) {
    Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 2)");
    struct Goods {
        const char* name;
        const char* item;
        int unit;
        const char* qty;
        int pieces;  // of A1, as the test counts them
    };
    // Bookings numbered apart from the invoices: a booking's number is its invoice's book.
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Deleted) Values (1, 9, 900, 20240101, 1)");
    for (const Goods& g : {Goods{"a carton", "A1", 2, "1", 12}, Goods{"two kits", "A3", 1, "2", 4}}) {
        SCOPED_TRACE(g.name);
        auto line = [&](TDocumentForm& f) {
            Ui().Click(f.btnAdd2);
            TypeCell(Ui(), f, "Item_id", g.item);
            Ui().Run([&] { f.db2.FieldByName("Unit_id").SetValue(g.unit); });
            TypeCell(Ui(), f, "Qty", g.qty);
            TypeCell(Ui(), f, "Price", "30");
            Ui().Click(f.btnSave2);
            return TakeMessage();
        };
        Currency expected = StockOf("A1");
        {
            SCOPED_TRACE("a credit invoice and its return");
            auto& f = NewInvoice(1, "20240310");
            ASSERT_EQ(line(f), "");
            const int invoice = f.CurrentNumber();
            expected -= Currency(g.pieces);
            EXPECT_EQ(StockOf("A1"), expected);
            auto& r = Open<TSalesReject>();
            if (r.db1.State() != TDataSetState::dsInsert) Ui().Click(r.btnAdd);
            Type(Ui(), r.xSerial_id, std::to_string(invoice));
            Ui().Run([&] { r.db1.FieldByName("Trans_date").SetValue(20240312); });
            Ui().Click(r.btnSave);
            ASSERT_EQ(TakeMessage(), "");
            Ui().Click(r.btnAdd2);
            auto* picker = dynamic_cast<TSalesSelectItem*>(tallyra::testing::ShownForm(Module(), "SalesSelectItem"));
            ASSERT_NE(picker, nullptr);
            ASSERT_GE(picker->List.Locate("Row_id", Variant(1)), 0);
            Ui().Click(picker->btnOk);
            TypeCell(Ui(), r, "Qty", g.qty);
            Ui().Click(r.btnSave2);
            EXPECT_EQ(TakeMessage(), "");
            expected += Currency(g.pieces);
            EXPECT_EQ(StockOf("A1"), expected);
            Ui().CloseForm(r);
        }
        {
            SCOPED_TRACE("a cash invoice");
            auto& f = Open<TSalesCashInvoice>();
            if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
            Type(Ui(), f.xTrans_date, "20240315");
            Ui().Click(f.btnSave);
            ASSERT_EQ(TakeMessage(), "");
            ASSERT_EQ(line(f), "");
            expected -= Currency(g.pieces);
            EXPECT_EQ(StockOf("A1"), expected);
        }
        {
            SCOPED_TRACE("a booking and its invoice");
            auto& b = Open<TBookEdit>();
            ASSERT_EQ(NewDocument(b, "C1", "20240316"), "");
            ASSERT_EQ(line(b), "");
            const Variant held = Db().Scalar("Select Sum(Qty_book) From Items_stock Where Item_id = 'A1'");
            EXPECT_EQ(held.IsNothing() ? Currency() : held.AsCurrency(), Currency(g.pieces));
            const std::string converted = ConvertHere(b);
            const std::string invoice =
                Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 7").AsString();
            EXPECT_EQ(converted, "Items booking record posted to invoice no. (" + invoice + ")");
            expected -= Currency(g.pieces);
            EXPECT_EQ(StockOf("A1"), expected);
            EXPECT_EQ(Db().Scalar("Select Sum(Qty_book) From Items_stock Where Item_id = 'A1'").AsCurrency(),
                      Currency());
            Ui().CloseForm(b);
        }
    }
    ExpectSound();
}

// Class: what is shown is not what is booked. A credit invoice of taxed lines, a header
// discount typed as a percent, an extra cost and an amount paid at once:
// the net and remainder the screen shows, the invoice's row, the customer's month and the
// invoice's own receipt state what the test works out from what was typed.
TEST_P(SalesFaultClasses, WhatTheInvoiceShowsIsWhatItBooks) {
    Db().Execute("Update Items Set Has_VAT = 1 Where Item_id = 'A1'");
    SaveFirmSetting(250, "SalesTax", Currency(15));
    auto& f = NewInvoice(1, "20240310");
    for (const char* price : {"40", "25"}) ASSERT_EQ(SaleLine(f, "A1", "2", price), "");
    const int invoice = f.CurrentNumber();
    // 2 x (40 + 6 tax) and 2 x (25 + 3.75 tax): 149.5 with its tax; 10 % of it off, 4 on top.
    const Currency items = *Currency::Parse("149.5"), discount = *Currency::Parse("14.95"), extra(4), paid(50),
                   net = items - discount + extra;
    Type(Ui(), f.xDisc_b, "10");
    Type(Ui(), f.xExtra_cost, "4");
    Type(Ui(), f.xAmount, "50");
    {
        SCOPED_TRACE("shown before the save");
        EXPECT_EQ(FieldAsCurr(f.db1.FieldByName("Net_cost")), net);
        EXPECT_EQ(f.xRemainder.Caption, (net - paid).ToFixed(2));
    }
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    {
        SCOPED_TRACE("shown after the save");
        EXPECT_EQ(FieldAsCurr(f.db1.FieldByName("Net_cost")), net);
        EXPECT_EQ(f.xRemainder.Caption, (net - paid).ToFixed(2));
    }
    {
        SCOPED_TRACE("booked");
        EXPECT_EQ(Header("Items_cost", invoice).AsCurrency(), items);
        EXPECT_EQ(Header("Disc_a", invoice).AsCurrency(), discount);
        EXPECT_EQ(Header("Net_cost", invoice).AsCurrency(), net);
        EXPECT_EQ(Header("Amount", invoice).AsCurrency(), paid);
        EXPECT_EQ(Moves("Cust_ledger", 1, 202403), net.ToString() + "/" + paid.ToString());
        EXPECT_EQ(
            Count("Vouchers", "Trans_type = 0 And Source_type = 7 And Source_id = ? And Credits = ?", {invoice, paid}),
            1);
    }
    ExpectSound();
}

// Class: one figure, two values. What an invoice still owes after a payment and a return:
// the invoice screen's remainder and the unpaid list's due, equal to its net less what its
// receipts and returns settled.
TEST_P(SalesFaultClasses, OneFigureHasOneValueWhereverItIsStated) {
    auto& f = NewInvoice(1, "20240310");
    ASSERT_EQ(SaleLine(f, "A1", "4", "30"), "");
    const int invoice = f.CurrentNumber();
    Type(Ui(), f.xAmount, "25");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_EQ(NewReturn(invoice, 20240312, "7"), "");  // a return of an extra cost alone
    const Currency owed = Currency(120) - Currency(25) - Currency(7);
    auto& g = Open<TSalesInvoice>();
    Ui().Run([&] { g.OpenOn(invoice); });
    EXPECT_EQ(g.xRemainder.Caption, owed.ToFixed(2));
    auto& list = Open<TNotPaiedSalesForm>();
    ASSERT_GE(list.List.Locate("Trans_ID", Variant(invoice)), 0);
    EXPECT_EQ(list.List.Current("Due").AsCurrency(), owed);
    ExpectSound();
}

// Class: half-made state after a kill. A second program saves a return, a credit invoice's
// line or a booking's conversion and is killed at each writing statement in turn, the next
// try made after each kill: the books stay whole after every kill, the last try finishes,
// and what the killed tries left behind holds nothing: an invoice whose every return was
// killed before its first line is deleted like any invoice nothing came back against.
TEST_P(SalesFaultClasses, AKillMidSaveLeavesNothingHalfMade) {
    using Work = std::function<void(tallyra::testing::TScreenSession&)>;
    // Each try in a program of its own, logged in as this user; the kills it took to finish.
    auto inProgram = [&](const Work& work) {
        return [&, work](const tallyra::testing::TArmKill& arm) {
            tallyra::testing::TScreenSession program(Session(), false);
            program.LoginStaff();
            arm(program.ProgramFolder());
            work(program);
        };
    };
    auto killedUntilDone = [&](const Work& work) {
        const int kills = tallyra::testing::KilledUntilDone(inProgram(work), [&] { ExpectSound(); });
        EXPECT_GT(kills, 0) << "the kills reached the save";
        return kills;
    };
    auto refusedIf = [](const std::string& message) {
        if (!message.empty()) throw std::runtime_error(message);
    };
    auto returnOneOf = [&](int invoice) -> Work {
        return [&, invoice](tallyra::testing::TScreenSession& p) {
            ui::TUiTester& ui = p.Ui();
            auto& r = p.Open<TSalesReject>();
            if (r.db1.State() != TDataSetState::dsInsert) ui.Click(r.btnAdd);
            Type(ui, r.xSerial_id, std::to_string(invoice));
            ui.Run([&] { r.db1.FieldByName("Trans_date").SetValue(20240312); });
            ui.Click(r.btnSave);
            refusedIf(TakeMessage(ui));
            ui.Click(r.btnAdd2);
            auto* picker = dynamic_cast<TSalesSelectItem*>(tallyra::testing::ShownForm(p.Module(), "SalesSelectItem"));
            if (!picker || picker->List.Locate("Row_id", Variant(1)) < 0) throw std::runtime_error("no line offered");
            ui.Click(picker->btnOk);
            TypeCell(ui, r, "Qty", "1");
            ui.Click(r.btnSave2);
            refusedIf(TakeMessage(ui));
        };
    };
    auto sold = [&] {
        auto& f = NewInvoice(1, "20240310");
        EXPECT_EQ(SaleLine(f, "A1", "5", "10"), "");
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    };
    {
        SCOPED_TRACE("a return of one unit");
        const int invoice = sold();
        const int kills = killedUntilDone(returnOneOf(invoice));
        EXPECT_GT(kills, 2) << "the kills reached the return's header and its line";
        EXPECT_EQ(LineOf(invoice, "Qty_in").AsCurrency(), Currency(1));
        SCOPED_TRACE("an invoice whose every return was killed");
        const int untouched = sold();
        for (int n = 1; n <= kills; ++n) tallyra::testing::KilledAtWrite(n, inProgram(returnOneOf(untouched)));
        EXPECT_EQ(LineOf(untouched, "Qty_in").AsCurrency(), Currency());
        auto& f = Open<TSalesInvoice>();
        Ui().Run([&] { f.OpenOn(untouched); });
        Ui().Click(f.btnDel);
        ASSERT_EQ(Ui().Dialogs().size(), 1u) << TakeMessage();
        Ui().Answer(mrYes);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_TRUE(Header("Deleted", untouched).AsBool());
        ExpectSound();
    }
    {
        SCOPED_TRACE("a credit invoice's line");
        // Left open: closed, the screen would take its header without lines away.
        const int invoice = NewInvoice(1, "20240310").CurrentNumber();
        const Currency stock = StockOf("A1");
        killedUntilDone([&](tallyra::testing::TScreenSession& p) {
            auto& g = p.Open<TSalesInvoice>();
            p.Ui().Run([&] { g.OpenOn(invoice); });
            p.Ui().Click(g.btnAdd2);
            TypeCell(p.Ui(), g, "Item_id", "A1");
            TypeCell(p.Ui(), g, "Qty", "2");
            TypeCell(p.Ui(), g, "Price", "10");
            p.Ui().Click(g.btnSave2);
            refusedIf(TakeMessage(p.Ui()));
        });
        EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_id = ?", {invoice}), 1);
        EXPECT_EQ(StockOf("A1"), stock - Currency(2));
    }
    {
        SCOPED_TRACE("a booking converted");
        // Numbered apart from the invoices: the booking's number is its invoice's book.
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Deleted) Values (1, 9, 900, 20240101, "
            "1)");
        auto& b = Open<TBookEdit>();
        ASSERT_EQ(NewDocument(b, "C1", "20240316"), "");
        ASSERT_EQ(AddQuoteLine(b, {"A1", "2"}), "");
        const int booking = b.CurrentNumber();
        Ui().CloseForm(b);
        const int invoices = Count("Trans_a", "Trans_type = 7");
        killedUntilDone([&](tallyra::testing::TScreenSession& p) {
            auto& g = p.Open<TBookEdit>();
            p.Ui().Run([&] { g.OpenOn(booking); });
            p.Ui().Click(g.btnConvert);
            if (p.Ui().Dialogs().empty()) throw std::runtime_error("nothing asked");
            p.Ui().Answer(mrYes);
            const std::string said = TakeMessage(p.Ui());
            if (said.rfind("Items booking record posted", 0) != 0) throw std::runtime_error(said);
        });
        EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), invoices + 1);
        EXPECT_TRUE(Header("Posted", booking, 9).AsBool());
    }
}

TALLYRA_DB_ENGINES(SalesFaultClasses);
