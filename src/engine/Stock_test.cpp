// The engine object, item checks, current amounts, posting in and out with kits,
// reservations and purchase-order delivery.
#include "engine/Stock.h"

#include <gtest/gtest.h>

#include "engine/StockTestSupport.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Abort.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class StockEngine : public StockTest {};

TEST_P(StockEngine, ItemChecksAndSubGroups) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    c.Execute("UPDATE Items SET Can_buy = 0 WHERE Item_id = 'A'");
    EXPECT_TRUE(stock->ItemExists("A"));
    EXPECT_FALSE(stock->ItemExists("Z"));
    EXPECT_FALSE(stock->CanBuyItem("A"));
    EXPECT_TRUE(stock->CanSellItem("A"));
    EXPECT_FALSE(stock->CanSellItem("Z"));
    EXPECT_TRUE(stock->IsItemUnit("A", 1));
    EXPECT_FALSE(stock->IsItemUnit("A", 2));
    // Groups 5 and 7 under 1, 9 under 5: depth first.
    for (auto [group, parent] : {std::pair{1, 0}, {5, 1}, {7, 1}, {9, 5}})
        c.Execute("INSERT INTO IGroups (Group_id, Group_name, Group_name_e, Parent_id) VALUES (?, ?, ?, ?)",
                  {Variant(group), Variant("g" + std::to_string(group)), Variant("G" + std::to_string(group)),
                   Variant(parent)});
    EXPECT_EQ(stock->SubGroups(1), "5, 9, 7");
    EXPECT_EQ(stock->SubGroups(7), "");
    c.Execute("UPDATE IGroups SET Parent_id = 9 WHERE Group_id = 1");  // a damaged tree ends
    EXPECT_EQ(stock->SubGroups(1), "5, 9, 1, 7");
    EXPECT_EQ(stock->ErrorMessageCode(), 0);
}

TEST_P(StockEngine, CurrentAmountOfItemsAndKits) {
    db::Connection& c = Conn();
    for (const char* item : {"A", "B", "C"}) AddItem(c, item);
    AddItem(c, "K", true);
    AddPart(c, "K", "A", 2);
    AddPart(c, "K", "B", 1);
    EXPECT_EQ(stock->GetCurrentItemAmount("A", 1, kBatch, kExp), Currency(0));  // no row
    SetStock(c, 1, "A", 9, 0);
    SetStock(c, 1, "B", 3, 0);
    EXPECT_EQ(stock->GetCurrentItemAmount("A", 1, kBatch, kExp), Currency(9));
    EXPECT_EQ(stock->GetCurrentItemAmount("A", 1, kExp, kBatch), Currency(0));  // swapped key
    EXPECT_EQ(stock->GetCurrentItemAmount("K", 1, kBatch, kExp), Currency(3));
    c.Execute("UPDATE Items_stock SET Qty_out = 3 WHERE Item_id = 'B'");
    EXPECT_EQ(stock->GetCurrentItemAmount("K", 1, kBatch, kExp), Currency(0));
    // 4.5 kits give 4; a part at a negative balance gives its negative quotient.
    c.Execute("UPDATE Items_stock SET Qty_out = 0, Qty_in = 4.5 WHERE Item_id = 'B'");
    EXPECT_EQ(stock->GetCurrentItemAmount("K", 1, kBatch, kExp), Currency(4));
    c.Execute("UPDATE Items_stock SET Qty_out = 5, Qty_in = 4 WHERE Item_id = 'B'");
    EXPECT_EQ(stock->GetCurrentItemAmount("K", 1, kBatch, kExp), Currency(-1));
    // A part of 0 per kit limits nothing; a kit that contains itself gives 0.
    AddItem(c, "K0", true);
    AddPart(c, "K0", "A", 2);
    AddPart(c, "K0", "C", 0);
    EXPECT_EQ(stock->GetCurrentItemAmount("K0", 1, kBatch, kExp), Currency(4));
    AddItem(c, "L1", true);
    AddItem(c, "L2", true);
    AddPart(c, "L1", "A", 1);
    AddPart(c, "L1", "L2", 1);
    AddPart(c, "L2", "L1", 1);
    EXPECT_EQ(stock->GetCurrentItemAmount("L1", 1, kBatch, kExp), Currency(0));
    AddItem(c, "E", true);
    EXPECT_EQ(stock->GetCurrentItemAmount("E", 1, kBatch, kExp), Currency(0));
}

