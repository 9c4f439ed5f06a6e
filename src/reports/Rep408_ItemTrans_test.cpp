// One item's movements in one store, on both engines: the lines counted as the stock
// counts them (every document type, the till, deleted lines, an open booking, transfers each
// way) ending on the item's stock, the opening balance of a day against the closing one
// of the day before, one date and dates in the session's order, the refusals, the item
// edit (barcode, picker, 15 characters, names looked up again when the form comes back
// on top), the PDF of three pages read back in both languages, and prints racing other
// sessions' postings.
#include "reports/Rep408_ItemTrans.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/StockConcurrencySupport.h"
#include "engine/StockTestSupport.h"
#include "masterdata/Pickers.h"
#include "platform/db/Transaction.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"
#include "reports/StockLineSeeds.h"

using namespace tallyra;
using tallyra::testing::SeedUnits;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;
constexpr int32_t kBatch = tallyra::testing::kBatch, kExp = tallyra::testing::kExp;

using TLine = tallyra::testing::TStockLine;
using tallyra::testing::StockOf;

using tallyra::testing::SaveStockLine;

class Rep408Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedStores(2, {1, 2});
        db::Connection& db = Db();
        SeedUnits(db);
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'سكر أبيض', 'White sugar', 1), "
            "('A2', 'أرز', 'Rice', 1), ('ITEM-CODE-15CHR', 'ملح', 'Salt', 1)");
        db.Execute(
            "Insert Into Items_units (Item_id, Unit_id, Qty) Values ('A1', 1, 1), ('A1', 2, 12), ('A2', 1, 1), "
            "('ITEM-CODE-15CHR', 1, 1)");
        db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A2', '6281000000014')");
    }
    void Save(const std::vector<TLine>& lines) {
        for (const TLine& l : lines) SaveStockLine(Db(), *Module().Stock, l);
    }
    // Every kind of line of A1 in March 2024 (store 1 ends on 74, store 2 on 5).
    void SaveEveryKind() {
        Save({
            {.type = 5, .store = 1, .trans = 1, .row = 1, .qty = "5", .date = 20240301, .unit = 2, .unitQty = "12"},
            {.type = 1, .store = 1, .trans = 2, .row = 1, .qty = "40", .date = 20240302},
            {.type = 2, .store = 1, .trans = 3, .row = 1, .qty = "5", .date = 20240303},
            {.type = 3, .store = 1, .trans = 4, .row = 1, .qty = "2", .date = 20240304},
            {.type = 3, .store = 1, .trans = 4, .row = 2, .qty = "3", .date = 20240304, .in = true},
            {.type = 4, .store = 1, .trans = 5, .row = 1, .qty = "10", .date = 20240305, .tstore = 2},
            {.type = 4, .store = 2, .trans = 6, .row = 1, .qty = "4", .date = 20240306, .tstore = 1},
            {.type = 6, .store = 1, .trans = 7, .row = 1, .qty = "6", .date = 20240307},
            {.type = 7, .store = 2, .trans = 8, .row = 1, .qty = "1", .date = 20240307},
            {.type = 7, .store = 1, .trans = 9, .row = 1, .qty = "8", .date = 20240308},
            {.type = 8, .store = 1, .trans = 10, .row = 1, .qty = "2", .date = 20240309},
            {.type = 9, .store = 1, .trans = 11, .row = 1, .qty = "3", .date = 20240310},
            {.type = 10, .store = 1, .trans = 12, .row = 1, .qty = "50", .date = 20240311, .in = true, .posts = false},
            {.type = 7, .store = 1, .trans = 13, .row = 1, .qty = "7", .date = 20240312, .till = true},
            {.type = 8, .store = 1, .trans = 14, .row = 1, .qty = "1", .date = 20240313, .till = true},
            {.type = 7, .store = 1, .trans = 15, .row = 1, .qty = "9", .date = 20240314, .deleted = true},
            {.type = 1, .store = 1, .trans = 16, .row = 1, .qty = "11", .date = 20240305, .item = "A2"},
            // An old line without its unit factor: counted, its quantity in its unit unknown.
            {.type = 1, .store = 1, .trans = 17, .row = 1, .qty = "5", .date = 20240315, .unitQty = "0"},
        });
        // The line of a factor 0 kept its base quantity.
        Db().Execute("Update Trans_b Set Qty_in = 5 Where Trans_type = 1 And Trans_id = 17");
        Module().Stock->DoAddToStock("1", "A1", kBatch, kExp, 1, 1, Currency(5), Currency());
        Module().Stock->DoUpdateItemLedger("1", "A1", 2024, 3, Currency(5), Currency());
    }
    // The criteria as typed: store, item (a change, so looked up), the two date edits.
    void Fill(TRep408_& f, const std::string& store, const std::string& item, const std::string& from,
              const std::string& to) {
        Ui().SetText(f.Store.F1, store);
        Ui().Change(f.Store.F1);
        Ui().SetText(f.Item.F, item);
        Ui().Change(f.Item.F);
        Ui().SetText(f.Dates.DateRange_a, from);
        Ui().SetText(f.Dates.DateRange_b, to);
    }
    TRep408_& Ask(int store, const char* item, const std::string& from, const std::string& to) {
        auto& f = Open<TRep408_>();
        Fill(f, std::to_string(store), item, from, to);
        return f;
    }
    static Currency QtyStart(const TRep408_& f) {
        for (const auto& [name, value] : f.LastVariables())
            if (name == "QtyStart") return *Currency::Parse(value.ToText());
        return Currency::FromInt64(-999999);
    }
    // The balance after the last line, as the layout prints it.
    static Currency Closing(const TRep408_& f) {
        Currency balance = QtyStart(f);
        if (f.LastData().Count() == 0) return balance;
        const db::RecordSet& rows = f.LastData().Rows("dbx");
        for (size_t r = 0; r < rows.RowCount(); ++r)
            balance += rows.Value(r, rows.FieldIndex("Qty_in")).AsCurrency() -
                       rows.Value(r, rows.FieldIndex("Qty_out")).AsCurrency();
        return balance;
    }
    Currency Print(int store, const std::string& from, const std::string& to, Currency* start = nullptr) {
        auto& f = Ask(store, "A1", from, to);
        const TPrintRun run = Confirm(f);
        EXPECT_TRUE(run.printed) << run.message;
        if (start) *start = QtyStart(f);
        const Currency closing = Closing(f);
        Ui().CloseForm(f);
        return closing;
    }
    void ExpectAudited() { EXPECT_TRUE(tallyra::testing::Audited(Db())); }
};

}  // namespace

