// The conversion of purchase orders into invoices through its screen: the open orders of
// the store, the invoice it makes (numbers, costs of today, stock, item ledger, vendor), the
// book number, a refusal that leaves nothing, and the order reopened by the invoice's
// delete. Every conversion ends with the stock, money and purchase audits.
#include "purchasing/Purchase_Post.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "purchasing/PurchaseTestSupport.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Order.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::SeedPurchaseInvoice;
using tallyra::testing::SeedPurchaseOrder;
using tallyra::testing::ShownForm;

namespace {

class PurchasePostTest : public tallyra::testing::PurchaseTest {
protected:
    void SetUp() override {
        PurchaseTest::SetUp();
        if (IsSkipped()) return;
        // Today's unit costs: a piece of A2 costs 5, a carton of 12 of A1 30.
        Db().Execute("Update Items_units Set Cost = 5 Where Item_id = 'A2'");
        Db().Execute("Update Items_units Set Cost = 30 Where Item_id = 'A1' And Unit_id = 2");
        // The order's own costs are not the invoice's.
        SeedPurchaseOrder(Db(), 1, 4, 3,
                          {{"A2", Currency(10), Currency(9)}, {"A1", Currency(2), Currency(99), 2, Currency(12)}});
    }
    std::vector<int> Listed(TPurchasePost& f) {
        std::vector<int> numbers;
        for (int r = 0; r < f.List.RecordCount(); ++r) numbers.push_back(f.List.ValueOf(r, "Trans_id").AsInt());
        return numbers;
    }
    // Post on the order, Yes, the book number typed and OK; the last message.
    std::string Convert(TPurchasePost& f, int order, const std::string& book) {
        if (f.List.Locate("Trans_id", order) < 0) return "not listed";
        Ui().Click(f.btnPost);
        if (Ui().Dialogs().empty()) return "no question";
        EXPECT_EQ(Ui().Dialogs().back().Text, "Will post Order no. (" + std::to_string(order) + ") to invoice");
        Ui().Answer(mrYes);
        auto* prompt = ShownForm(Module(), "TextPrompt");
        if (!prompt) return "no prompt";
        Ui().SetText(*dynamic_cast<TUniEdit*>(prompt->FindControl("edtText")), book);
        Ui().Click(*prompt->FindControl("btnOk"));
        return TakeMessage();
    }
};

}  // namespace

// The store's open orders only; Post on an order without lines does nothing; the order of
// two lines becomes invoice 14 (13 is a postponed invoice's): net 110 at today's costs,
// stock +10 and +24, the vendor credited 110, the order posted and gone from the list.
TEST_P(PurchasePostTest, AnOrderBecomesAnInvoiceAtTodaysCosts) {
    SeedPurchaseInvoice(Stock(), Cash(), 2, 5, 12, 3, 20240301, {{"A6", Currency(1), Currency(4)}});
    SeedPurchaseInvoice(Stock(), Cash(), 2, 10, 13, 3, 20240301, {{"A6", Currency(1), Currency(4)}}, true, 1);
    SeedPurchaseOrder(Db(), 1, 5, 3, {});
    SeedPurchaseOrder(Db(), 2, 6, 3, {{"A2", Currency(1), Currency(1)}});
    SeedPurchaseOrder(Db(), 1, 7, 3, {{"A2", Currency(1), Currency(1)}});
    Db().Execute("Update Purchase_a Set Deleted = 1 Where Trans_id = 7");
    Ui().Run([] { CallRegisteredProc("PurchasePost"); });
    auto* f = dynamic_cast<TPurchasePost*>(ShownForm(Module(), "PurchasePost"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Listed(*f), (std::vector<int>{4, 5}));
    EXPECT_EQ(Convert(*f, 5, ""), "no question");

    const int today = TodayIntDate();
    EXPECT_EQ(Convert(*f, 4, ""), "Purchase order posted to invoice no. (14)");
    EXPECT_EQ(Listed(*f), (std::vector<int>{5}));
    const db::RecordSet header = Db().Query(
        "Select Net_cost, Items_cost, Serial_id, book_id, Vendor_id, Cust_id, Trans_date, Postponed From Trans_a Where "
        "Store_id = 1 And Trans_type = 5 And Trans_ID = 14");
    ASSERT_FALSE(header.Empty());
    EXPECT_EQ(header.Value(0, 0).AsCurrency(), Currency(110));
    EXPECT_EQ(header.Value(0, 1).AsCurrency(), Currency(110));
    EXPECT_EQ(header.Value(0, 2).AsInt(), 4);
    EXPECT_EQ(header.Value(0, 3).AsInt(), 0);  // no book number typed
    EXPECT_EQ(header.Value(0, 4).AsInt(), 3);
    EXPECT_EQ(header.Value(0, 5).AsInt(), -1);
    EXPECT_EQ(header.Value(0, 6).AsInt(), today);
    const db::RecordSet lines = Db().Query(
        "Select Item_id, Qty, Qty_in, Cost, Unit_qty From Trans_b Where Trans_type = 5 And Trans_id = 14 "
        "Order By Row_id");
    ASSERT_EQ(lines.RowCount(), 2u);
    EXPECT_EQ(lines.Value(0, 2).AsCurrency(), Currency(10));
    EXPECT_EQ(lines.Value(0, 3).AsCurrency(), Currency(5));
    EXPECT_EQ(lines.Value(1, 2).AsCurrency(), Currency(24));
    EXPECT_EQ(lines.Value(1, 3).AsCurrency(), Currency(30));
    EXPECT_EQ(StockOf("A2"), Currency(10));
    EXPECT_EQ(StockOf("A1"), Currency(24));
    EXPECT_EQ(Moves("Vendors_ledger", 3, today / 100), "0/110");
    EXPECT_EQ(Db().Scalar("Select Invoice_id From Purchase_a Where Trans_id = 4 And Posted = 1").AsInt(), 14);
    EXPECT_EQ(Count("Purchase_b", "Trans_id = 4 And Posted = 1"), 2);
    ExpectSound();
}

// A book number another bought invoice has stops before anything is written; "12a" reads
// as no book number; several conversions without one are all accepted.
TEST_P(PurchasePostTest, BookNumbersAreCheckedOnlyWhenGiven) {
    SeedPurchaseInvoice(Stock(), Cash(), 1, 5, 3, 3, 20240301, {{"A6", Currency(1), Currency(4)}});
    Db().Execute("Update Trans_a Set book_id = 77 Where Trans_ID = 3");
    // An order number past 16 bits: the invoice keeps it in Serial_id on both engines.
    SeedPurchaseOrder(Db(), 1, 40123, 1, {{"A6", Currency(2), Currency(1)}});
    auto& f = Open<TPurchasePost>();
    const std::string before = Snapshot();
    EXPECT_EQ(Convert(f, 4, "77"), "Repeated book id");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Convert(f, 4, "12a"), "Purchase order posted to invoice no. (4)");
    EXPECT_EQ(Convert(f, 40123, " "), "Purchase order posted to invoice no. (5)");
    EXPECT_EQ(Header("Serial_id", 5).AsInt(), 40123);
    EXPECT_EQ(Count("Trans_a", "Trans_type = 5 And book_id = 0"), 2);
    EXPECT_EQ(BookNumberOfText("12a"), 0);
    EXPECT_EQ(BookNumberOfText(" 31 "), 31);
    ExpectSound();
}