// Add, take and reserve at the boundary of the balance rule.
TEST_P(StockEngine, PostingsAtTheBoundary) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    EXPECT_TRUE(Add("A", 0));
    EXPECT_FALSE(Row("A").exists);  // adding 0 creates nothing
    EXPECT_FALSE(Take("A", 1));
    EXPECT_EQ(Tag(), kOutFromStockTag);
    EXPECT_EQ(Reason(), "Out of stock for item.");
    EXPECT_FALSE(Reserve("A", 1));
    EXPECT_EQ(Tag(), kReserveStockTag);
    EXPECT_EQ(Reason(), "Out of stock for item.");
    EXPECT_FALSE(Add("A", -1));  // a removal never creates the row
    EXPECT_FALSE(Row("A").exists);
    // With the stock in batches, taking with no batch chosen says so, and how much they hold.
    ASSERT_TRUE(Add("A", 40));
    ASSERT_TRUE(stock->DoAddToStock("1", "A", kBatch + 1, kExp, 1, 1, 8, Currency()));
    EXPECT_FALSE(stock->DoOuTfrxomStock("1", "A", 0, 0, 1, 1, 5));
    EXPECT_EQ(Tag(), kOutFromStockTag);
    EXPECT_EQ(Reason(), "Choose a batch: item (A - Item A) is kept by batches; this store's batches hold (48) of it.");
    EXPECT_FALSE(stock->DoOuTfrxomStock("2", "A", 0, 0, 1, 1, 5));  // another store holds none
    EXPECT_EQ(Reason(), "Out of stock for item.");
    c.Execute("DELETE FROM Items_stock WHERE Item_id = 'A'");

    ASSERT_TRUE(Add("A", 5));
    StockRow r = Row("A");
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.in, Currency(5));
    EXPECT_EQ(r.out, Currency(0));
    ASSERT_TRUE(Add("A", 5));
    ASSERT_TRUE(Take("A", 4));
    // Removing the addition of 10 from 10 in and 4 out is refused, showing 6.
    EXPECT_FALSE(Add("A", -10));
    EXPECT_EQ(Tag(), kAddToStockTag);
    EXPECT_EQ(Reason(), "Balance of item (A - Item A ) is (6) disallow operation to be completed. ");
    r = Row("A");
    EXPECT_EQ(r.in, Currency(10));
    EXPECT_EQ(r.out, Currency(4));
    // Fractions: the REAL columns of the file database compare rounded values.
    ASSERT_TRUE(Take("A", Currency::FromRaw(1000)));     // 0.1
    ASSERT_TRUE(Take("A", Currency::FromRaw(2000)));     // 0.2
    EXPECT_FALSE(Take("A", Currency::FromRaw(57001)));  // 5.7001
    EXPECT_EQ(Reason(), "Balance of item (A - Item A ) is (5.7) disallow operation to be completed. ");
    ASSERT_TRUE(Take("A", Currency::FromRaw(57000)));  // exactly the balance
    r = Row("A");
    EXPECT_EQ(r.in, r.out);
    EXPECT_FALSE(Take("A", 1));
    EXPECT_FALSE(Reserve("A", 1));
    EXPECT_TRUE(Take("A", -6));  // giving back an issue
    ASSERT_TRUE(Reserve("A", 3));
    r = Row("A");
    EXPECT_EQ(r.out, Currency(7));
    EXPECT_EQ(r.book, Currency(3));
    EXPECT_FALSE(Reserve("A", 4));
    EXPECT_EQ(Row("A").book, Currency(3));
    ASSERT_TRUE(Reserve("A", -3));
    r = Row("A");
    EXPECT_EQ(r.out, Currency(4));
    EXPECT_EQ(r.book, Currency(0));
    // A success leaves the last refusal's text in place.
    EXPECT_EQ(stock->ErrorMessage().substr(0, kReserveStockTag.size()), kReserveStockTag);
}

