// An offer turned into an invoice through the offer posting screen: stock leaves row by
// row, the rows that expire first first; an item on several lines is checked for all of
// them; a kit through its parts, as a booking's kit; a carton in pieces across batches; the
// book number; a second conversion of one offer; numbers past 32767; the invoice deleted,
// the offer open again. Every posting ends with the stock, money and sales audits.
#include "sales/Sales_Post.h"

#include <gtest/gtest.h>

#include "lib/IntDates.h"
#include "sales/Book_Edit.h"
#include "sales/QuoteTestSupport.h"
#include "sales/SalesConversion.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Post_2.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class SalesPostTest : public tallyra::testing::QuoteTest {
protected:
    std::string ConvertOffer(int offer, const std::string& book = "") {
        return Convert(Open<TSalesPost>(), offer, book);
    }
    // The invoice's lines as "qty/qty_out@batch/expiry" in Row_id order.
    std::string InvoiceLines(int invoice) {
        const db::RecordSet rs = Db().Query(
            "Select Qty, Batch_id, Exp_date, Qty_out From Trans_b Where Trans_type = 7 And Trans_id = ? Order By "
            "Row_id",
            {invoice});
        std::string text;
        for (size_t r = 0; r < rs.RowCount(); ++r)
            text += (text.empty() ? "" : " ") + rs.Value(r, 0).AsCurrency().ToString() + "/" +
                    rs.Value(r, 3).AsCurrency().ToString() + "@" + rs.Value(r, 1).AsString() + "/" +
                    rs.Value(r, 2).AsString();
        return text;
    }
    // The invoice's lines as "item unit x factor at price" in Row_id order.
    std::string InvoiceUnits(int invoice) {
        const db::RecordSet rs = Db().Query(
            "Select Item_id, Unit_id, Unit_qty, Price From Trans_b Where Trans_type = 7 And Trans_id = ? Order By "
            "Row_id",
            {invoice});
        std::string text;
        for (size_t r = 0; r < rs.RowCount(); ++r)
            text += (text.empty() ? "" : ", ") + rs.Value(r, 0).AsString() + " " + rs.Value(r, 1).AsString() + "x" +
                    rs.Value(r, 2).AsCurrency().ToString() + " at " + rs.Value(r, 3).AsCurrency().ToString();
        return text;
    }
    // Kit A3: two A1 and one A2.
    void MakeKit() {
        Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 2)");
        Db().Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A2', 1)");
    }
    Currency Left(const std::string& item, int batch, int expiry) {
        return StockColumn("Qty_in", item, batch, expiry) - StockColumn("Qty_out", item, batch, expiry);
    }
    int LastInvoice() { return Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 7").AsInt(); }
};

}  // namespace

TEST_P(SalesPostTest, StockLeavesRowByRowTheFirstToExpireFirst) {
    Receive("A6", 20, 1, 1, 20991001);
    Receive("A6", 10, 1, 2, 20990801);
    Receive("A6", 5, 1, 3, 0);
    // A row already used up gives no line.
    Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Values (1, 'A6', "
        "4, "
        "20190101, 0, 0, 0)");
    const int offer = MakeOffer({{"A6", "30", "", "2"}});
    const int month = TodayIntDate() / 100;
    EXPECT_EQ(ConvertOffer(offer, "77"), "Sales order posted to invoice no. (1)");
    EXPECT_EQ(InvoiceLines(1), "5/5@3/0 10/10@2/20990801 15/15@1/20991001");
    EXPECT_EQ(StockColumn("Qty_in", "A6", 1, 20991001) - StockColumn("Qty_out", "A6", 1, 20991001), Currency(5));
    EXPECT_EQ(LedgerOut("A6", month), Currency(30));
    // The invoice: the offer's figures, its number as the source, the book number; the
    // customer owes the net cost; the offer is frozen with the invoice's number and leaves
    // the list.
    EXPECT_EQ(Header("Serial_id", 1).AsInt(), offer);
    EXPECT_EQ(Header("book_id", 1).AsInt(), 77);
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(60));
    EXPECT_EQ(Moves("Cust_ledger", 1, month), "60/0");
    EXPECT_EQ(Db().Scalar("Select Invoice_id From Offers_a Where Trans_id = ?", {offer}).AsInt(), 1);
    EXPECT_EQ(Count("Offers_b", "Trans_id = ? And Posted = 1", {offer}), 1);
    EXPECT_EQ(ConvertOffer(offer), "not listed");
    ExpectSound();
}

