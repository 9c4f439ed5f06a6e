// Deleting documents: each type's reversal of stock, item ledger, flags and party ledger;
// transfers; refusals that leave everything as it was; a second deletion.
#include <gtest/gtest.h>

#include "engine/CashLedgerss.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

constexpr int kDate = 20190310;

class StockDelete : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        AddItem(Conn(), "A");
        AddItem(Conn(), "B");
    }
    void Save(int type, int trans, int row, const std::string& item, Currency qty, int store = 1, int tstore = 0) {
        SaveDocLine(type, trans, row, item, qty, store, tstore, kDate);
    }
    int Flag(const char* table, int type, int trans, int store = 1) {
        return Conn()
            .Scalar(std::string("SELECT MIN(Deleted) FROM ") + table +
                        " WHERE Store_id = ? AND Trans_type = ? AND Trans_id = ?",
                    {Variant(store), Variant(type), Variant(trans)})
            .AsInt();
    }
};

// Each type reverses what saving did: stock back to the opening 20 in, ledger month back.
TEST_P(StockDelete, EveryTypeReversesItsLines) {
    Save(1, 1, 1, "A", 20);
    Save(1, 1, 2, "B", 20);
    struct Case {
        int type;
        Currency in, out, book;
    };
    const Case cases[] = {{1, 5, 0, 0}, {2, 0, 5, 0}, {5, 5, 0, 0}, {6, 0, 5, 0},
                          {7, 0, 5, 0}, {8, 5, 0, 0}, {9, 0, 5, 5}};
    int trans = 10;
    for (const Case& c : cases) {
        ++trans;
        Save(c.type, trans, 1, "A", 5);
        Save(c.type, trans, 2, "B", 2);
        EXPECT_EQ(Row("A").in, Currency(20) + c.in) << c.type;
        EXPECT_EQ(Row("A").book, c.book) << c.type;
        ASSERT_TRUE(stock->DelTransaction(1, c.type, trans)) << c.type << ": " << stock->ErrorMsg;
        EXPECT_EQ(Row("A").in, Currency(20)) << c.type;
        EXPECT_EQ(Row("A").out, Currency(0)) << c.type;
        EXPECT_EQ(Row("A").book, Currency(0)) << c.type;
        EXPECT_EQ(ReadLedger(Conn(), 1, "A", 2019, 3).end, Currency(20)) << c.type;
        EXPECT_EQ(Flag("Trans_b", c.type, trans), 1) << c.type;
        EXPECT_EQ(Flag("Trans_a", c.type, trans), 1) << c.type;
        ASSERT_TRUE(Audited(Conn())) << c.type;
        // A second deletion finds nothing to claim and reverses nothing again.
        EXPECT_FALSE(stock->DelTransaction(1, c.type, trans));
        EXPECT_EQ(Reason(), "This document is already deleted.");
        EXPECT_EQ(Row("A").in, Currency(20)) << c.type;
    }
}

// An adjustment reverses each side it has; a line already deleted is not reversed again.
TEST_P(StockDelete, AdjustmentSidesAndDeletedLines) {
    Save(1, 1, 1, "A", 20);
    AddLine(Conn(), 1, 3, 2, 1, "A", kDate, 0, 3);
    ASSERT_TRUE(stock->DoOuTfrxomStock("1", "A", kBatch, kExp, 1, 1, 3));
    stock->DoUpdateItemLedger("1", "A", 2019, 3, 0, 3);
    AddLine(Conn(), 1, 3, 2, 2, "A", kDate, 4, 0);
    Conn().Execute("UPDATE Trans_b SET Deleted = 1 WHERE Trans_type = 3 AND Row_id = 2");
    ASSERT_TRUE(stock->DelTransaction(1, 3, 2)) << stock->ErrorMsg;
    EXPECT_EQ(Row("A").in, Currency(20));
    EXPECT_EQ(Row("A").out, Currency(0));
    EXPECT_TRUE(Audited(Conn()));
}

