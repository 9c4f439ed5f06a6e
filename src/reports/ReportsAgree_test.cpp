// One month built through the engine's postings, on both engines, and the reports that
// state the same figure checked against each other: two stores, two batches, a unit with
// a factor, purchases and a purchase return, a sale and its return, till sales, a transfer
// each way, an open booking, a stocktaking adapted after its month, and two terminals'
// boxes with their float, receipts, a refund and draws. An item's movements (408) end
// where the item ledger (407) and the stock end, for every store and item; the cash
// book's "In the box" of a day (470) is what the box holds at the end of that day.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/CashLedgerss.h"
#include "engine/DocumentLines.h"
#include "lib/IntDates.h"
#include "platform/rtl/DateTime.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/Rep407_ItemsLedger.h"
#include "reports/Rep408_ItemTrans.h"
#include "reports/Rep470_POS_CashBook.h"
#include "reports/StockLineSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;
using tallyra::testing::TStockLine;

namespace {

class ReportsAgree : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedStores(2, {1, 2});
        db::Connection& db = Db();
        tallyra::testing::SeedUnits(db);
        tallyra::testing::SeedTerminals(db);
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'سكر أبيض', 'White sugar', 1), "
            "('A2', 'أرز', 'Rice', 1)");
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values ('A1', 1, 1), ('A1', 2, 12), ('A2', 1, 1)");
    }
    void Save(const std::vector<TStockLine>& lines) {
        for (const TStockLine& l : lines) tallyra::testing::SaveStockLine(Db(), *Module().Stock, l);
    }
    // A money voucher of a terminal's box, posted to the terminal's ledger month as the
    // point-of-sale screens post it: receipts and deposits in, refunds and draws out.
    void BoxVoucher(int pos, int type, int id, int32_t date, const char* amount) {
        const bool in = type == 0 || type == 3;
        const Currency a = Money(amount);
        bool posted = false;
        Ui().Run([&] {
            posted = Module().CashLedger->POSDoUpdateCashLedger(int16_t(date / 10000), int16_t(date / 100 % 100),
                                                                in ? a : Currency(), in ? Currency() : a, false,
                                                                BuildPOSCriteria(pos), int16_t(pos));
        });
        ASSERT_TRUE(posted) << Module().CashLedger->ErrorMessage();
        tallyra::testing::InsertPosVoucher(Db(), {.pos = pos,
                                                  .type = type,
                                                  .id = id,
                                                  .date = date,
                                                  .debits = in ? Currency() : a,
                                                  .credits = in ? a : Currency()});
    }
    // The item ledger's closing of March 2024 for each store and item, as 407 lists it.
    std::map<std::pair<std::string, std::string>, Currency> LedgerClosings() {
        auto& f = Open<TRep407_>();
        Ui().SetItemIndex(f.Period.F6, 3);
        Ui().SetText(f.Period.F7, "2024");
        Ui().SetItemIndex(f.Period.F8, 3);
        Ui().SetText(f.Period.F9, "2024");
        Ui().SetText(f.Store.F1, "1-2");
        const TPrintRun run = Confirm(f);
        EXPECT_TRUE(run.printed) << run.message;
        std::map<std::pair<std::string, std::string>, Currency> closings;
        const auto stores = Column(f, "Store_id"), items = Column(f, "Item_id"), ends = Column(f, "Qty_end");
        for (size_t i = 0; i < stores.size(); ++i) closings[{stores[i], items[i]}] = *Currency::Parse(ends[i]);
        Ui().CloseForm(f);
        return closings;
    }
    // Where 408's running balance ends for March 2024: the stock before it and every line.
    Currency MovementsClosing(int store, const char* item) {
        auto& f = Open<TRep408_>();
        Ui().SetText(f.Store.F1, std::to_string(store));
        Ui().Change(f.Store.F1);
        Ui().SetText(f.Item.F, item);
        Ui().Change(f.Item.F);
        Ui().SetText(f.Dates.DateRange_a, "01-03-2024");
        Ui().SetText(f.Dates.DateRange_b, "31-03-2024");
        const TPrintRun run = Confirm(f);
        EXPECT_TRUE(run.printed) << run.message;
        Currency balance;
        for (const auto& [name, value] : f.LastVariables())
            if (name == "QtyStart") balance = value.AsMoney();
        if (f.LastData().Count() > 0) {
            const db::RecordSet& rows = f.LastData().Rows("dbx");
            for (size_t r = 0; r < rows.RowCount(); ++r)
                balance += rows.Value(r, rows.FieldIndex("Qty_in")).AsCurrency() -
                           rows.Value(r, rows.FieldIndex("Qty_out")).AsCurrency();
        }
        Ui().CloseForm(f);
        return balance;
    }
    // "In the box" of the terminal's cash book print of one day.
    Currency InTheBox(int pos, int32_t day) {
        Module().SetupData.POSNo = pos;
        Currency total;
        Ui().Run([&] {
            std::optional<TPrintData> data = ReadPrintData(Rep470TerminalPrint(day, day));
            ASSERT_TRUE(data);
            total = data->Rows("dbTotal").Value(0, 0).AsCurrency();
        });
        return total;
    }
};

}  // namespace

