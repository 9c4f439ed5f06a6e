// The monthly item ledger and moving a document to another store.
#include <gtest/gtest.h>

#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/Tx60ADODataSet.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class StockLedger : public StockTest {
protected:
    void Post(int year, int month, Currency in, Currency out, const char* item = "A") {
        stock->DoUpdateItemLedger("1", item, int16_t(year), int16_t(month), in, out);
    }
    LedgerRow Month(int year, int month, const char* item = "A") { return ReadLedger(Conn(), 1, item, year, month); }
    void ExpectMonth(int year, int month, Currency start, Currency in, Currency out, Currency end) {
        const LedgerRow r = Month(year, month);
        ASSERT_TRUE(r.exists) << year << "/" << month;
        EXPECT_EQ(r.start, start) << year << "/" << month;
        EXPECT_EQ(r.in, in) << year << "/" << month;
        EXPECT_EQ(r.out, out) << year << "/" << month;
        EXPECT_EQ(r.end, end) << year << "/" << month;
    }
};

TEST_P(StockLedger, MonthCases) {
    Post(2019, 3, 10, 0);  // the first posting of an item in a store
    ExpectMonth(2019, 3, 0, 10, 0, 10);
    // With 2019-01 closing at 10 and 2019-05 existing, a posting into 2019-03 of another
    // item opens from January, and May shifts; April gets no row.
    Post(2019, 1, 10, 0, "B");
    Post(2019, 5, 2, 0, "B");
    stock->DoUpdateItemLedger("1", "B", 2019, 3, 0, 4);
    EXPECT_EQ(ReadLedger(Conn(), 1, "B", 2019, 3).start, Currency(10));
    EXPECT_EQ(ReadLedger(Conn(), 1, "B", 2019, 3).end, Currency(6));
    EXPECT_EQ(ReadLedger(Conn(), 1, "B", 2019, 5).start, Currency(6));
    EXPECT_EQ(ReadLedger(Conn(), 1, "B", 2019, 5).end, Currency(8));
    EXPECT_FALSE(ReadLedger(Conn(), 1, "B", 2019, 4).exists);
    // December of the year before shifts every month of 2019.
    Post(2018, 12, 5, 0);
    ExpectMonth(2018, 12, 0, 5, 0, 5);
    ExpectMonth(2019, 3, 5, 10, 0, 15);
    // In and back out again leaves the months as they were, the row remaining.
    Post(2019, 7, 5, 0);
    Post(2019, 7, -5, 0);
    ExpectMonth(2019, 7, 15, 0, 0, 15);
    // Both quantities 0 into a month without a row opens it at the latest closing.
    Post(2019, 9, 0, 0);
    ExpectMonth(2019, 9, 15, 0, 0, 15);
}

TEST_P(StockLedger, BadInputIsRefusedAndWritesNothing) {
    EXPECT_THROW(stock->DoUpdateItemLedger("x", "A", 2019, 3, 1, 0), TStockError);
    EXPECT_EQ(Tag(), kItemLedgerTag);
    for (auto [year, month] : {std::pair{2019, 0}, {2019, 13}, {0, 3}})
        EXPECT_THROW(stock->DoUpdateItemLedger("1", "A", int16_t(year), int16_t(month), 1, 0), TStockError);
    EXPECT_THROW(stock->UpdateItemLedgerRep(1, 2019, 0), TStockError);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_ledger").AsInt(), 0);
}

TEST_P(StockLedger, DatabaseErrorFailsTheUnit) {
    Conn().ExecuteDirect("DROP TABLE Items_ledger");
    EXPECT_THROW(Post(2019, 3, 1, 0), db::DbError);
    EXPECT_EQ(Tag(), kItemLedgerTag);
}