// Takes that may wait for their unit's commit keep the engine's answers. One that fits
// travels with the unit's next round trip on the server. A short one fails the whole unit
// there, which rolls back whole and then tells the refusal in the words of a take made at
// once. A take inside a later unit (a savepoint its caller may undo alone and go on), and
// any take on the file database, run at once and refuse as ever.
TEST_P(StockEngine, TakesWaitingForTheCommitKeepTheEnginesAnswers) {
    db::Connection& c = conn.Db();  // the engine's own connection, whose unit the takes join
    const bool server = c.Engine() == db::EngineType::Postgres;
    AddItem(c, "A");
    SaveDocLine(1, 1, 1, "A", 5);
    // A sale's line and its take, as a document's unit writes them.
    auto sell = [&](int row, Currency qty) {
        db::TransactionGuard unit(c);
        TTStock::TakesAtCommit atCommit(*stock, "A");
        AddLine(c, 1, 7, 1, row, "A", 20190310, Currency(), qty);
        const uint64_t held = c.StatementsHeldBack();
        if (!Take("A", qty)) return false;
        // Held back on the server, to travel with the unit's next round trip.
        EXPECT_EQ(c.StatementsHeldBack() > held, server);
        stock->DoUpdateItemLedger("1", "A", 2019, 3, 0, qty);
        unit.Commit();
        return true;
    };
    ASSERT_TRUE(sell(1, 2)) << stock->ErrorMsg;
    EXPECT_EQ(Row("A").out, Currency(2));

    const std::string balance = "Balance of item (A - Item A ) is (3) disallow operation to be completed. ";
    stock->ErrorMsg.clear();
    if (server) {
        try {
            sell(2, 4);
            ADD_FAILURE() << "a short take was committed";
        } catch (const db::NoRowChanged& e) {
            EXPECT_EQ(stock->ErrorMsg, "");
            // Told as a refused take is shown: the message, then the silent abort.
            EXPECT_THROW(e.Explain(), SilentAbort);
        }
    } else {
        EXPECT_FALSE(sell(2, 4));
    }
    EXPECT_EQ(Tag(), kOutFromStockTag);
    EXPECT_EQ(Reason(), balance);
    EXPECT_FALSE(c.InTransaction());

    // Inside a later unit the take runs at once: refused there, the outer unit goes on.
    {
        db::TransactionGuard unit(c);
        TTStock::TakesAtCommit atCommit(*stock, "A");
        {
            db::TransactionGuard inner(c);
            EXPECT_FALSE(Take("A", 4));
        }
        EXPECT_EQ(Reason(), balance);
        AddLine(c, 1, 7, 1, 2, "A", 20190310, Currency(), 3);
        ASSERT_TRUE(Take("A", 3));
        stock->DoUpdateItemLedger("1", "A", 2019, 3, 0, 3);
        unit.Commit();
    }
    EXPECT_EQ(Row("A").out, Currency(5));
    EXPECT_EQ(c.Scalar("SELECT COUNT(*) FROM Trans_b WHERE Trans_type = 7").AsInt(), 2);
    EXPECT_TRUE(Audited(c));
}

// A posting changes an item's balances where they stand: on the server the stock and
// ledger rows of an item on a page filled by earlier postings stay on that page, which kept
// room for their new versions, so the unit's log carries no moved row and no new index
// entries. The file database changes a row where it is.
TEST_P(StockEngine, PostingsChangeBalancesOnTheirOwnPage) {
    db::Connection& c = conn.Db();
    const bool server = c.Engine() == db::EngineType::Postgres;
    auto item = [](int i) { return "P" + std::to_string(1000 + i); };
    // Several pages of each table: the first as full as the table fills its pages.
    for (int i = 0; i < 300; ++i) {
        AddItem(c, item(i));
        SaveDocLine(1, 1, i + 1, item(i), 9);
    }
    const std::string first = item(0);
    auto place = [&](const char* table) {
        const std::string where = std::string(" FROM ") + table + " WHERE Store_id = 1 AND Item_id = ?";
        return c.Scalar((server ? "SELECT (ctid::text::point)[0]" : "SELECT rowid") + where, {first}).AsInt64();
    };
    const int64_t stockPlace = place("Items_stock"), ledgerPlace = place("Items_ledger");
    if (server) {
        ASSERT_EQ(stockPlace, 0);
    }
    SaveDocLine(7, 1, 1, first, 2);
    EXPECT_EQ(Row(first).out, Currency(2));
    EXPECT_EQ(ReadLedger(c, 1, first, 2019, 3).end, Currency(7));
    EXPECT_EQ(place("Items_stock"), stockPlace);
    EXPECT_EQ(place("Items_ledger"), ledgerPlace);
    EXPECT_TRUE(Audited(c));
}

