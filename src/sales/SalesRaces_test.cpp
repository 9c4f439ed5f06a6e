// Two users of the sales invoices on one database, their actions released together, several
// rounds, the stock, money and sales audits after each: the last unit sold twice, lines
// added to one invoice at once, a line saved while the invoice is deleted, new invoices in
// two stores, two sales against one credit limit, one cash invoice paid twice, and one
// invoice paid from the unpaid list open in both sessions.
#include <gtest/gtest.h>

#include <set>

#include "common/Registries.h"
#include "payments/Cust_Pay.h"
#include "sales/SalesTestSupport.h"
#include "sales/Sales_Cash_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "sales/Search_Not_Paied_Sales_inv.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;
using tallyra::testing::TScreenSession;

namespace {

constexpr int kRounds = 4;

class SalesRaces : public tallyra::testing::WithOtherSession<tallyra::testing::SalesTest> {
protected:
    void PrepareOther(TScreenSession& other) override { tallyra::testing::InstallShippedLayouts(other); }
    // A new invoice of the customer saved in a session's screen.
    static void NewInvoice(ui::TUiTester& ui, TSalesInvoice& f, int cust) {
        if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
        Type(ui, f.xCust_id, std::to_string(cust));
        ui.Click(f.btnSave);
        ASSERT_EQ(TakeMessage(ui), "");
    }
    // A line typed into a session's screen, not saved.
    static void TypeLine(ui::TUiTester& ui, TDocumentForm& f, const char* item, const char* qty,
                         const char* price = "") {
        ui.Click(f.btnAdd2);
        TypeCell(ui, f, "Item_id", item);
        TypeCell(ui, f, "Qty", qty);
        if (*price) TypeCell(ui, f, "Price", price);
    }
    // The other session's screen on this session's invoice.
    template <class F>
    F& OtherOn(F& mine) {
        F& theirs = Other().Open<F>();
        Other().Ui().Run([&] { theirs.OpenOn(mine.CurrentNumber()); });
        EXPECT_EQ(theirs.CurrentNumber(), mine.CurrentNumber());
        return theirs;
    }
    // Exactly one of the two was refused; its text.
    std::string OneRefused() {
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE(a.empty() != b.empty()) << a << " / " << b;
        return a + b;
    }
};

}  // namespace

TEST_P(SalesRaces, TheLastUnitSoldTwiceIsSoldOnce) {
    auto& f = Open<TSalesInvoice>();
    auto& g = Other().Open<TSalesInvoice>();
    NewInvoice(Ui(), f, 1);
    NewInvoice(Other().Ui(), g, 3);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Receive("A6", 1);
        const Currency mine = Header("Items_cost", f.CurrentNumber()).AsCurrency(),
                       hers = Header("Items_cost", g.CurrentNumber()).AsCurrency();
        TypeLine(Ui(), f, "A6", "1");
        TypeLine(Other().Ui(), g, "A6", "1");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        const bool firstSold = TakeMessage().empty();
        const bool secondSold = TakeMessage(Other().Ui()).empty();
        EXPECT_NE(firstSold, secondSold);
        // The refused invoice's totals stay as they were.
        if (!firstSold) {
            EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), mine);
        }
        if (!secondSold) {
            EXPECT_EQ(Header("Items_cost", g.CurrentNumber()).AsCurrency(), hers);
        }
        if (!firstSold) Ui().Click(f.btnCancel2);
        if (!secondSold) Other().Ui().Click(g.btnCancel2);
        EXPECT_EQ(StockOf("A6"), Currency());
        ExpectSound();
    }
}

TEST_P(SalesRaces, LinesAddedToOneInvoiceAtOnceAreAllTotalled) {
    Receive("A1", 100);
    auto& f = Open<TSalesInvoice>();
    NewInvoice(Ui(), f, 1);
    auto& g = OtherOn(f);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TypeLine(Ui(), f, "A1", "1", "10");
        TypeLine(Other().Ui(), g, "A1", "2", "7");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        const Currency total = Currency(24 * (round + 1));
        EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), total);
        EXPECT_EQ(Header("Net_cost", f.CurrentNumber()).AsCurrency(), total);
        EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), total);
        ExpectSound();
    }
    EXPECT_EQ(Count("Trans_b", "Trans_type = 7"), 2 * kRounds);
}

