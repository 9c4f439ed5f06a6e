// Two users of the purchase invoice on one database, their actions released together, several
// rounds, the stock, money (with the documents' journal) and purchase audits after each:
// lines added to one invoice at once, new invoices in two stores (and one book number typed
// in both), a delete against a line save and an amount change, one invoice paid twice, and
// one invoice paid from the unpaid list open in both sessions.
#include <gtest/gtest.h>

#include <set>

#include "common/Registries.h"
#include "payments/Vendor_Outlay.h"
#include "purchasing/PurchaseTestSupport.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Search_Not_Paied_purch_inv.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

constexpr int kRounds = 4;

class PurchaseRaces : public tallyra::testing::PurchaseRacesTest {
protected:
    static void NewInvoice(ui::TUiTester& ui, TPurchaseInvoice& f, const char* book = "") {
        if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
        Type(ui, f.xVendor_code, "V3");
        if (*book) Type(ui, f.xBook_Id, book);
    }
    // A line typed into a session's screen, not saved.
    static void TypeLine(ui::TUiTester& ui, TPurchaseInvoice& f, const char* item, const char* qty, const char* cost) {
        ui.Click(f.btnAdd2);
        TypeCell(ui, f, "Item_id", item);
        TypeCell(ui, f, "Qty", qty);
        TypeCell(ui, f, "Cost", cost);
    }
    TPurchaseInvoice& OtherOn(TPurchaseInvoice& mine) {
        auto& theirs = Other().Open<TPurchaseInvoice>();
        Other().Ui().Run([&] { theirs.OpenOn(mine.CurrentNumber()); });
        EXPECT_EQ(theirs.CurrentNumber(), mine.CurrentNumber());
        return theirs;
    }
    static void SetAmount(ui::TUiTester& ui, TPurchaseInvoice& f, int amount) {
        ui.Run([&] {
            if (f.db1.State() != TDataSetState::dsEdit) f.db1.Edit();
            f.db1.FieldByName("Amount").SetValue(amount);
        });
    }
    Currency Owed() {
        const Variant v =
            Db().Scalar("Select Sum(Trans_credits - Trans_debits) From Vendors_ledger Where Vendor_id = 3");
        return v.IsNothing() ? Currency() : v.AsCurrency();
    }
};

}  // namespace

TEST_P(PurchaseRaces, LinesAddedToOneInvoiceAtOnceAreAllTotalled) {
    auto& f = Open<TPurchaseInvoice>();
    NewInvoice(Ui(), f);
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    auto& g = OtherOn(f);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TypeLine(Ui(), f, "A2", "1", "10");
        TypeLine(Other().Ui(), g, "A2", "2", "7");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(TakeMessage(Other().Ui()), "");
        const Currency total = Currency(24 * (round + 1));
        EXPECT_EQ(Header("Items_cost", f.CurrentNumber()).AsCurrency(), total);
        EXPECT_EQ(Header("Net_cost", f.CurrentNumber()).AsCurrency(), total);
        EXPECT_EQ(Owed(), total);
        EXPECT_EQ(StockOf("A2"), Currency(3 * (round + 1)));
        ExpectSound();
    }
}

TEST_P(PurchaseRaces, NewInvoicesInTwoStoresTakeTwoNumbersAndOneBookNumber) {
    Other().LoginStaff({}, 3, "sara", 2);
    auto& f = Open<TPurchaseInvoice>();
    auto& g = Other().Open<TPurchaseInvoice>();
    std::set<int32_t> numbers;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        NewInvoice(Ui(), f);
        NewInvoice(Other().Ui(), g);
        Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
        ASSERT_EQ(TakeMessage() + TakeMessage(Other().Ui()), "");
        numbers.insert(f.CurrentNumber());
        numbers.insert(g.CurrentNumber());
        EXPECT_EQ(g.db1.FieldByName("Store_id").AsInteger(), 2);
        // One book number typed in both new invoices: one of them is refused.
        const std::string book = std::to_string(900 + round);
        NewInvoice(Ui(), f, book.c_str());
        NewInvoice(Other().Ui(), g, book.c_str());
        Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_EQ(a + b, "Repeated book Id.");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 5 And book_id = ?", {900 + round}), 1);
        for (auto [ui, form] : {std::pair{&Ui(), &f}, std::pair{&Other().Ui(), &g}})
            if (form->db1.State() == TDataSetState::dsInsert) ui->Click(form->btnCancel);
    }
    EXPECT_EQ(numbers.size(), size_t(2 * kRounds));
    ExpectSound();
}