TEST_P(Rep408Test, TheLinesAsTheStockCountsThemEndOnTheItemsStock) {
    SaveEveryKind();
    auto& f = Ask(1, "A1", "01-03-2024", "31-03-2024");
    const TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    // The type that moves no stock, the deleted line, store 2's own lines and the other
    // item are left out; the open booking is issued under its own name; the transfer from
    // store 2 is received here. By date, and within a day receipts before issues.
    EXPECT_EQ(Column(f, "Trans_type"), (Rows{"5", "1", "2", "3", "3", "4", "4", "6", "7", "8", "9", "7", "8", "1"}));
    EXPECT_EQ(Column(f, "Qty_in"), (Rows{"60", "40", "0", "3", "0", "0", "4", "0", "0", "2", "0", "0", "1", "5"}));
    EXPECT_EQ(Column(f, "Qty_out"), (Rows{"0", "0", "5", "0", "2", "10", "0", "6", "8", "0", "3", "7", "0", "0"}));
    EXPECT_EQ(Column(f, "TypeName")[10], "Booked");
    // In the line's unit: 5 cartons; a line without its factor has none.
    EXPECT_EQ(Column(f, "oinqty").front(), "5");
    EXPECT_EQ(Column(f, "oinqty").back(), "");
    EXPECT_EQ(Column(f, "LineUnit").front(), "Carton");
    EXPECT_EQ(QtyStart(f), Currency());
    EXPECT_EQ(Closing(f), Currency(74));
    Ui().CloseForm(f);
    for (int store : {1, 2}) {
        SCOPED_TRACE(store);
        EXPECT_EQ(Print(store, "01-03-2024", "31-03-2024"), StockOf(Db(), store, "A1"));
    }
    ExpectAudited();
}

