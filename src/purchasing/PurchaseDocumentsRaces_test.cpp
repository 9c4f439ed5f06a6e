// Two users of the purchase order, its conversion, the purchase return and the postponed
// list on one database, their actions released together, several rounds, the stock, money
// and purchase audits after each: one order converted twice, a conversion against an edit or
// the delete of its order, two returns of the last units of one invoice line, a return
// against the delete of its invoice, and one postponed invoice released twice.
#include <gtest/gtest.h>

#include "purchasing/PurchaseTestSupport.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Order.h"
#include "purchasing/Purchase_Post.h"
#include "purchasing/Purchase_Reject.h"
#include "purchasing/Search_Post_purch_inv.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseInPicker;
using tallyra::testing::SeedPurchaseInvoice;
using tallyra::testing::SeedPurchaseOrder;

namespace {

constexpr int kRounds = 4;

class PurchaseDocumentsRaces : public tallyra::testing::PurchaseRacesTest {
protected:
    // A new return on the invoice in a session's screen, saved, and a line of the invoice's
    // first line typed (not saved).
    static void TypeReturn(ui::TUiTester& ui, TPurchaseReject& f, int invoice, const char* qty) {
        if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
        Type(ui, f.xSerial_id, std::to_string(invoice));
        ui.Click(f.btnSave);
        EXPECT_EQ(TakeMessage(ui), "");
        ui.Click(f.btnAdd2);
        ChooseInPicker(ui, "PurchaseSelectItem", "Row_id", 1);
        TypeCell(ui, f, "Qty", qty);
    }
    int Invoices(int order) { return Count("Trans_a", "Trans_type = 5 And Deleted = 0 And Serial_id = ?", {order}); }
};

}  // namespace

TEST_P(PurchaseDocumentsRaces, OneOrderConvertedTwiceMakesOneInvoice) {
    auto& f = Open<TPurchasePost>();
    auto& g = Other().Open<TPurchasePost>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int order = 10 + round;
        SeedPurchaseOrder(Db(), 1, order, 3, {{"A2", Currency(4), Currency(1)}, {"A6", Currency(2), Currency(1)}});
        int32_t mine = 0, theirs = 0;
        Race([&] { Ui().Run([&] { mine = f.ConvertOrder(order, 0); }); },
             [&] { Other().Ui().Run([&] { theirs = g.ConvertOrder(order, 0); }); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_TRUE((mine == 0) != (theirs == 0)) << mine << " / " << theirs;
        EXPECT_EQ(a + b, "This order is no longer open: it was converted or deleted.");
        EXPECT_EQ(Invoices(order), 1);
        ExpectSound();
    }
    EXPECT_EQ(StockOf("A2"), Currency(4 * kRounds));
}

// Even rounds race a new line of the order, odd ones its delete: either the conversion
// goes first (the order refuses the change) or the change does (the invoice has the new
// line; a deleted order is not converted).
TEST_P(PurchaseDocumentsRaces, AConversionAgainstAnEditOrTheDeleteOfItsOrder) {
    auto& f = Open<TPurchasePost>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int order = 20 + round;
        SeedPurchaseOrder(Db(), 1, order, 3, {{"A2", Currency(4), Currency(1)}});
        auto& g = Other().Open<TPurchaseOrder>();
        Other().Ui().Run([&] { g.OpenOn(order); });
        ASSERT_EQ(g.CurrentNumber(), order);
        const bool edit = round % 2 == 0;
        if (edit) {
            Other().Ui().Click(g.btnAdd2);
            TypeCell(Other().Ui(), g, "Item_id", "A6");
            TypeCell(Other().Ui(), g, "Qty", "3");
        } else {
            Other().Ui().Click(g.btnDel);
            ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        }
        int32_t invoice = 0;
        Race([&] { Ui().Run([&] { invoice = f.ConvertOrder(order, 0); }); },
             [&] {
                 if (edit)
                     Other().Ui().Click(g.btnSave2);
                 else
                     Other().Ui().Answer(mrYes);
             });
        const std::string mine = TakeMessage(), hers = TakeMessage(Other().Ui());
        const int lines = Count("Purchase_b", "Trans_id = ?", {order});
        if (invoice != 0) {
            EXPECT_EQ(Count("Trans_b", "Trans_type = 5 And Trans_id = ?", {invoice}), lines);
            EXPECT_EQ(Count("Purchase_a", "Trans_id = ? And Deleted = 0 And Posted = 1", {order}), 1);
            EXPECT_TRUE(hers.empty() || hers == "This Order converted to an invoice and can't be edited or deleted")
                << hers;
        } else {
            EXPECT_EQ(mine, "This order is no longer open: it was converted or deleted.");
            EXPECT_EQ(Count("Purchase_a", "Trans_id = ? And Deleted = 1", {order}), 1);
            EXPECT_EQ(Invoices(order), 0);
        }
        if (g.db2.State() == TDataSetState::dsInsert) Other().Ui().Click(g.btnCancel2);
        Other().Ui().CloseForm(g);
        ExpectSound();
    }
}