TEST_P(PurchaseRaces, ADeleteAgainstALineSaveAndAnAmountChange) {
    Module().SetupData.Show_Del_Document = Other().Module().SetupData.Show_Del_Document = true;
    auto& f = Open<TPurchaseInvoice>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        NewInvoice(Ui(), f);
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        TypeLine(Ui(), f, "A2", "5", "10");
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        auto& g = OtherOn(f);
        // Odd rounds race an amount change, even ones a line save.
        if (round % 2) {
            SetAmount(Ui(), f, 20);
        } else {
            TypeLine(Ui(), f, "A2", "2", "10");
        }
        Other().Ui().Click(g.btnDel);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { Ui().Click(round % 2 ? f.btnSave : f.btnSave2); }, [&] { Other().Ui().Answer(mrYes); });
        const std::string mine = TakeMessage(), hers = TakeMessage(Other().Ui());
        // Either the delete went first (the save is refused) or the save did (a paid invoice
        // is then kept; a new line goes with the delete).
        const bool deleted = Header("Deleted", f.CurrentNumber()).AsBool();
        EXPECT_TRUE(mine.empty() || deleted) << mine;
        EXPECT_TRUE(hers.empty() || !deleted) << hers;
        if (!mine.empty()) Ui().Click(round % 2 ? f.btnCancel : f.btnCancel2);
        if (deleted) {
            EXPECT_EQ(StockOf("A2"), Currency());
            EXPECT_EQ(Count("Vouchers", "Trans_type = 6 And Deleted = 0"), 0);
        } else {
            // The paid one stays, its payment taken back for the next round's delete.
            SetAmount(Ui(), f, 0);
            Ui().Click(f.btnSave);
            ASSERT_EQ(TakeMessage(), "");
            Ui().Click(f.btnDel);
            Ui().Answer(mrYes);
            ASSERT_EQ(TakeMessage(), "");
        }
        EXPECT_EQ(Owed(), Currency());
        ExpectSound();
        Other().Ui().CloseForm(g);
    }
}

TEST_P(PurchaseRaces, AnInvoicePaidTwiceHasOneVoucher) {
    auto& f = Open<TPurchaseInvoice>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        NewInvoice(Ui(), f);
        Ui().Click(f.btnSave);
        ASSERT_EQ(TakeMessage(), "");
        TypeLine(Ui(), f, "A2", "5", "10");
        Ui().Click(f.btnSave2);
        ASSERT_EQ(TakeMessage(), "");
        auto& g = OtherOn(f);
        SetAmount(Ui(), f, 20);
        SetAmount(Other().Ui(), g, 30);
        Race([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        // The second save finds the row another user changed: refused with the conflict text.
        EXPECT_TRUE(a.empty() != b.empty()) << a << " / " << b;
        EXPECT_EQ(Count("Vouchers", "Trans_type = 6 And Deleted = 0 And Source_id = ?", {f.CurrentNumber()}), 1);
        const Currency paid = Header("Amount", f.CurrentNumber()).AsCurrency();
        EXPECT_EQ(paid, a.empty() ? Currency(20) : Currency(30));
        for (auto [ui, form] : {std::pair{&Ui(), &f}, std::pair{&Other().Ui(), &g}})
            if (form->db1.State() == TDataSetState::dsEdit) ui->Click(form->btnCancel);
        ExpectSound();
        Other().Ui().CloseForm(g);
    }
}

// Both users have the unpaid list open on the same invoice and pay its due amount with an
// outlay: the first outlay settles it, the second is refused naming the invoice, and
// nothing of it is written.
TEST_P(PurchaseRaces, AnInvoicePaidFromTwoUnpaidListsIsPaidOnce) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int invoice = 40 + round;
        tallyra::testing::SeedPurchaseInvoice(Stock(), Cash(), 1, 5, invoice, 3, 20240301,
                                              {{"A2", Currency(5), Currency(10)}});
        // The outlay each list opens for the invoice's due amount.
        auto outlayFromList = [invoice](tallyra::testing::TScreenSession& s) -> TVendorOutlay* {
            s.Ui().Run([] { CallRegisteredProc("SelectNotPaiedPurchaseInvoice"); });
            auto* list =
                dynamic_cast<TNotPaiedPurchaseForm*>(tallyra::testing::ShownForm(s.Module(), "NotPaiedPurchaseForm"));
            if (!list || list->List.Locate("Trans_ID", invoice) < 0) return nullptr;
            s.Ui().Click(list->btnPay);
            return dynamic_cast<TVendorOutlay*>(tallyra::testing::ShownForm(s.Module(), "VendorOutlay"));
        };
        TVendorOutlay* mine = outlayFromList(Session());
        TVendorOutlay* hers = outlayFromList(Other());
        ASSERT_TRUE(mine && hers);
        ASSERT_EQ(mine->db1.FieldByName("Debits").AsCurrency(), Currency(50));
        ASSERT_EQ(hers->db1.FieldByName("Debits").AsCurrency(), Currency(50));
        Race([&] { Ui().Click(mine->btnSave); }, [&] { Other().Ui().Click(hers->btnSave); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE(a.empty() != b.empty()) << a << " / " << b;
        EXPECT_EQ(a + b, "Invoice number (" + std::to_string(invoice) + ") would be paid more than it still owes (0.00).");
        EXPECT_EQ(Count("Vouchers", "Trans_type = 6 And Deleted = 0 And Source_id = ?", {invoice}), 1);
        EXPECT_EQ(Header("Amount", invoice).AsCurrency(), Currency(50));
        for (auto [ui, form] : {std::pair{&Ui(), mine}, std::pair{&Other().Ui(), hers}})
            if (form->db1.State() != TDataSetState::dsBrowse) ui->Click(form->btnCancel);
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(PurchaseRaces);