TEST_P(ReportsAgree, AMonthsReportsStateOneNumberForOneFigure) {
    constexpr int kBatch2 = 8;
    Save({
        // Store 1: five cartons of twelve and 20 of a second batch bought, 4 of it returned.
        {.type = 1, .store = 1, .trans = 1, .row = 1, .qty = "5", .date = 20240301, .unit = 2, .unitQty = "12"},
        {.type = 1, .store = 1, .trans = 2, .row = 1, .qty = "20", .date = 20240302, .batch = kBatch2},
        {.type = 1, .store = 1, .trans = 2, .row = 2, .qty = "30", .date = 20240302, .item = "A2"},
        {.type = 2, .store = 1, .trans = 3, .row = 1, .qty = "4", .date = 20240303, .batch = kBatch2},
        // A sale of 10 and a return of 2 of it; till sales of 3 here and of 2 in store 2.
        {.type = 7, .store = 1, .trans = 4, .row = 1, .qty = "10", .date = 20240305},
        {.type = 8, .store = 1, .trans = 5, .row = 1, .qty = "2", .date = 20240306},
        {.type = 7, .store = 1, .trans = 6, .row = 1, .qty = "3", .date = 20240308, .till = true},
        // Transfers each way, then a till sale and a sale in store 2.
        {.type = 4, .store = 1, .trans = 7, .row = 1, .qty = "15", .date = 20240307, .tstore = 2},
        {.type = 4, .store = 1, .trans = 7, .row = 2, .qty = "10", .date = 20240307, .tstore = 2, .item = "A2"},
        {.type = 4, .store = 2, .trans = 8, .row = 1, .qty = "1", .date = 20240308, .tstore = 1, .item = "A2"},
        {.type = 7, .store = 2, .trans = 9, .row = 1, .qty = "2", .date = 20240309, .till = true},
        {.type = 7, .store = 2, .trans = 10, .row = 1, .qty = "1", .date = 20240320, .item = "A2"},
        // Three booked on 16 March and still open.
        {.type = 9, .store = 1, .trans = 11, .row = 1, .qty = "3", .date = 20240316},
    });
    // Store 2 counted on 10 March one short of A1; the sheet is adapted later.
    Db().Execute("Insert Into Stock_a (Store_id, Trans_id, Trans_date, Posted) Values (2, 1, 20240310, 0)");
    Db().Execute(
        "Insert Into Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Qty, Batch_id, Exp_date, Difference) "
        "Values (2, 1, 'A1', 1, 1, 12, ?, ?, 1)",
        {tallyra::testing::kBatch, tallyra::testing::kExp});
    int32_t adjustment = 0;
    Ui().Run([&] { adjustment = Module().Stock->AdaptStocktaking(2, 1, 2, DateToInt(Today())); });
    ASSERT_GT(adjustment, 0) << Module().Stock->ErrorMsg;

    // Store 1 A1: 60 + 20 - 4 - 10 + 2 - 3 - 15 - 3 booked = 47; A2: 30 - 10 + 1 = 21.
    // Store 2 A1: 15 - 2 - 1 counted short = 12; A2: 10 - 1 - 1 = 8.
    const auto ledger = LedgerClosings();
    struct Case {
        int store;
        const char* item;
        Currency stock;
    };
    for (const Case& c : {Case{1, "A1", Currency(47)}, Case{1, "A2", Currency(21)}, Case{2, "A1", Currency(12)},
                          Case{2, "A2", Currency(8)}}) {
        SCOPED_TRACE(std::to_string(c.store) + " " + c.item);
        EXPECT_EQ(tallyra::testing::StockOf(Db(), c.store, c.item), c.stock);
        const auto it = ledger.find({std::to_string(c.store), c.item});
        ASSERT_NE(it, ledger.end());
        EXPECT_EQ(it->second, c.stock) << "407";
        EXPECT_EQ(MovementsClosing(c.store, c.item), c.stock) << "408";
    }

    // Terminal 1: a float of 50, a receipt of 12, a refund of 3, a draw of 40; terminal 2:
    // a float of 30, a receipt of 25, a draw of 50.
    BoxVoucher(1, 3, 1, 20240301, "50");
    BoxVoucher(1, 0, 1, 20240312, "12");
    BoxVoucher(1, 1, 1, 20240320, "3");
    BoxVoucher(1, 4, 1, 20240331, "40");
    BoxVoucher(2, 3, 1, 20240301, "30");
    BoxVoucher(2, 0, 1, 20240315, "25");
    BoxVoucher(2, 4, 1, 20240331, "50");
    struct Day {
        int pos;
        int32_t day;
        Currency box;
    };
    for (const Day& d :
         {Day{1, 20240301, Currency(50)}, Day{1, 20240312, Currency(62)}, Day{1, 20240320, Currency(59)},
          Day{1, 20240331, Currency(19)}, Day{2, 20240312, Currency(30)}, Day{2, 20240331, Currency(5)}}) {
        SCOPED_TRACE(std::to_string(d.pos) + " " + std::to_string(d.day));
        Currency held;
        Ui().Run([&] { held = Module().CashLedger->POSCashAmount(d.day, BuildPOSCriteria(d.pos)); });
        EXPECT_EQ(held, d.box) << "the box";
        EXPECT_EQ(InTheBox(d.pos, d.day), d.box) << "470";
    }
    EXPECT_TRUE(tallyra::testing::Audited(Db()));
}