// Sales and purchases move their party's month by the net amount.
TEST_P(StockDelete, PartyLedgerReversed) {
    Save(1, 1, 1, "A", 20);
    Save(7, 2, 1, "A", 3);
    Conn().Execute("UPDATE Trans_a SET Cust_id = 4, Net_cost = 250 WHERE Trans_type = 7");
    ASSERT_TRUE(stock->CashAdm->UpdateCustLedger(4, 4, kDate, kDate, 250, 0, false));
    Save(5, 3, 1, "A", 3);
    Conn().Execute("UPDATE Trans_a SET Vendor_id = 6, Net_cost = 90 WHERE Trans_type = 5");
    ASSERT_TRUE(stock->CashAdm->UpdateVendorLedger(6, 6, kDate, kDate, 0, 90, false));
    ASSERT_TRUE(stock->DelTransaction(1, 7, 2)) << stock->ErrorMsg;
    ASSERT_TRUE(stock->DelTransaction(1, 5, 3)) << stock->ErrorMsg;
    EXPECT_EQ(Conn().Scalar("SELECT Trans_debits FROM Cust_ledger WHERE Cust_id = 4").AsCurrency(), Currency(0));
    EXPECT_EQ(Conn().Scalar("SELECT Trans_credits FROM Vendors_ledger WHERE Vendor_id = 6").AsCurrency(), Currency(0));
}

// The second line's receipt was partly issued: nothing of the document changes.
TEST_P(StockDelete, RefusedLineLeavesEverything) {
    Save(1, 1, 1, "A", 5);
    Save(1, 1, 2, "B", 5);
    Save(7, 2, 1, "B", 2);
    EXPECT_FALSE(stock->DelTransaction(1, 1, 1));
    EXPECT_EQ(Tag(), kAddToStockTag);
    EXPECT_EQ(Row("A").in, Currency(5));
    EXPECT_EQ(Flag("Trans_a", 1, 1), 0);
    EXPECT_EQ(Flag("Trans_b", 1, 1), 0);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(StockDelete, TransferBothStores) {
    Save(1, 1, 1, "A", 10);
    Save(4, 2, 1, "A", 6, 1, 2);
    ASSERT_TRUE(Audited(Conn()));
    EXPECT_FALSE(stock->DelTransaction4(1, 2, 1, 2));
    EXPECT_EQ(stock->ErrorMsg, "");
    ASSERT_TRUE(stock->DelTransaction4(1, 2, 4, 2)) << stock->ErrorMsg;
    EXPECT_EQ(Row("A").out, Currency(0));
    EXPECT_EQ(Row("A", 2).in, Currency(0));
    EXPECT_EQ(ReadLedger(Conn(), 2, "A", 2019, 3).end, Currency(0));
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(StockDelete, BadInput) {
    EXPECT_FALSE(stock->DelTransaction(1, 4, 1));
    EXPECT_EQ(stock->ErrorMsg, "Not Supported Yet.");
    EXPECT_FALSE(stock->DelTransaction(1, 10, 1));
    EXPECT_FALSE(stock->DelTransaction(1, 1, 99));
    EXPECT_EQ(Reason(), "This document does not exist.");
    // Lines without their header are refused, not half-reversed.
    Save(1, 1, 1, "A", 5);
    Conn().Execute("DELETE FROM Trans_a");
    EXPECT_FALSE(stock->DelTransaction(1, 1, 1));
    EXPECT_EQ(Row("A").in, Currency(5));
}

// A booking turned into an invoice is posted, not deleted: the refusal says so.
TEST_P(StockDelete, APostedBookingIsRefusedAsPosted) {
    Save(1, 1, 1, "A", 10);
    Save(9, 5, 1, "A", 3);
    // The conversion released the reservation and marked the booking posted.
    ASSERT_TRUE(Reserve("A", -3));
    stock->DoUpdateItemLedger("1", "A", 2019, 3, 0, -3);
    Conn().Execute("UPDATE Trans_a SET Posted = 1 WHERE Trans_type = 9");
    EXPECT_FALSE(stock->DelTransaction(1, 9, 5));
    EXPECT_EQ(Reason(), "Editing or deleteing is not allowed because this transaction is converted to sales invoice.");
    EXPECT_EQ(Flag("Trans_a", 9, 5), 0);
    EXPECT_TRUE(Audited(Conn()));
}

TALLYRA_DB_ENGINES(StockDelete);

}  // namespace