TEST_P(Rep408Test, ADaysOpeningIsTheClosingOfTheDaysBefore) {
    SaveEveryKind();
    for (int day = 2; day <= 16; ++day) {
        SCOPED_TRACE(day);
        const std::string d = (day < 10 ? "0" : "") + std::to_string(day) + "-03-2024";
        const std::string before = (day - 1 < 10 ? "0" : "") + std::to_string(day - 1) + "-03-2024";
        Currency start;
        Print(1, d, d, &start);
        EXPECT_EQ(start, Print(1, "01-03-2024", before));
    }
    ExpectAudited();
}

TEST_P(Rep408Test, OneDateAndTheSessionsOrderOfDates) {
    SaveEveryKind();
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        // One date is the whole range; the stock before it comes from the days before.
        auto& f = Ask(1, "A1", arabic ? "2024-03-05" : "05-03-2024", "");
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(f.Range, (TDateRange{20240305, 20240305}));
        EXPECT_EQ(Column(f, "Trans_id"), (Rows{"5"}));
        EXPECT_EQ(QtyStart(f), Currency(96));
        Ui().CloseForm(f);
    }
    ExpectAudited();
}

TEST_P(Rep408Test, RefusalsOpenNothing) {
    const auto asked = [&](const char* store, const char* item, const char* from, const char* to) {
        return [=, this](TRep408_& f) { Fill(f, store, item, from, to); };
    };
    ExpectRefusals<TRep408_>({
        {"no store", asked("", "A1", "01-03-2024", ""), "Please, Enter the Store number."},
        {"no item", asked("1", "", "01-03-2024", ""), "Incorrect item number."},
        {"an item that is not in Items", asked("1", "ZZ9", "01-03-2024", ""), "Incorrect item number."},
        {"no date", asked("1", "A1", "", ""), "No date(s) entered."},
        {"three dates", asked("1", "A1", "01-03-2024 02-03-2024", "03-03-2024"),
         "Incorrect date range. You can only enter one date or two dates separated by blank space."},
        {"a date that names no day", asked("1", "A1", "31-02-2024", ""),
         "Incorrect date: 31-02-2024. Type it as dd-mm-yyyy."},
        {"a store not the user's", asked("3", "A1", "01-03-2024", ""), "Store 3 is not one of your stores."},
    });
}

TEST_P(Rep408Test, TheItemEdit) {
    auto& f = Open<TRep408_>();
    // A scanned EAN-13 becomes its item; an item code of 15 characters fits.
    Ui().SetText(f.Item.F, "6281000000014");
    Ui().Change(f.Item.F);
    EXPECT_EQ(f.Item.F.Text(), "A2");
    EXPECT_EQ(f.Item.Name.Text(), "Rice");
    Ui().SetText(f.Item.F, "ITEM-CODE-15CHR");
    Ui().Change(f.Item.F);
    EXPECT_EQ(f.Item.Name.Text(), "Salt");
    // The picker replaces the item; the space bar opens nothing.
    Ui().Click(f.Item.B);
    auto* picker = dynamic_cast<TUniFormSelectItem*>(Shown("FormSelectItem"));
    ASSERT_NE(picker, nullptr);
    Ui().SetText(picker->xName, "White");  // the picker lists what is typed
    Ui().Change(picker->xName);
    ChooseInPicker("FormSelectItem", "Item_id", "A1");
    EXPECT_EQ(f.Item.F.Text(), "A1");
    EXPECT_EQ(f.Item.Name.Text(), "White sugar");
    Ui().Key(f.Item.F, "Space");
    EXPECT_EQ(Shown("FormSelectItem"), nullptr);
    // Back on top after the calendar, the names are looked up again.
    Db().Execute("Update Items Set Name_e = 'Brown sugar' Where Item_id = 'A1'");
    Db().Execute("Update Stores Set Store_nameE = 'Head office' Where Store_id = 1");
    Ui().Click(f.Dates.btnPickDate_a);
    Ui().CloseForm(*Shown("TUniFormCalendar"));
    EXPECT_EQ(f.Item.Name.Text(), "Brown sugar");
    EXPECT_EQ(f.Store.StoreName.Text(), "Head office");
}