TEST_P(PurchaseDocumentsRaces, TwoReturnsOfTheLastUnitsOfALine) {
    auto& f = Open<TPurchaseReject>();
    auto& g = Other().Open<TPurchaseReject>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int invoice = 30 + round;
        SeedPurchaseInvoice(Stock(), Cash(), 1, 5, invoice, 3, 20240301, {{"A6", Currency(5), Currency(2)}});
        TypeReturn(Ui(), f, invoice, "3");
        TypeReturn(Other().Ui(), g, invoice, "3");
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Click(g.btnSave2); });
        const std::string a = TakeMessage(), b = TakeMessage(Other().Ui());
        EXPECT_EQ(a + b, "The Quantity Is greater than Bil bill quantity ");
        EXPECT_EQ(
            Db().Scalar("Select Qty_out From Trans_b Where Trans_type = 5 And Trans_id = ?", {invoice}).AsCurrency(),
            Currency(3));
        EXPECT_EQ(
            Db().Scalar("Select Amount From Trans_a Where Trans_type = 5 And Trans_ID = ?", {invoice}).AsCurrency(),
            Currency(6));
        for (auto [ui, form] : {std::pair{&Ui(), &f}, std::pair{&Other().Ui(), &g}})
            if (form->db2.State() == TDataSetState::dsInsert) ui->Click(form->btnCancel2);
        ExpectSound();
        // The next round: the return left without lines takes the next invoice, the other
        // a new return.
    }
}

// Either the return goes first (the invoice then refuses its delete) or the delete does
// (the return's line is refused: its invoice is gone).
TEST_P(PurchaseDocumentsRaces, AReturnAgainstTheDeleteOfItsInvoice) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int invoice = 40 + round;
        SeedPurchaseInvoice(Stock(), Cash(), 1, 5, invoice, 3, 20240301, {{"A6", Currency(5), Currency(2)}});
        auto& f = Open<TPurchaseReject>();
        TypeReturn(Ui(), f, invoice, "2");
        auto& g = Other().Open<TPurchaseInvoice>();
        Other().Ui().Run([&] { g.OpenOn(invoice); });
        ASSERT_EQ(g.CurrentNumber(), invoice);
        Other().Ui().Click(g.btnDel);
        ASSERT_EQ(Other().Ui().Dialogs().size(), 1u);
        Race([&] { Ui().Click(f.btnSave2); }, [&] { Other().Ui().Answer(mrYes); });
        const std::string mine = TakeMessage(), hers = TakeMessage(Other().Ui());
        const bool deleted = Count("Trans_a", "Trans_type = 5 And Trans_ID = ? And Deleted = 1", {invoice}) == 1;
        const int returned = Count("Trans_b", "Trans_type = 6 And Deleted = 0 And Trans_id = ?", {f.CurrentNumber()});
        EXPECT_TRUE(deleted != (returned == 1)) << mine << " / " << hers;
        EXPECT_EQ(mine.empty(), !deleted) << mine;
        EXPECT_EQ(hers.empty(), deleted) << hers;
        if (f.db2.State() == TDataSetState::dsInsert) Ui().Click(f.btnCancel2);
        Ui().CloseForm(f);
        Other().Ui().CloseForm(g);
        ExpectSound();
    }
}

TEST_P(PurchaseDocumentsRaces, OnePostponedInvoiceReleasedTwice) {
    auto& f = Open<TPostPonedPurchaseForm>();
    auto& g = Other().Open<TPostPonedPurchaseForm>();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const int invoice = 50 + round;
        SeedPurchaseInvoice(Stock(), Cash(), 1, 10, invoice, 3, 20240301,
                            {{"A2", Currency(4), Currency(1)}, {"A6", Currency(2), Currency(3)}}, true, 1);
        bool mine = false, theirs = false;
        Race([&] { Ui().Run([&] { mine = f.ReleaseInvoice(1, 10, invoice); }); },
             [&] { Other().Ui().Run([&] { theirs = g.ReleaseInvoice(1, 10, invoice); }); });
        EXPECT_TRUE(mine != theirs);
        EXPECT_EQ(TakeMessage() + TakeMessage(Other().Ui()), "This invoice is no longer postponed.");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 5 And Trans_ID = ? And Postponed = 0", {invoice}), 1);
        EXPECT_EQ(StockOf("A2"), Currency(4 * (round + 1)));
        ExpectSound();
    }
}

TALLYRA_DB_ENGINES(PurchaseDocumentsRaces);