TEST_P(SalesRaces, ALineSavedWhileItsInvoiceIsDeletedGoesWithItOrIsRefused) {
    Receive("A1", 100);
    Module().SetupData.Show_Del_Document = Other().Module().SetupData.Show_Del_Document = true;
    auto& f = Open<TSalesInvoice>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        NewInvoice(Ui(), f, 1);
        TypeLine(Ui(), f, "A1", "1");
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        auto& g = OtherOn(f);
        TypeLine(Ui(), f, "A1", "2");
        Other().Ui().Click(g.btnDel);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Answer(mrYes); });
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        const std::string refusal = TakeMessage();
        if (!refusal.empty()) {
            EXPECT_EQ(refusal, "This transaction already deleted. Can't edit or delete.");
            Ui().Click(f.btnCancel2);
        }
        EXPECT_TRUE(Header("Deleted", f.CurrentNumber()).AsBool());
        EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Trans_id = ? And Deleted = 0", {f.CurrentNumber()}), 0);
        EXPECT_EQ(StockOf("A1"), Currency(100));
        ExpectSound();
        Other().Ui().CloseForm(g);
    }
}

// A line this session read and then changed, saved after the other session changed or
// deleted the same line: refused, the line, the stock and the invoice's total as the other
// session left them; read again, the change saves.
TEST_P(SalesRaces, ALineChangedOrDeletedElsewhereIsNotSavedOver) {
    const char* const conflict =
        "This record was changed or deleted by another user. Read it again and repeat your change.";
    Receive("A1", 100);
    auto& f = Open<TSalesInvoice>();
    NewInvoice(Ui(), f, 1);
    TypeLine(Ui(), f, "A1", "1", "10");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    auto& g = OtherOn(f);
    auto theirs = [&](bool deletes) {
        Other().Ui().Click(g.btnRefresh);
        if (deletes) {
            Other().Ui().Click(g.btnDel2);
            if (!Other().Ui().Dialogs().empty()) Other().Ui().Answer(mrYes);
        } else {
            TypeCell(Other().Ui(), g, "Qty", "5");
            Other().Ui().Click(g.btnSave2);
        }
        ASSERT_EQ(TakeMessage(Other().Ui()), "");
    };
    struct Case {
        const char* name;
        bool deletes;
        int sold;  // A1's units sold as the other session left them, at 10 each
    };
    for (const Case& c : {Case{"changed", false, 5}, Case{"deleted", true, 0}}) {
        SCOPED_TRACE(c.name);
        TypeCell(Ui(), f, "Qty", "3");
        theirs(c.deletes);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), conflict);
        EXPECT_EQ(StockOf("A1"), Currency(100 - c.sold));
        EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), Currency(10 * c.sold));
        EXPECT_EQ(Count("Trans_b", "Trans_type = 7 And Deleted = 0"), c.deletes ? 0 : 1);
        ExpectSound();
        Ui().Click(f.btnCancel2);
        Ui().Click(f.btnRefresh);
        if (c.deletes) break;
        // Read again, the change saves.
        TypeCell(Ui(), f, "Qty", "3");
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(StockOf("A1"), Currency(97));
        EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), Currency(30));
        ExpectSound();
    }
}

TEST_P(SalesRaces, NewInvoicesInTwoStoresAtOnceTakeTwoNumbers) {
    Other().LoginStaff({}, 3, "sara", 2);
    Receive("A1", 100);
    Receive("A1", 100, 2);
    auto& f = Open<TSalesInvoice>();
    auto& g = Other().Open<TSalesInvoice>();
    std::set<int32_t> numbers;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (auto [ui, form] : {std::pair{&Ui(), &f}, std::pair{&Other().Ui(), &g}}) {
            if (form->db1.State() != TDataSetState::dsInsert) ui->Click(form->btnAdd);
            Type(*ui, form->xCust_id, "1");
        }
        Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        numbers.insert(f.CurrentNumber());
        numbers.insert(g.CurrentNumber());
        EXPECT_EQ(g.db1.FieldByName("Store_id").AsInteger(), 2);
        // Each gets a line, so that Add is open again.
        TypeLine(Ui(), f, "A1", "1");
        Ui().Click(f.btnSave2);
        TypeLine(Other().Ui(), g, "A1", "1");
        Other().Ui().Click(g.btnSave2);
        ASSERT_EQ(TakeMessage() + TakeMessage(Other().Ui()), "");
    }
    EXPECT_EQ(numbers.size(), size_t(2 * kRounds));
    ExpectSound();
}