TEST_P(StockEngine, BadStoreTextIsRefusedAndWritesNothing) {
    AddItem(Conn(), "A");
    for (const char* store : {"", "x", "1.5", "40000", " 1"}) {
        EXPECT_FALSE(stock->DoAddToStock(store, "A", kBatch, kExp, 1, 1, 5, 0)) << store;
        EXPECT_EQ(Tag(), kAddToStockTag);
        EXPECT_NE(Reason().find("is not valid"), std::string::npos);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_stock").AsInt(), 0);
}

// A kit of 10^9 parts added 10^6 times: a refusal like any other, nothing written.
TEST_P(StockEngine, AmountsBeyondTheMoneyRangeAreRefused) {
    AddItem(Conn(), "K", true);
    AddItem(Conn(), "P");
    AddPart(Conn(), "K", "P", Currency(1000000000));
    EXPECT_FALSE(Add("K", Currency(1000000)));
    EXPECT_EQ(Tag(), kAddToStockTag);
    EXPECT_EQ(Reason(), "The amounts are too large to be posted.");
    EXPECT_FALSE(Row("K").exists);
    EXPECT_FALSE(Row("P").exists);
    EXPECT_TRUE(Audited(Conn()));
}

TEST_P(StockEngine, CostOfAnAddition) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    c.Execute("UPDATE Items_units SET Cost = 3 WHERE Item_id = 'A'");
    ASSERT_TRUE(Add("A", 1, 1, 0));
    EXPECT_EQ(c.Scalar("SELECT Cost FROM Items_units WHERE Item_id = 'A'").AsCurrency(), Currency(3));
    ASSERT_TRUE(Add("A", 1, 1, Currency::FromRaw(125000)));
    EXPECT_EQ(c.Scalar("SELECT Cost FROM Items_units WHERE Item_id = 'A'").AsCurrency(), Currency::FromRaw(125000));
}

// The kit table: add, take and reserve post the parts only (a kit holds no stock of its
// own); a refused part refuses the whole kit and leaves every row as it was.
TEST_P(StockEngine, KitPostings) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    AddItem(c, "B");
    AddItem(c, "K", true);
    AddPart(c, "K", "A", 2);
    AddPart(c, "K", "B", 1);
    ASSERT_TRUE(Add("K", 2));
    EXPECT_FALSE(Row("K").exists);
    EXPECT_EQ(Row("A").in, Currency(4));
    EXPECT_EQ(Row("B").in, Currency(2));
    ASSERT_TRUE(Take("K", 2));
    EXPECT_EQ(Row("K").out, Currency(0));
    EXPECT_EQ(Row("A").out, Currency(4));
    EXPECT_EQ(Row("B").out, Currency(2));
    ASSERT_TRUE(Add("A", 4));
    ASSERT_TRUE(Add("B", 1));
    ASSERT_TRUE(Reserve("K", 1));
    EXPECT_EQ(Row("A").book, Currency(2));
    EXPECT_EQ(Row("B").book, Currency(1));
    // A has 2 left, B 0: taking one kit takes A first (by code) and then B is refused.
    EXPECT_FALSE(Take("K", 1));
    EXPECT_EQ(Tag(), kOutFromStockTag);
    EXPECT_EQ(Reason(), "Balance of item (B - Item B ) is (0) disallow operation to be completed. ");
    EXPECT_EQ(Row("A").out, Currency(6));  // A's take was undone with the kit
    EXPECT_FALSE(Reserve("K", 1));
    EXPECT_EQ(Row("A").book, Currency(2));
}