TEST_P(SalesPostTest, WhatTheStockCannotGiveRefusesTheWholeOffer) {
    Receive("A6", 20, 1, 1, 20991001);
    Receive("A1", 20, 1, 1, 0);
    Receive("A1", 20, 1, 2, 0);
    struct Case {
        const char* name;
        std::initializer_list<TLine> lines;
    };
    for (const Case& c : {Case{"25 of 20", {{"A6", "25"}}},
                          // Each line alone fits; together they do not.
                          Case{"one item on two lines", {{"A6", "15"}, {"A6", "10"}}},
                          // 48 pieces of 40.
                          Case{"cartons", {{"A1", "4", "2"}}}}) {
        SCOPED_TRACE(c.name);
        const int offer = MakeOffer(c.lines);
        EXPECT_EQ(ConvertOffer(offer), "Current stock is not enough for some items");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 0);
        EXPECT_FALSE(Db().Scalar("Select Posted From Offers_a Where Trans_id = ?", {offer}).AsBool());
    }
    EXPECT_EQ(StockOf("A6"), Currency(20));
    EXPECT_EQ(StockOf("A1"), Currency(40));
    // Three cartons: the first row's 20 pieces, then 16 of the second's.
    const int three = MakeOffer({{"A1", "3", "2"}});
    EXPECT_EQ(ConvertOffer(three), "Sales order posted to invoice no. (1)");
    EXPECT_EQ(InvoiceLines(1), "20/20@1/0 16/16@2/0");
    ExpectSound();
}

// A kit holds no stock of its own: its line leaves through its parts, at one batch and
// expiry date per invoice line (the first to expire first, as far as every part has it
// there), exactly as the same kit on a booking leaves when the booking is converted.
TEST_P(SalesPostTest, AKitLeavesThroughItsPartsAsABookingsKitDoes) {
    MakeKit();
    Receive("A1", 4, 1, 1, 20980101);
    Receive("A2", 2, 1, 1, 20980101);
    Receive("A1", 20, 1, 2, 20980601);
    Receive("A2", 20, 1, 2, 20980601);
    const int month = TodayIntDate() / 100;
    // Three kits and an A1 of its own: two kits from the first batch (all its A1), one from
    // the second, and the A1 after the kits' pieces.
    const int offer = MakeOffer({{"A3", "3"}, {"A1", "1"}});
    EXPECT_EQ(ConvertOffer(offer), "Sales order posted to invoice no. (1)");
    EXPECT_EQ(InvoiceLines(1), "2/2@1/20980101 1/1@2/20980601 1/1@2/20980601");
    EXPECT_EQ(InvoiceUnits(1), "A3 1x1 at 2, A3 1x1 at 2, A1 1x1 at 3");
    EXPECT_EQ(Left("A1", 1, 20980101), Currency());
    EXPECT_EQ(Left("A2", 1, 20980101), Currency());
    EXPECT_EQ(Left("A1", 2, 20980601), Currency(17));
    EXPECT_EQ(Left("A2", 2, 20980601), Currency(19));
    EXPECT_EQ(StockColumn("Qty_out", "A3"), Currency());
    EXPECT_EQ(LedgerOut("A3", month), Currency(3));
    EXPECT_EQ(LedgerOut("A1", month), Currency(1));
    // What the parts cannot make is refused before anything moves: 17 A1 make 8 kits.
    const int more = MakeOffer({{"A3", "9"}});
    EXPECT_EQ(ConvertOffer(more), "Current stock is not enough for some items");
    EXPECT_EQ(Left("A1", 2, 20980601), Currency(17));
    // The same two kits booked and converted, then offered and converted, leave the same
    // parts from the same rows (those without an expiry date come first).
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "booked" : "offered");
        Receive("A1", 4);
        Receive("A2", 2);
        if (booked) {
            auto& book = Open<TBookEdit>();
            EXPECT_EQ(NewDocument(book, "C1"), "");
            EXPECT_EQ(AddQuoteLine(book, {"A3", "2"}), "");
            const int booking = book.CurrentNumber();
            Ui().CloseForm(book);
            EXPECT_EQ(Convert(Open<TSalesPost2>(), booking, ""), "Items booking record posted to invoice no. (2)");
        } else {
            EXPECT_EQ(ConvertOffer(MakeOffer({{"A3", "2"}})), "Sales order posted to invoice no. (3)");
        }
        EXPECT_EQ(Left("A1", 0, 0), Currency());
        EXPECT_EQ(Left("A2", 0, 0), Currency());
        EXPECT_EQ(Left("A1", 2, 20980601), Currency(17));
    }
    EXPECT_EQ(InvoiceLines(2), InvoiceLines(3));
    ExpectSound();
}