TEST_P(SalesRaces, TwoSalesNearTheCreditLimitPassOneAtATime) {
    Receive("A1", 100);
    auto& f = Open<TSalesInvoice>();
    auto& g = Other().Open<TSalesInvoice>();
    NewInvoice(Ui(), f, 1);
    NewInvoice(Other().Ui(), g, 1);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // 100 left: one sale of 60 passes, not two.
        const Currency balance = Cash().CustBalance(1, false, 0, 0);
        Db().Execute("Update Customers Set Max_credits = ? Where Cust_id = 1", {balance + Currency(100)});
        TypeLine(Ui(), f, "A1", "1", "60");
        TypeLine(Other().Ui(), g, "A1", "1", "60");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        EXPECT_EQ(OneRefused(), "The customer exceeded his credits limit.");
        for (auto [ui, form] : {std::pair{&Ui(), &f}, std::pair{&Other().Ui(), &g}})
            if (form->db2.State() == TDataSetState::dsInsert) ui->Click(form->btnCancel2);
        EXPECT_EQ(Cash().CustBalance(1, false, 0, 0), balance + Currency(60));
        ExpectSound();
    }
}

TEST_P(SalesRaces, ACashInvoicePaidTwiceHasOneReceipt) {
    Receive("A1", 100);
    auto& f = Open<TSalesCashInvoice>();
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (round) {
            Ui().Click(f.btnAdd);
            Ui().Click(f.btnSave);
            ASSERT_EQ(TakeMessage(), "");
        }
        TypeLine(Ui(), f, "A1", "2");
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        auto& g = OtherOn(f);
        Race([&] { Ui().Click(f.btnPay); }, [&] { Other().Ui().Click(g.btnPay); });
        OneRefused();
        EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Source_id = ?", {f.CurrentNumber()}), 1);
        EXPECT_EQ(Header("Amount", f.CurrentNumber()).AsCurrency(), Currency(6));
        ExpectSound();
        Other().Ui().CloseForm(g);
    }
}

// Both users have the unpaid list open on the same invoice and take its receipt for the due
// amount: the first receipt settles it, the second is refused naming the invoice, and
// nothing of it is written.
TEST_P(SalesRaces, AnInvoicePaidFromTwoUnpaidListsIsPaidOnce) {
    Receive("A6", 100);
    auto& inv = Open<TSalesInvoice>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        NewInvoice(Ui(), inv, 1);
        TypeLine(Ui(), inv, "A6", "5", "100");
        Ui().Click(inv.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        const int invoice = inv.CurrentNumber();
        const Currency net = Header("Net_cost", invoice).AsCurrency();
        // The receipt each list starts for the invoice's due amount.
        auto receiptFromList = [invoice](TScreenSession& s) -> TCustPay* {
            s.Ui().Run([] { CallRegisteredProc("SelectNotPaiedSalesInvoice"); });
            auto* list = dynamic_cast<TNotPaiedSalesForm*>(ShownForm(s.Module(), "NotPaiedSalesForm"));
            if (!list || list->List.Locate("Trans_ID", invoice) < 0) return nullptr;
            s.Ui().Click(list->btnOk);
            return dynamic_cast<TCustPay*>(ShownForm(s.Module(), "CustPay"));
        };
        TCustPay* mine = receiptFromList(Session());
        TCustPay* hers = receiptFromList(Other());
        ASSERT_TRUE(mine && hers);
        ASSERT_EQ(mine->db1.FieldByName("Credits").AsCurrency(), net);
        ASSERT_EQ(hers->db1.FieldByName("Credits").AsCurrency(), net);
        Race([&] { Ui().Click(mine->btnSave); }, [&] { Other().Ui().Click(hers->btnSave); });
        EXPECT_EQ(OneRefused(), "Invoice number (" + std::to_string(invoice) + ") would be paid more than it still owes (0.00).");
        EXPECT_EQ(Count("Vouchers", "Trans_type = 0 And Deleted = 0 And Source_id = ?", {invoice}), 1);
        EXPECT_EQ(Header("Amount", invoice).AsCurrency(), net);
        for (auto [ui, form] : {std::pair{&Ui(), mine}, std::pair{&Other().Ui(), hers}})
            if (form->db1.State() != TDataSetState::dsBrowse) ui->Click(form->btnCancel);
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(SalesRaces);