TEST_P(Rep408Test, ThreePagesReadBackInBothLanguages) {
    // 20 before March; then 110 lines, receipts of 3 and sales of 1 in turn, four a day:
    // 20 + 55 x 3 - 55 = 130.
    std::vector<TLine> lines{{.type = 1, .store = 1, .trans = 1, .row = 1, .qty = "20", .date = 20240201}};
    for (int i = 0; i < 110; ++i)
        lines.push_back({.type = i % 2 ? 7 : 1,
                         .store = 1,
                         .trans = 2 + i,
                         .row = 1,
                         .qty = i % 2 ? "1" : "3",
                         .date = 20240301 + i / 4});
    Save(lines);
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Ask(1, "A1", arabic ? "2024-03-01" : "01-03-2024", arabic ? "2024-03-31" : "31-03-2024");
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        ASSERT_EQ(run.pages.size(), 3u);
        // Names in logical order, without presentation forms; numbers and dates left to
        // right.
        for (const char* text : {arabic ? "سكر أبيض" : "White sugar", arabic ? "إضافة" : "Addition",
                                 arabic ? "بيع" : "Sales", arabic ? "2024/03/05" : "05/03/2024", "20"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        for (size_t i = 0; i + 2 < run.text.size(); ++i) {
            const auto b = [&](size_t k) { return static_cast<unsigned char>(run.text[i + k]); };
            // U+FB50 to U+FDFF and U+FE70 to U+FEFF: EF AD 90 .. EF B7 BF, EF B9 B0 .. EF BB BF.
            const bool formA = b(0) == 0xEF && ((b(1) == 0xAD && b(2) >= 0x90) || (b(1) > 0xAD && b(1) <= 0xB7));
            const bool formB = b(0) == 0xEF && ((b(1) == 0xB9 && b(2) >= 0xB0) || (b(1) > 0xB9 && b(1) <= 0xBB));
            ASSERT_FALSE(formA || formB) << "a presentation form at " << i;
        }
        EXPECT_EQ(Closing(f), Currency(130));
        EXPECT_NE(run.pages.back().find("130"), std::string::npos) << run.pages.back();
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
    ExpectAudited();
}

TEST_P(Rep408Test, PrintsAgreeWithTheStockWhileOthersPost) {
    // Two sessions post sales and transfers of A1 in store 1, each line with its stock
    // posting in one unit, some of them before the range so that the opening moves too,
    // while this one prints; each print also reads the stock in its own read unit. Each
    // print lets each session post four more lines, so the postings fall in the prints.
    Save({{.type = 1, .store = 1, .trans = 1, .row = 1, .qty = "1000", .date = 20240201}});
    constexpr int kPrints = 15, kLinesPerPrint = 4;
    std::mutex mutex;
    std::condition_variable started;
    int printing = 0;
    const auto poster = [&](int first, int type) {
        try {
            tallyra::testing::Session other(Session().Database().Params());
            for (int i = 0; i < kPrints * kLinesPerPrint; ++i) {
                {
                    std::unique_lock lock(mutex);
                    started.wait(lock, [&] { return printing > i / kLinesPerPrint; });
                }
                SaveStockLine(other.conn.Db(), *other.stock,
                         {.type = type,
                          .store = 1,
                          .trans = first + i,
                          .row = 1,
                          .qty = "1",
                          .date = i % 3 ? 20240301 + i % 20 : 20240215,
                          .tstore = type == 4 ? 2 : 0});
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    };
    std::thread sales(poster, 100, 7), transfers(poster, 200, 4);
    auto& f = Ask(1, "A1", "01-03-2024", "31-03-2024");
    f.AlsoRead = {{"stock",
                   "Select Coalesce(Sum(Qty_in - Qty_out), 0) As Stock From Items_stock "
                   "Where Store_id = 1 And Item_id = 'A1'",
                   {}}};
    for (int print = 1; print <= kPrints; ++print) {
        {
            std::lock_guard lock(mutex);
            printing = print;
        }
        started.notify_all();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Closing(f), f.LastData().Rows("stock").Value(0, 0).AsCurrency()) << "print " << print;
    }
    sales.join();
    transfers.join();
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_EQ(Closing(f), Currency(1000 - 2 * kPrints * kLinesPerPrint));
    ExpectAudited();
}

TALLYRA_DB_ENGINES(Rep408Test);