// A carton of 12 when the store holds its 12 pieces in two batches of 6: the pieces leave
// across the batches, each batch's share on a line of its own in pieces at the carton's
// price per piece; a share that is whole cartons stays in cartons.
TEST_P(SalesPostTest, ACartonLeavesInPiecesAcrossBatches) {
    Receive("A1", 6, 1, 1, 20980101);
    Receive("A1", 30, 1, 2, 20980601);
    const int month = TodayIntDate() / 100;
    const int offer = MakeOffer({{"A1", "1", "2", "36"}});
    EXPECT_EQ(ConvertOffer(offer), "Sales order posted to invoice no. (1)");
    EXPECT_EQ(InvoiceLines(1), "6/6@1/20980101 6/6@2/20980601");
    EXPECT_EQ(InvoiceUnits(1), "A1 1x1 at 3, A1 1x1 at 3");
    EXPECT_EQ(Header("Items_cost", 1).AsCurrency(), Currency(36));
    EXPECT_EQ(Header("Net_cost", 1).AsCurrency(), Currency(36));
    EXPECT_EQ(LedgerOut("A1", month), Currency(12));
    // Two cartons from the 24 pieces the second batch has left: whole cartons.
    const int two = MakeOffer({{"A1", "2", "2", "36"}});
    EXPECT_EQ(ConvertOffer(two), "Sales order posted to invoice no. (2)");
    EXPECT_EQ(InvoiceLines(2), "2/24@2/20980601");
    EXPECT_EQ(InvoiceUnits(2), "A1 2x12 at 36");
    EXPECT_EQ(StockOf("A1"), Currency());
    // A carton of 10 in pieces comes to 0.83333... a piece: 8 pieces at 0.8333 and the last
    // 4 at 0.8334 come to the quoted 10, which the customer owes.
    Receive("A1", 6, 1, 3, 20980101);
    Receive("A1", 6, 1, 4, 20980601);
    const int odd = MakeOffer({{"A1", "1", "2", "10"}});
    EXPECT_EQ(ConvertOffer(odd), "Sales order posted to invoice no. (3)");
    EXPECT_EQ(InvoiceLines(3), "6/6@3/20980101 2/2@4/20980601 4/4@4/20980601");
    EXPECT_EQ(InvoiceUnits(3), "A1 1x1 at 0.8333, A1 1x1 at 0.8333, A1 1x1 at 0.8334");
    EXPECT_EQ(Header("Items_cost", 3).AsCurrency(), Currency(10));
    EXPECT_EQ(Header("Net_cost", 3).AsCurrency(), Currency(10));
    EXPECT_EQ(Moves("Cust_ledger", 1, month), "118/0");  // 36 + 72 + 10
    ExpectSound();
}

