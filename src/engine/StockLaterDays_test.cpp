// Stock held on the later days by the engine's own units: a deletion or an adaptation the
// engine commits by itself, dated today, that leaves a later day short is refused in the
// engine's words, naming the item, the store and the day, on both engines alike, and
// changes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "common/DateTexts.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/IntDates.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class StockLaterDays : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        if (IsSkipped()) return;
        AddItem(Conn(), "A");
    }
    std::string Books() {
        std::string out;
        const db::RecordSet rows =
            Conn().Query("SELECT Store_id, Qty_in, Qty_out FROM Items_stock WHERE Item_id = 'A' ORDER BY Store_id");
        for (size_t r = 0; r < rows.RowCount(); ++r)
            out += rows.Value(r, 0).AsString() + ": " + rows.Value(r, 1).AsCurrency().ToString() + "/" +
                   rows.Value(r, 2).AsCurrency().ToString() + " ";
        return out + Conn().Scalar("SELECT COUNT(*) FROM Trans_b WHERE Deleted = 0").AsString();
    }
    const int32_t today = TodayIntDate();
    const int32_t inThreeDays = IncIntDateDays(today, 3), inFiveDays = IncIntDateDays(today, 5);
};

// Each case: a document of today, then what a later day took of it and a receipt after
// that, so the store holds enough now yet nothing on the day between; then the engine's
// unit that lowers today.
TEST_P(StockLaterDays, AnEngineUnitThatLeavesALaterDayShortIsRefusedInWords) {
    struct Case {
        const char* name;
        int store;  // the store left short
        std::function<void()> documents;
        std::function<bool()> act;
    };
    const std::vector<Case> cases{
        {"today's receipt deleted", 1,
         [&] {
             SaveDocLine(1, 1, 1, "A", 10, 1, 0, today);
             SaveDocLine(2, 2, 1, "A", 10, 1, 0, inThreeDays);
             SaveDocLine(1, 3, 1, "A", 10, 1, 0, inFiveDays);
         },
         [&] { return stock->DelTransaction(1, 1, 1); }},
        {"today's transfer deleted after the receiving store issued it", 2,
         [&] {
             SaveDocLine(1, 1, 1, "A", 10, 1, 0, today);
             SaveDocLine(4, 2, 1, "A", 10, 1, 2, today);
             SaveDocLine(2, 3, 1, "A", 10, 2, 0, inThreeDays);
             SaveDocLine(1, 4, 1, "A", 10, 2, 0, inFiveDays);
         },
         [&] { return stock->DelTransaction4(1, 2, 4, 2); }},
        {"a stocktaking of today adapted with a shortage", 1,
         [&] {
             SaveDocLine(1, 1, 1, "A", 10, 1, 0, today);
             SaveDocLine(2, 2, 1, "A", 10, 1, 0, inThreeDays);
             SaveDocLine(1, 3, 1, "A", 10, 1, 0, inFiveDays);
             Conn().Execute("INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted) VALUES (1, 5, ?, 0)",
                            {Variant(today)});
             Conn().Execute(
                 "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Batch_id, Exp_date, Difference, Qty, "
                 "Unit_qty, Qty_Stock) VALUES (1, 5, 'A', 1, ?, ?, 4, 6, 1, 10)",
                 {Variant(kBatch), Variant(kExp)});
         },
         [&] { return stock->AdaptStocktaking(1, 5, 3, today) != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"Trans_a", "Trans_b", "Items_stock", "Items_ledger", "Stock_a", "Stock_b"})
            Conn().Execute(std::string("DELETE FROM ") + table);
        c.documents();
        const std::string before = Books();
        bool done = true;
        EXPECT_NO_THROW(done = c.act());
        EXPECT_FALSE(done);
        EXPECT_NE(stock->ErrorMsg.find("would be short in store " + std::to_string(c.store) + " on"), std::string::npos)
            << stock->ErrorMsg;
        EXPECT_EQ(Books(), before);
        EXPECT_TRUE(Audited(Conn()));
    }
}

// The item ledger's own rule, whatever month it is asked of: a lowering of a month (last
// month, this one, next month) that leaves it closing below nothing while a later month rests
// on it is refused, and the ledger stays as it was. Each month receives 10 of A on its 1st and
// issues them on its 10th; the month after it receives 10 again.
TEST_P(StockLaterDays, NoMonthIsLeftShortUnderALaterOne) {
    const auto monthFrom = [&](int months) {
        int32_t day = today / 100 * 100 + 1;
        for (int i = 0; i < months; ++i) day = IncIntDateDays(day, 31) / 100 * 100 + 1;
        for (int i = 0; i > months; --i) day = IncIntDateDays(day, -1) / 100 * 100 + 1;
        return day;
    };
    for (const int months : {-1, 0, 1}) {
        SCOPED_TRACE(months);
        for (const char* table : {"Trans_a", "Trans_b", "Items_stock", "Items_ledger"})
            Conn().Execute(std::string("DELETE FROM ") + table);
        const int32_t first = monthFrom(months), next = monthFrom(months + 1);
        SaveDocLine(1, 1, 1, "A", 10, 1, 0, first);
        SaveDocLine(2, 2, 1, "A", 10, 1, 0, first + 9);
        SaveDocLine(1, 3, 1, "A", 10, 1, 0, next);
        const LedgerRow before = ReadLedger(Conn(), 1, "A", first / 10000, first / 100 % 100);
        EXPECT_THROW(stock->DoUpdateItemLedgerOn("1", "A", first, Currency(-10), Currency()), TStockError);
        EXPECT_NE(stock->ErrorMsg.find("would fall below nothing in month"), std::string::npos) << stock->ErrorMsg;
        const LedgerRow after = ReadLedger(Conn(), 1, "A", first / 10000, first / 100 % 100);
        EXPECT_EQ(after.in, before.in);
        EXPECT_EQ(after.end, before.end);
        EXPECT_TRUE(Audited(Conn()));
    }
}

TALLYRA_DB_ENGINES(StockLaterDays);

}  // namespace
