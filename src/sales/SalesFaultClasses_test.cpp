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
#include "sales/QuoteTestSupport.h"
#include "sales/Sales_Cash_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"
#include "sales/Search_Not_Paied_Sales_inv.h"
#include "testing/OtherSession.h"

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

TALLYRA_DB_ENGINES(SalesFaultClasses);