TEST_P(SalesPostTest, TheBookNumberAndTheSourceAreTakenOnce) {
    Receive("A6", 100);
    const int first = MakeOffer({{"A6", "1"}}), second = MakeOffer({{"A6", "1"}}), third = MakeOffer({{"A6", "1"}});
    EXPECT_EQ(ConvertOffer(first, "12"), "Sales order posted to invoice no. (1)");
    EXPECT_EQ(ConvertOffer(second, "12"), "Repeated Book ID");
    // A text that is no number is book 0, which never repeats.
    EXPECT_EQ(ConvertOffer(second, "abc"), "Sales order posted to invoice no. (2)");
    EXPECT_EQ(ConvertOffer(third, ""), "Sales order posted to invoice no. (3)");
    EXPECT_EQ(Header("book_id", 3).AsInt(), 0);
    // Converted (or deleted) meanwhile: refused, nothing written.
    Ui().Run([&] { EXPECT_THROW(PostOfferToInvoice(Module(), 1, first, 0), TBiTextError); });
    EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 3);
    // In Arabic.
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff({}, 3, "sara");
    const int fourth = MakeOffer({{"A6", "1"}});
    EXPECT_EQ(Convert(arabic.Ui(), arabic.Open<TSalesPost>(), fourth, "12"), "رقم الدفتر مكرر.");
    ExpectSound();
}

// The invoice an offer became, deleted (nothing paid or returned), gives the offer back in
// the deletion's unit: listed again, open to change on its screen, converted anew.
TEST_P(SalesPostTest, DeletingItsInvoiceOpensTheOfferAgain) {
    Receive("A1", 20);
    const int offer = MakeOffer({{"A1", "5"}});
    ASSERT_EQ(ConvertOffer(offer), "Sales order posted to invoice no. (1)");
    auto& f = Open<TSalesInvoice>();
    Ui().Run([&] { f.OpenOn(1); });
    ASSERT_EQ(f.CurrentNumber(), 1);
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    Ui().CloseForm(f);
    EXPECT_TRUE(Header("Deleted", 1).AsBool());
    EXPECT_EQ(StockOf("A1"), Currency(20));
    EXPECT_FALSE(Db().Scalar("Select Posted From Offers_a Where Trans_id = ?", {offer}).AsBool());
    EXPECT_EQ(Db().Scalar("Select Invoice_id From Offers_a Where Trans_id = ?", {offer}).AsInt(), 0);
    EXPECT_EQ(Count("Offers_b", "Trans_id = ? And Posted = 0", {offer}), 1);
    ExpectSound();
    // Its screen takes changes again.
    auto& edit = Open<TOfferEdit>();
    Ui().Run([&] { edit.OpenOn(offer); });
    EXPECT_EQ(SaveHeaderWith(edit, edit.xRemarks, "again"), "");
    Ui().CloseForm(edit);
    EXPECT_EQ(ConvertOffer(offer), "Sales order posted to invoice no. (2)");
    EXPECT_EQ(Db().Scalar("Select Invoice_id From Offers_a Where Trans_id = ?", {offer}).AsInt(), 2);
    EXPECT_EQ(StockOf("A1"), Currency(15));
    ExpectSound();
}

TEST_P(SalesPostTest, NumbersPastThe16BitRangeConvert) {
    Receive("A6", 10);
    Db().Execute(
        "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Deleted) Values (2, 7, 40000, 20240101, 1)");
    Db().Execute(
        "Insert Into Offers_a (Store_id, Trans_id, Trans_date, Cust_id, User_id, Items_cost, Net_cost) Values (1, "
        "40500, 20240101, 1, 2, 2, 2)");
    Db().Execute(
        "Insert Into Offers_b (Store_id, Trans_id, Row_id, Item_id, Qty, Unit_id, Unit_qty, Price) Values (1, 40500, "
        "1, 'A6', 1, 1, 1, 2)");
    EXPECT_EQ(ConvertOffer(40500), "Sales order posted to invoice no. (40001)");
    EXPECT_EQ(Header("Serial_id", 40001).AsInt(), 40500);
    EXPECT_EQ(Db().Scalar("Select Invoice_id From Offers_a Where Trans_id = 40500").AsInt(), 40001);
    ExpectSound();
}

TALLYRA_DB_ENGINES(SalesPostTest);
