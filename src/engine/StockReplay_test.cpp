// The replay of the documents and the audit of Items_stock and Items_ledger against it.
#include "engine/StockReplay.h"

#include <gtest/gtest.h>

#include "engine/StockTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class StockReplayAudit : public StockTest {
protected:
    // A line saved as the screens save it: document, stock and ledger.
    void Line(int store, int type, int trans, const std::string& item, int date, Currency in, Currency out,
              int tstore = 0) {
        AddLine(Conn(), store, type, trans, 1, item, date, in, out, tstore);
        const int16_t y = int16_t(date / 10000), m = int16_t(date % 10000 / 100);
        const std::string s = std::to_string(store);
        if (in != Currency()) {
            ASSERT_TRUE(stock->DoAddToStock(s, item, kBatch, kExp, 1, 1, in, 0)) << stock->ErrorMsg;
            stock->DoUpdateItemLedger(s, item, y, m, in, 0);
        }
        if (out == Currency()) return;
        if (type == 9)
            ASSERT_TRUE(stock->DoReserveStock(s, item, kBatch, kExp, 1, 1, out)) << stock->ErrorMsg;
        else
            ASSERT_TRUE(stock->DoOuTfrxomStock(s, item, kBatch, kExp, 1, 1, out)) << stock->ErrorMsg;
        stock->DoUpdateItemLedger(s, item, y, m, 0, out);
        if (type == 4) {
            ASSERT_TRUE(stock->DoAddToStock(std::to_string(tstore), item, kBatch, kExp, 1, 1, out, 0));
            stock->DoUpdateItemLedger(std::to_string(tstore), item, y, m, out, 0);
        }
    }
};

TEST_P(StockReplayAudit, DocumentsOfEveryKindAgreeWithThePostings) {
    db::Connection& c = Conn();
    for (const char* item : {"A", "B"}) AddItem(c, item);
    AddItem(c, "K", true);
    AddPart(c, "K", "A", 2);
    AddPart(c, "K", "B", 1);
    Line(1, 1, 1, "A", 20190105, 20, 0);   // addition
    Line(1, 5, 2, "B", 20190210, 10, 0);   // purchase
    Line(1, 1, 3, "K", 20190215, 2, 0);    // a kit received: its parts
    Line(1, 2, 4, "A", 20190301, 0, 3);    // outlay
    Line(1, 3, 5, "B", 20190302, 1, 2);    // adjustment, both ways
    Line(1, 4, 6, "A", 20190303, 0, 5, 2);  // transfer to store 2
    Line(1, 6, 7, "B", 20190304, 0, 1);    // purchase return
    Line(1, 7, 8, "K", 20190405, 0, 1);    // a kit sold: its parts
    Line(1, 8, 9, "A", 20190406, 1, 0);    // sales return
    Line(1, 9, 10, "B", 20190407, 0, 2);   // open booking
    c.Execute("INSERT INTO Trans_pos_b (Store_id, Trans_type, Cashier_id, Trans_id, Row_id, Item_id, Batch_id, "
              "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out) VALUES "
              "(1, 7, 1, 1, 1, 'A', 7, 20190408, 20991231, 1, 1, 1, 0, 1), "
              "(1, 8, 1, 2, 1, 'B', 7, 20190409, 20991231, 1, 1, 1, 1, 0)");
    ASSERT_TRUE(stock->DoOuTfrxomStock("1", "A", kBatch, kExp, 1, 1, 1));
    stock->DoUpdateItemLedger("1", "A", 2019, 4, 0, 1);
    ASSERT_TRUE(stock->DoAddToStock("1", "B", kBatch, kExp, 1, 1, 1, 0));
    stock->DoUpdateItemLedger("1", "B", 2019, 4, 1, 0);
    stock->UpdateItemLedgerRep(1, 2019, 6);  // months without lines
    // Deleted lines count for nothing.
    AddLine(c, 1, 2, 11, 1, "A", 20190410, 0, 9);
    c.Execute("UPDATE Trans_b SET Deleted = 1 WHERE Trans_id = 11");
    EXPECT_TRUE(Audited(c));

    TStockReplay replay(c);
    replay.Run();
    const TStockBalance a = replay.Stock().at({1, "A", kBatch, kExp});
    EXPECT_EQ(a.qtyIn, Currency(25));   // 20 + 4 (kits) + 1
    EXPECT_EQ(a.qtyOut, Currency(11));  // 3 + 5 + 2 (kit) + 1 (point of sale)
    EXPECT_EQ(replay.Stock().at({2, "A", kBatch, kExp}).qtyIn, Currency(5));
    EXPECT_EQ(replay.Stock().at({1, "B", kBatch, kExp}).qtyBook, Currency(2));
    EXPECT_EQ(replay.Stock().count({1, "K", kBatch, kExp}), 0u);  // a kit holds no stock of its own
    EXPECT_EQ(replay.Ledger().at({1, "A", 2019, 4}).qtyStart, Currency(12));  // the kit counts under its own code

    // A posted booking no longer holds stock: the audit names the row and the columns.
    c.Execute("UPDATE Trans_a SET Posted = 1 WHERE Trans_type = 9");
    const std::vector<TStockDifference> d = AuditStock(c);
    ASSERT_EQ(d.size(), 6u) << DescribeStockDifferences(d);
    EXPECT_EQ(d[0].table, "Items_stock");
    EXPECT_EQ(d[0].key, "store 1, item B, batch 7, expiry 20991231");
    EXPECT_EQ(d[0].column, "Qty_out");
    EXPECT_EQ(d[1].column, "Qty_book");
    EXPECT_EQ(d[1].expected, Currency(0));
    EXPECT_EQ(d[1].actual, Currency(2));
    EXPECT_EQ(d[2].key, "store 1, item B, 2019/4");
}

TEST_P(StockReplayAudit, RowsWithoutDocumentsAreDifferences) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    SetStock(c, 1, "A", 4, 0);
    stock->DoUpdateItemLedger("1", "A", 2019, 3, 4, 0);
    const std::vector<TStockDifference> d = AuditStock(c);
    EXPECT_EQ(DescribeStockDifferences(d),
              "Items_stock store 1, item A, batch 7, expiry 20991231: Qty_in expected 0, found 4\n"
              "Items_ledger store 1, item A, 2019/3: Qty_in expected 0, found 4\n"
              "Items_ledger store 1, item A, 2019/3: Qty_end expected 0, found 4\n");
}

TALLYRA_DB_ENGINES(StockReplayAudit);

}  // namespace
