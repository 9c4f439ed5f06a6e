// An offer turned into an invoice through the offer posting screen: stock leaves row by
// row, the rows that expire first first; an item on several lines is checked for all of
// them; whole units of a carton; the book number; a second conversion of one offer; numbers
// past 32767. Every posting ends with the stock, money and sales audits.
#include "sales/Sales_Post.h"

#include <gtest/gtest.h>

#include "lib/IntDates.h"
#include "sales/QuoteTestSupport.h"
#include "sales/SalesConversion.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class SalesPostTest : public tallyra::testing::QuoteTest {
protected:
    // An offer of customer 1 with these lines, saved through its screen; its number.
    int MakeOffer(std::initializer_list<TLine> lines) {
        auto& f = Open<TOfferEdit>();
        EXPECT_EQ(NewDocument(f, "C1"), "");
        for (const TLine& l : lines) EXPECT_EQ(AddQuoteLine(f, l), "") << l.item;
        const int number = f.CurrentNumber();
        Ui().CloseForm(f);
        return number;
    }
    std::string ConvertOffer(int offer, const std::string& book = "") {
        return Convert(Open<TSalesPost>(), offer, book);
    }
    // The invoice's lines as "qty@batch/expiry" in Row_id order.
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
    int LastInvoice() { return Db().Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 7").AsInt(); }
};

}  // namespace

TEST_P(SalesPostTest, StockLeavesRowByRowTheFirstToExpireFirst) {
    Receive("A6", 20, 1, 1, 20191001);
    Receive("A6", 10, 1, 2, 20190801);
    Receive("A6", 5, 1, 3, 0);
    // A row already used up gives no line.
    Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) Values (1, 'A6', "
        "4, "
        "20190101, 0, 0, 0)");
    const int offer = MakeOffer({{"A6", "30", "", "2"}});
    const int month = TodayIntDate() / 100;
    EXPECT_EQ(ConvertOffer(offer, "77"), "Sales order posted to invoice no. (1)");
    EXPECT_EQ(InvoiceLines(1), "5/5@3/0 10/10@2/20190801 15/15@1/20191001");
    EXPECT_EQ(StockColumn("Qty_in", "A6", 1, 20191001) - StockColumn("Qty_out", "A6", 1, 20191001), Currency(5));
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
    Receive("A6", 20, 1, 1, 20191001);
    Receive("A1", 20, 1, 1, 0);
    Receive("A1", 20, 1, 2, 0);
    struct Case {
        const char* name;
        std::initializer_list<TLine> lines;
    };
    for (const Case& c : {Case{"25 of 20", {{"A6", "25"}}},
                          // Each line alone fits; together they do not.
                          Case{"one item on two lines", {{"A6", "15"}, {"A6", "10"}}},
                          // 36 of 40 pieces, but each row holds one whole carton only.
                          Case{"cartons", {{"A1", "3", "2"}}}}) {
        SCOPED_TRACE(c.name);
        const int offer = MakeOffer(c.lines);
        EXPECT_EQ(ConvertOffer(offer), "Current stock is not enough for some items");
        EXPECT_EQ(Count("Trans_a", "Trans_type = 7"), 0);
        EXPECT_FALSE(Db().Scalar("Select Posted From Offers_a Where Trans_id = ?", {offer}).AsBool());
    }
    EXPECT_EQ(StockOf("A6"), Currency(20));
    EXPECT_EQ(StockOf("A1"), Currency(40));
    // Two cartons: one whole from each row.
    const int two = MakeOffer({{"A1", "2", "2"}});
    EXPECT_EQ(ConvertOffer(two), "Sales order posted to invoice no. (1)");
    EXPECT_EQ(InvoiceLines(1), "1/12@1/0 1/12@2/0");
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