TEST_P(StockLedger, MonthForEveryItemWithAnEarlierMonth) {
    Post(2019, 1, 10, 0, "A");
    Post(2019, 2, 4, 0, "B");
    Post(2019, 6, 1, 0, "C");  // later than the month: not given one
    stock->DoUpdateItemLedger("2", "D", 2019, 1, 3, 0);  // another store
    stock->UpdateItemLedgerRep(1, 2019, 4);
    ExpectMonth(2019, 4, 10, 0, 0, 10);
    EXPECT_EQ(ReadLedger(Conn(), 1, "B", 2019, 4).end, Currency(4));
    EXPECT_FALSE(ReadLedger(Conn(), 1, "C", 2019, 4).exists);
    EXPECT_FALSE(ReadLedger(Conn(), 2, "D", 2019, 4).exists);
    EXPECT_EQ(ReadLedger(Conn(), 1, "C", 2019, 6).start, Currency(0));
}

// A three-line receiving document moves to store 2; when its second line can no longer
// leave store 1 (part of it was issued), all three stay, stock and ledger.
TEST_P(StockLedger, StoreMoveIsAllOrNothing) {
    db::Connection& c = Conn();
    for (const char* item : {"A", "B", "C"}) AddItem(c, item);
    const auto receive = [&](int row, const char* item, int qty) {
        AddLine(c, 1, 1, 30, row, item, 20190310, qty, 0);
        ASSERT_TRUE(Add(item, qty));
        Post(2019, 3, qty, 0, item);
    };
    receive(1, "A", 5);
    receive(2, "B", 6);
    receive(3, "C", 7);
    AddLine(c, 1, 2, 31, 1, "B", 20190311, 0, 2);
    ASSERT_TRUE(Take("B", 2));
    Post(2019, 3, 0, 2, "B");
    ASSERT_TRUE(Audited(c));

    EXPECT_FALSE(stock->StockTransferTrans(1, 2, 1, 30));
    EXPECT_EQ(Tag(), kAddToStockTag);
    EXPECT_EQ(Row("A").in, Currency(5));
    EXPECT_FALSE(Row("A", 2).exists);
    EXPECT_EQ(ReadLedger(c, 1, "A", 2019, 3).in, Currency(5));
    EXPECT_FALSE(ReadLedger(c, 2, "A", 2019, 3).exists);
    EXPECT_TRUE(Audited(c));

    // Once the issue is gone the document moves whole, and the lines follow it.
    c.Execute("DELETE FROM Trans_b WHERE Trans_type = 2");
    ASSERT_TRUE(Take("B", -2));
    Post(2019, 3, 0, -2, "B");
    ASSERT_TRUE(stock->StockTransferTrans(1, 2, 1, 30));
    c.Execute("UPDATE Trans_b SET Store_id = 2 WHERE Trans_id = 30");
    c.Execute("UPDATE Trans_a SET Store_id = 2 WHERE Trans_ID = 30");
    EXPECT_EQ(Row("C", 2).in, Currency(7));
    EXPECT_EQ(Row("C").in, Currency(0));
    EXPECT_TRUE(Audited(c));
}

// The move of an issue document, and a refused addition in the new store undoing it all.
TEST_P(StockLedger, IssueDocumentMovesAndRefusedAdditionUndoesTheMove) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    SetStock(c, 1, "A", 10, 4);
    SetStock(c, 2, "A", 10, 0);
    AddLine(c, 1, 2, 50, 1, "A", 20190310, 0, 4);
    ASSERT_TRUE(stock->OStockTransferTrans(1, 2, 2, 50));
    EXPECT_EQ(Row("A").out, Currency(0));
    EXPECT_EQ(Row("A", 2).out, Currency(4));
    EXPECT_EQ(ReadLedger(c, 2, "A", 2019, 3).out, Currency(4));
    EXPECT_EQ(ReadLedger(c, 1, "A", 2019, 3).out, Currency(-4));

    // Store 3 shows more issued than received: adding there is refused, nothing moves.
    SetStock(c, 3, "A", 1, 5);
    AddLine(c, 1, 1, 51, 1, "A", 20190310, 2, 0);
    c.Execute("UPDATE Items_stock SET Qty_in = 12 WHERE Store_id = 1");
    EXPECT_FALSE(stock->StockTransferTrans(1, 3, 1, 51));
    EXPECT_EQ(Row("A").in, Currency(12));
    EXPECT_EQ(Row("A", 3).in, Currency(1));
    // A line whose date is no yyyymmdd is refused before anything is written.
    c.Execute("UPDATE Trans_b SET Trans_date = 20191301 WHERE Trans_id = 51");
    EXPECT_FALSE(stock->StockTransferTrans(1, 2, 1, 51));
    EXPECT_EQ(Tag(), kItemLedgerTag);
    EXPECT_EQ(Row("A").in, Currency(12));
}

