// Stock held on the later days by the engine's own units: a deletion or an adaptation the
// engine commits by itself, dated today, that leaves a later day short is refused in the
// engine's words, naming the item, the store and the day, on both engines alike, and
// changes nothing.
#include "engine/StockLaterDays.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <regex>

#include "common/DateTexts.h"
#include "engine/Stock.h"
#include "engine/StockTestSupport.h"
#include "lib/IntDates.h"
#include "platform/db/SqlText.h"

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
    // A line of till 1's sale (type 7) or return (type 8) number trans in store 1, of that
    // day, with its stock as the till posts it.
    void TillLine(int type, int trans, int32_t day, Currency qty) {
        const bool in = type == 8;
        Conn().Execute(
            "INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, User_id, Deleted, Posted) "
            "VALUES (1, 1, ?, ?, ?, 2, 0, 0)",
            {Variant(type), Variant(trans), Variant(day)});
        Conn().Execute(
            "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, Trans_date, "
            "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price, Deleted) VALUES (1, ?, ?, 1, 1, 'A', ?, ?, ?, 1, "
            "1, ?, ?, ?, 0, 0)",
            {Variant(type), Variant(trans), Variant(kBatch), Variant(day), Variant(kExp), Variant(qty),
             Variant(in ? qty : Currency()), Variant(in ? Currency() : qty)});
        ASSERT_TRUE(in ? stock->DoAddToStock("1", "A", kBatch, kExp, 1, 1, qty, 0)
                       : stock->DoOuTfrxomStock("1", "A", kBatch, kExp, 1, 1, qty))
            << stock->ErrorMsg;
        stock->DoUpdateItemLedger("1", "A", int16_t(day / 10000), int16_t(day % 10000 / 100), in ? qty : Currency(),
                                  in ? Currency() : qty);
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
        // Nothing but a till's lines after today: the server looks for them as well as for
        // the documents' before it reads the days.
        {"today's receipt deleted after a till sold it on a later day and took it back after", 1,
         [&] {
             SaveDocLine(1, 1, 1, "A", 10, 1, 0, today);
             TillLine(7, 1, inThreeDays, 10);
             TillLine(8, 2, inFiveDays, 10);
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
        for (const char* table :
             {"Trans_a", "Trans_b", "Trans_pos_a", "Trans_pos_b", "Items_stock", "Items_ledger", "Stock_a", "Stock_b"})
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

// A unit that lowers several rows, only the second of them left short on a later day: today's
// receipt of A, B and C deleted, while a later day took B's and a receipt after it brought B
// back. Held at once, the rows still refuse in the words of the one short, B: on the day it is
// short (the file database reads it), or from the posting's day on (the server, which tells
// it as the unit ends). Nothing changes.
TEST_P(StockLaterDays, OfSeveralRowsLoweredTheOneShortIsNamed) {
    AddItem(Conn(), "B");
    AddItem(Conn(), "C");
    int row = 0;
    for (const char* item : {"A", "B", "C"}) SaveDocLine(1, 1, ++row, item, 10, 1, 0, today);
    SaveDocLine(2, 2, 1, "B", 10, 1, 0, inThreeDays);
    SaveDocLine(1, 3, 1, "B", 10, 1, 0, inFiveDays);
    const auto books = [&] {
        std::string out;
        const db::RecordSet rows = Conn().Query("SELECT Item_id, Qty_in - Qty_out FROM Items_stock ORDER BY Item_id");
        for (size_t r = 0; r < rows.RowCount(); ++r)
            out += rows.Value(r, 0).AsString() + ": " + rows.Value(r, 1).AsCurrency().ToString() + " ";
        return out + Conn().Scalar("SELECT COUNT(*) FROM Trans_b WHERE Deleted = 0").AsString();
    };
    const std::string before = books();
    bool done = true;
    EXPECT_NO_THROW(done = stock->DelTransaction(1, 1, 1));
    EXPECT_FALSE(done);
    const std::string day =
        IsPostgres() ? IntDateToText(today, false) + " or later" : IntDateToText(inThreeDays, false);
    EXPECT_NE(stock->ErrorMsg.find("Item (B - Item B ) would be short in store 1 on " + day + ":"), std::string::npos)
        << stock->ErrorMsg;
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(Audited(Conn()));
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

// However a shop's history lies, the hold reads a row's later days through the index on its
// lines' item, batch, expiry and date (a few lines), never through the date alone (every
// line of every item after the day) nor through a whole table: the file database as it
// compiles the texts, the server on the plan for any row and day its routines keep. The
// server's plan may be made while the lines are few or none (a new shop, a connection
// opened before the day's trade) and is kept as they grow: it must seek them all the same.
TEST_P(StockLaterDays, TheLaterDaysAreReadThroughTheRowsLinesByDate) {
    const bool server = GetParam() == EngineParam::Postgres;
    // The routine the unit's rows call where their later days may move them.
    if (server) Conn().ExecuteDirect(LaterDaysServerRoutines().make);
    for (const bool plannedOnNoLines : {true, false}) {
        SCOPED_TRACE(plannedOnNoLines ? "planned before the lines" : "planned on the lines");
        const std::vector<TLaterDaysRead> reads =
            LaterDaysReads(Conn().Engine(), 1, "I7", 0, 0, IncIntDateDays(today, -20));
        // Planned as the routines' statements are.
        if (server)
            for (const std::string& setting : LaterDaysRoutineSettings()) Conn().ExecuteDirect("SET " + setting);
        const auto prepare = [&] {
            if (!server) return;
            for (size_t n = 0; n < reads.size(); ++n) {
                const std::string name = "later_days_" + std::to_string(n);
                Conn().ExecuteDirect("PREPARE " + name + " AS " + db::NumberPlaceholders(reads[n].sql));
                std::string values;
                for (const Variant& v : reads[n].values) values += (values.empty() ? "" : ", ") + Conn().Literal(v);
                // Its first run makes the plan it keeps.
                Conn().Query("EXECUTE " + name + " (" + values + ")");
            }
        };
        // A new shop's server, its tables analyzed while they held no line, judges a
        // line table's whole read cheaper than a seek: a plan kept from then on read every
        // line of the shop for each row posted.
        if (plannedOnNoLines) {
            Conn().Execute("DELETE FROM Trans_b");
            Conn().Execute("DELETE FROM Trans_pos_b");
            if (server) Conn().ExecuteDirect("ANALYZE Trans_a; ANALYZE Trans_b; ANALYZE Trans_pos_b; ANALYZE Items_asm");
            prepare();
        }
        const std::string lines =
            "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT i FROM n";
        Conn().Execute("DELETE FROM Trans_b");
        Conn().Execute("DELETE FROM Trans_pos_b");
        Conn().Execute(
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, "
            "Unit_qty, Qty, Qty_out) SELECT 1, 2, i, 1, 'I' || (i % 300), ?, 1, 1, 1, 1 FROM (" +
                lines + ") q",
            {Variant(IncIntDateDays(today, -10))});
        Conn().Execute(
            "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, "
            "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_out, Price, Deleted) SELECT 1, 7, i, 1, 1, 'I' "
            "|| (i % 300), 0, ?, 0, 1, 1, 1, 1, 2, 0 FROM (" +
                lines + ") q",
            {Variant(IncIntDateDays(today, -10))});
        if (!plannedOnNoLines) {
            Conn().ExecuteDirect("ANALYZE");
            prepare();
        }
        for (size_t n = 0; n < reads.size(); ++n) {
            std::string plan;
            if (server) {
                std::string values;
                for (const Variant& v : reads[n].values) values += (values.empty() ? "" : ", ") + Conn().Literal(v);
                const db::RecordSet rows =
                    Conn().Query("EXPLAIN EXECUTE later_days_" + std::to_string(n) + " (" + values + ")");
                for (size_t r = 0; r < rows.RowCount(); ++r) plan += rows.Value(r, 0).AsString() + "\n";
                EXPECT_EQ(plan.find("Seq Scan on trans_b"), std::string::npos) << plan;
                EXPECT_EQ(plan.find("Seq Scan on trans_pos_b"), std::string::npos) << plan;
                if (n < 2) {
                    EXPECT_NE(plan.find("Index Cond: (((item_id)::text = "), std::string::npos) << plan;
                    EXPECT_NE(plan.find("trans_b_key_2"), std::string::npos) << plan;
                    EXPECT_NE(plan.find("trans_pos_b_key_2"), std::string::npos) << plan;
                    continue;
                }
                // The unit's rows, posted today or later: their lines are sought after the day
                // (by the row's index or the day's), and the kits holding them by the item.
                const std::regex afterTheDay(R"(Index Cond: [^\n]*trans_date > )");
                EXPECT_EQ(std::distance(std::sregex_iterator(plan.begin(), plan.end(), afterTheDay),
                                        std::sregex_iterator()),
                          2)
                    << plan;
                EXPECT_NE(plan.find("Index Cond: (asm_id = "), std::string::npos) << plan;
                EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
            } else {
                const db::RecordSet rows = Conn().Query("EXPLAIN QUERY PLAN " + reads[n].sql, reads[n].values);
                for (size_t r = 0; r < rows.RowCount(); ++r) plan += rows.Value(r, 3).AsString() + "\n";
                EXPECT_NE(plan.find("SEARCH b USING INDEX Trans_b_Key_2"), std::string::npos) << plan;
                EXPECT_NE(plan.find("SEARCH p USING INDEX Trans_pos_b_Key_2"), std::string::npos) << plan;
            }
        }
        if (!server) continue;
        for (size_t n = 0; n < reads.size(); ++n) Conn().ExecuteDirect("DEALLOCATE later_days_" + std::to_string(n));
        for (const std::string& setting : LaterDaysRoutineSettings())
            Conn().ExecuteDirect("RESET " + setting.substr(0, setting.find(' ')));
    }
}