// A kit of 2 A sold and returned: the return puts back the 2 A its sale took, and the kit
// holds nothing of its own, so nothing counts it twice: its stock, at the till, in the
// shop and on the purchase screens, is the 5 kits the 10 A allow; a stocktaking's book
// balance of the kit is 0, so counting none takes no part out.
TEST_P(StockEngine, AReturnedKitPutsBackItsPartsOnce) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    AddItem(c, "K", true);
    AddPart(c, "K", "A", 2);
    SaveDocLine(1, 1, 1, "A", 10);
    SaveDocLine(7, 2, 1, "K", 1);
    SaveDocLine(8, 3, 1, "K", 1);
    EXPECT_EQ(Row("A").in, Currency(12));
    EXPECT_EQ(Row("A").out, Currency(2));
    EXPECT_EQ(Row("K").in, Currency(0));
    EXPECT_EQ(stock->GetCurrentQuantity(1, "K", 0, 0), Currency(5));
    EXPECT_EQ(stock->GetCurItemQty("K", 1), Currency(5));
    EXPECT_EQ(stock->GetCurrentItemAmount("K", 1, kBatch, kExp), Currency(5));
    EXPECT_EQ(stock->Get_Item_Data(1, 0, "K", kBatch, kExp), Currency(0));
    // Removing the return gives back parts: 1 kit can go, 6 would take A below what it sold.
    EXPECT_TRUE(stock->ValidateItemStock("K", 1, kBatch, kExp, 8, -1, 0, false));
    EXPECT_FALSE(stock->ValidateItemStock("K", 1, kBatch, kExp, 8, -6, 0, false));
    EXPECT_TRUE(Audited(c));
}

TEST_P(StockEngine, KitCyclesAndOddParts) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    AddItem(c, "C");
    AddItem(c, "L1", true);
    AddItem(c, "L2", true);
    AddPart(c, "L1", "A", 1);
    AddPart(c, "L1", "L2", 1);
    AddPart(c, "L2", "L1", 1);
    EXPECT_FALSE(Add("L1", 1));
    EXPECT_EQ(Tag(), kAddToStockTag);
    EXPECT_EQ(Reason(), "Kit item (L1) contains itself.");
    EXPECT_FALSE(Row("L1").exists);
    EXPECT_FALSE(Row("A").exists);
    ASSERT_TRUE(Add("A", 5));
    EXPECT_FALSE(Take("L1", 1));
    EXPECT_EQ(Reason(), "Kit item (L1) contains itself.");
    EXPECT_EQ(Row("A").out, Currency(0));
    // A part of 0 moves nothing; a negative part is refused.
    AddItem(c, "K0", true);
    AddPart(c, "K0", "A", 1);
    AddPart(c, "K0", "C", 0);
    ASSERT_TRUE(Take("K0", 2));
    EXPECT_EQ(Row("A").out, Currency(2));
    EXPECT_FALSE(Row("C").exists);
    AddItem(c, "KN", true);
    AddPart(c, "KN", "A", -1);
    EXPECT_FALSE(Take("KN", 1));
    EXPECT_EQ(Reason(), "Kit item (KN) holds a negative quantity of part (A).");
    EXPECT_EQ(Row("A").out, Currency(2));
}