// Class: an edit or delete under a dependant. A sale moved to another day of its month, to
// the next month, and deleted: after each, the item ledger's closing of March (407), the
// item's movements to the end of March (408) and the stock state what the test counts.
TEST_P(ReportsAgree, ReportsFollowADocumentMovedOrDeleted) {
    Save({{.type = 1, .store = 1, .trans = 1, .row = 1, .qty = "60", .date = 20240301},
          {.type = 7, .store = 1, .trans = 2, .row = 1, .qty = "10", .date = 20240305}});
    auto moved = [&](int32_t date) {
        Ui().Run([&] { MoveDocumentDate(*Module().Stock, Db(), 1, 7, 2, date); });
        Db().Execute("Update Trans_a Set Trans_date = ? Where Store_id = 1 And Trans_type = 7 And Trans_ID = 2",
                     {date});
    };
    struct Stage {
        const char* name;
        std::function<void()> change;
        Currency march, stock;  // A1 of store 1 at the end of March, and now
    };
    const Stage stages[] = {
        {"as saved", [] {}, Currency(50), Currency(50)},
        {"moved within March", [&] { moved(20240320); }, Currency(50), Currency(50)},
        {"moved to April", [&] { moved(20240402); }, Currency(60), Currency(50)},
        {"deleted",
         [&] {
             bool deleted = false;
             Ui().Run([&] { deleted = Module().Stock->DelTransaction(1, 7, 2); });
             ASSERT_TRUE(deleted) << Module().Stock->ErrorMsg;
         },
         Currency(60), Currency(60)},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.name);
        s.change();
        const auto ledger = LedgerClosings();
        const auto it = ledger.find({"1", "A1"});
        ASSERT_NE(it, ledger.end());
        EXPECT_EQ(it->second, s.march) << "407";
        EXPECT_EQ(MovementsClosing(1, "A1"), s.march) << "408";
        EXPECT_EQ(tallyra::testing::StockOf(Db(), 1, "A1"), s.stock);
        EXPECT_TRUE(tallyra::testing::Audited(Db()));
    }
}

TALLYRA_DB_ENGINES(ReportsAgree);