// An order line whose unit the item no longer has stops the conversion after the invoice's
// header and first line were written: nothing of it stays, the order stays open.
TEST_P(PurchasePostTest, ARefusalLeavesNothingOfTheConversion) {
    Db().Execute("Delete From Items_units Where Item_id = 'A1' And Unit_id = 2");
    auto& f = Open<TPurchasePost>();
    const std::string before = Snapshot();
    EXPECT_EQ(Convert(f, 4, "5"), "The unit of item (A1) is not one of its units.");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Listed(f), (std::vector<int>{4}));
    ExpectSound();
}

// Deleting the invoice in the invoice screen brings the order back, open and editable.
TEST_P(PurchasePostTest, DeletingTheInvoiceReopensTheOrder) {
    auto& f = Open<TPurchasePost>();
    ASSERT_EQ(Convert(f, 4, ""), "Purchase order posted to invoice no. (1)");
    auto& invoice = Open<TPurchaseInvoice>();
    Ui().Run([&] { invoice.OpenOn(1); });
    ASSERT_EQ(invoice.CurrentNumber(), 1);
    Ui().Click(invoice.btnDel);
    EXPECT_EQ(TakeMessage(), "Attempt to delete transaction number (1).");
    EXPECT_EQ(Db().Scalar("Select Posted + Invoice_id From Purchase_a Where Trans_id = 4").AsInt(), 0);
    EXPECT_EQ(StockOf("A2"), Currency());
    Ui().Run([&] { f.OpenLists(); });
    EXPECT_EQ(Listed(f), (std::vector<int>{4}));
    auto& order = Open<TPurchaseOrder>();
    Ui().Run([&] { order.OpenOn(4); });
    ASSERT_EQ(order.CurrentNumber(), 4);
    Ui().Click(order.btnAdd2);
    EXPECT_EQ(TakeMessage(), "");
    ExpectSound();
}

// The invoice receives whole units, rounded by the rule a typed line has (halves to even):
// 2.5 ordered pieces arrive as 2, and a later save of the line that changes only its sales
// price moves no quantity, stock or credit. An order line under one whole unit refuses the
// conversion, naming the item, and leaves the order open.
TEST_P(PurchasePostTest, ConvertedLinesKeepTheirRoundedQuantities) {
    SeedPurchaseOrder(Db(), 1, 8, 3, {{"A2", *Currency::Parse("2.5"), Currency(9)}});
    SeedPurchaseOrder(Db(), 1, 9, 3, {{"A2", *Currency::Parse("0.4"), Currency(9)}});
    Ui().Run([] { CallRegisteredProc("PurchasePost"); });
    auto* f = dynamic_cast<TPurchasePost*>(ShownForm(Module(), "PurchasePost"));
    ASSERT_NE(f, nullptr);
    const std::string before = Snapshot();
    EXPECT_EQ(Convert(*f, 9, ""), "The ordered quantity of item (A2) is less than one whole unit.");
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(Convert(*f, 8, ""), "Purchase order posted to invoice no. (1)");
    auto line = [this](const char* column) {
        return Db().Scalar(std::string("Select ") + column + " From Trans_b Where Trans_type = 5 And Trans_id = 1");
    };
    EXPECT_EQ(line("Qty").AsCurrency(), Currency(2));
    EXPECT_EQ(StockOf("A2"), Currency(2));
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(10));
    ExpectSound();

    auto& invoice = Open<TPurchaseInvoice>();
    Ui().Run([&] { invoice.OpenOn(1); });
    ASSERT_EQ(invoice.CurrentNumber(), 1);
    TypeCell(Ui(), invoice, "Price", "7");
    Ui().Click(invoice.btnSave2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(line("Price").AsCurrency(), Currency(7));
    EXPECT_EQ(line("Qty").AsCurrency(), Currency(2));
    EXPECT_EQ(StockOf("A2"), Currency(2));
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(10));
    ExpectSound();
}

TALLYRA_DB_ENGINES(PurchasePostTest);