// A line deleted from the document gave its quantity back when it was deleted: the move
// carries the live lines only, of a receiving and of an issue document alike.
TEST_P(StockLedger, AMoveCarriesTheLiveLinesOnly) {
    db::Connection& c = Conn();
    for (const char* item : {"A", "B"}) {
        AddItem(c, item);
        AddLine(c, 1, 1, 20, 1 + (item[0] - 'A'), item, 20190301, 10, 0);
        ASSERT_TRUE(Add(item, 10));
        Post(2019, 3, 10, 0, item);
    }
    // Receiving document 30 and issue document 31, each with its line of B deleted.
    AddLine(c, 1, 1, 30, 1, "A", 20190310, 5, 0);
    ASSERT_TRUE(Add("A", 5));
    Post(2019, 3, 5, 0, "A");
    AddLine(c, 1, 1, 30, 2, "B", 20190310, 6, 0);
    AddLine(c, 1, 2, 31, 1, "A", 20190310, 0, 2);
    ASSERT_TRUE(Take("A", 2));
    Post(2019, 3, 0, 2, "A");
    AddLine(c, 1, 2, 31, 2, "B", 20190310, 0, 3);
    c.Execute("UPDATE Trans_b SET Deleted = 1 WHERE Item_id = 'B' AND Trans_id IN (30, 31)");
    ASSERT_TRUE(Audited(c));

    SetStock(c, 2, "A", 10, 0);
    SetStock(c, 2, "B", 10, 0);
    AddLine(c, 2, 1, 21, 1, "A", 20190301, 10, 0);
    AddLine(c, 2, 1, 21, 2, "B", 20190301, 10, 0);
    stock->DoUpdateItemLedger("2", "A", 2019, 3, 10, 0);
    stock->DoUpdateItemLedger("2", "B", 2019, 3, 10, 0);
    ASSERT_TRUE(stock->StockTransferTrans(1, 2, 1, 30)) << stock->ErrorMsg;
    ASSERT_TRUE(stock->OStockTransferTrans(1, 2, 2, 31)) << stock->ErrorMsg;
    c.Execute("UPDATE Trans_b SET Store_id = 2 WHERE Trans_id IN (30, 31)");
    c.Execute("UPDATE Trans_a SET Store_id = 2 WHERE Trans_ID IN (30, 31)");
    EXPECT_EQ(Row("B").in, Currency(10));
    EXPECT_EQ(Row("B", 2).in, Currency(10));
    EXPECT_EQ(Row("B", 2).out, Currency(0));
    EXPECT_TRUE(Audited(c));
}

// Document numbers are 32-bit: number 40,000 moves as any other.
TEST_P(StockLedger, ADocumentNumberedPast32767Moves) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    AddLine(c, 1, 1, 40000, 1, "A", 20190310, 5, 0);
    ASSERT_TRUE(Add("A", 5));
    Post(2019, 3, 5, 0);
    ASSERT_TRUE(stock->StockTransferTrans(1, 2, 1, 40000)) << stock->ErrorMsg;
    c.Execute("UPDATE Trans_b SET Store_id = 2 WHERE Trans_id = 40000");
    c.Execute("UPDATE Trans_a SET Store_id = 2 WHERE Trans_ID = 40000");
    EXPECT_EQ(Row("A", 2).in, Currency(5));
    EXPECT_TRUE(Audited(c));
}

TALLYRA_DB_ENGINES(StockLedger);

}  // namespace