TEST_P(StockEngine, PurchaseOrderDelivery) {
    db::Connection& c = Conn();
    const auto line = [&](int row, const char* item, Currency qty, Currency delivered) {
        c.Execute("INSERT INTO Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Delivered) "
                  "VALUES (1, 40, 1, ?, ?, ?, ?)",
                  {Variant(row), Variant(item), Variant(qty), Variant(delivered)});
    };
    line(2, "A", 10, 8);
    line(5, "A", 10, 0);
    line(1, "B", 3, 0);
    const auto delivered = [&](int row) {
        return c.Scalar("SELECT Delivered FROM Purchase_b WHERE Row_id = ?", {Variant(row)}).AsCurrency();
    };
    ASSERT_TRUE(stock->DoUpdatePurchaseOrder(1, 40, "A", 5));
    EXPECT_EQ(delivered(2), Currency(10));  // clamped at the ordered quantity
    EXPECT_EQ(delivered(5), Currency(0));   // only the first line of the item changes
    ASSERT_TRUE(stock->DoUpdatePurchaseOrder(1, 40, "A", -12));
    EXPECT_EQ(delivered(2), Currency(0));
    ASSERT_TRUE(stock->DoUpdatePurchaseOrder(1, 40, "A", Currency::FromRaw(25000)));
    EXPECT_EQ(delivered(2), Currency::FromRaw(25000));
    for (auto [store, trans, item] : {std::tuple{2, 40, "A"}, {1, 41, "A"}, {1, 40, "Z"}}) {
        EXPECT_FALSE(stock->DoUpdatePurchaseOrder(store, trans, item, 1));
        EXPECT_EQ(Tag(), kUpdatePurchaseOrderTag);
        EXPECT_EQ(Reason(), "Either store number, purchase order or item number is incorrect.");
    }
    // A database error is a failure with its text, not a success.
    c.ExecuteDirect("DROP TABLE Purchase_b");
    EXPECT_FALSE(stock->DoUpdatePurchaseOrder(1, 40, "A", 1));
    EXPECT_EQ(Tag(), kUpdatePurchaseOrderTag);
}

// Inside the caller's unit a refused posting undoes only its own part.
TEST_P(StockEngine, RefusalInsideTheCallersUnitKeepsTheUnitUsable) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    AddItem(c, "B");
    {
        db::TransactionGuard unit(conn.Db());
        ASSERT_TRUE(Add("A", 3));
        EXPECT_FALSE(Take("B", 1));
        ASSERT_TRUE(Take("A", 1));
        unit.Commit();
    }
    EXPECT_EQ(Row("A").in, Currency(3));
    EXPECT_EQ(Row("A").out, Currency(1));
}

// An Arabic cashier reads the refusal in Arabic with the Arabic item name; the tag stays.
TEST_P(StockEngine, RefusalsFollowTheSessionLanguage) {
    AddItem(Conn(), "A");
    SetStock(Conn(), 1, "A", 2, 0);
    TempDir dir;
    ui::TUiTester arabic(ui::PlainSession(ui::TSessionStart{"1.2.3.4", dir.path() / "c"}, true));
    bool taken = true;
    arabic.Run([&] { taken = Take("A", 3); });
    EXPECT_FALSE(taken);
    EXPECT_EQ(Tag(), kOutFromStockTag);
    EXPECT_EQ(Reason(), "رصيد الصنف (A - صنف A ) الحالى هو (2) لا يسمح باتمام العملية");
    arabic.Run([&] { taken = Take("B", 1); });
    EXPECT_EQ(Reason(), "الصنف غير موجود بالمخزن.");
}

// A booking line's reservation from its fields, as they were before the pending edit.
TEST_P(StockEngine, ReservationFromTheOldValuesOfALine) {
    db::Connection& c = Conn();
    AddItem(c, "A");
    AddItem(c, "B");
    SetStock(c, 1, "A", 10, 0);
    SetStock(c, 1, "B", 10, 0);
    AddLine(c, 1, 9, 60, 1, "A", 20190310, 0, 3);
    auto line = conn.OpenRecordSet("SELECT * FROM Trans_b", false);
    ASSERT_TRUE(line);
    line->Edit();
    line->FieldByName("Item_id").SetAsString("B");
    const auto reserve = [&](bool old) {
        return stock->ReserveStock(line->FieldByName("Store_id"), line->FieldByName("Item_id"),
                                   line->FieldByName("Batch_id"), line->FieldByName("Exp_date"),
                                   line->FieldByName("Unit_id"), 1, 3, old);
    };
    ASSERT_TRUE(reserve(true));
    ASSERT_TRUE(reserve(false));
    EXPECT_EQ(Row("A").book, Currency(3));
    EXPECT_EQ(Row("B").book, Currency(3));
}

TALLYRA_DB_ENGINES(StockEngine);

}  // namespace
