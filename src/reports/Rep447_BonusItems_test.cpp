// Bonus items, on both engines: the lines with a bonus of the chosen kinds of documents,
// stores, period and item; a period typed as one or two dates in the session's order; the
// barcode typed for the item; the refusals; and the PDF and page model of both layouts in
// both languages.
#include "reports/Rep447_BonusItems.h"

#include <gtest/gtest.h>

#include <map>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::SeedUnits;
using tallyra::testing::SeedVendors;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// Ten lines, of which five should be listed for stores 1 and 3 from 10 to 12 July 2024. Each of
// the other five fails for one reason: no bonus, deleted, a store not the user's, another type, or
// a date after the period.
class Rep447Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        // ali works in stores 1 and 3.
        SeedStores(3, {1, 3});
        db::Connection& db = Db();
        SeedUnits(db);
        // Both items have base unit 1, the piece, though rice is entered below in unit 2.
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'سكر', 'Sugar', 1), "
            "('A2', 'أرز', 'Rice', 1)");
        SeedVendors(db, {5});
        db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A1', '6281000000013')");
        struct Line {
            int store, type, id, date, row;
            const char* item;
            const char *qty, *bonus;
            int deleted;
        };
        // The fields run store, type, number, date, row, item, quantity, bonus, deleted. Sale 1
        // exists in stores 1 and 3 on the same day, so a join to the header by type and number
        // alone would list each of those lines twice.
        for (Line l : {
                 Line{1, 5, 1, 20240710, 1, "A1", "10", "2", 0},
                 Line{1, 5, 1, 20240710, 2, "A2", "5", "0", 0},  // no bonus
                 Line{1, 6, 1, 20240711, 1, "A1", "3", "1", 0}, Line{1, 7, 1, 20240711, 1, "A2", "4", "3", 0},
                 Line{3, 7, 1, 20240711, 1, "A1", "6", "5", 0},  // the same number in store 3
                 Line{1, 8, 1, 20240712, 1, "A1", "1", "1", 0},
                 Line{1, 7, 2, 20240712, 1, "A1", "8", "4", 1},  // deleted
                 Line{2, 7, 3, 20240711, 1, "A1", "9", "9", 0},  // store 2 is not ali's
                 Line{1, 1, 1, 20240711, 1, "A1", "2", "2", 0},  // a receiving voucher
                 Line{1, 5, 2, 20240801, 1, "A1", "1", "1", 0},  // after the period
             }) {
            // The header goes in with its first line only: purchase 1 has two lines, and a second
            // insert would give it two headers.
            if (l.row == 1)
                db.Execute(
                    "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Deleted, User_id) "
                    "Values (?, ?, ?, ?, 5, ?, 2)",
                    {l.store, l.type, l.id, l.date, l.deleted});
            // Rice goes by the carton of 12.
            const bool carton = std::string_view(l.item) == "A2";
            // Quantity and bonus are stored in the line's own unit, with Unit_qty as the factor to
            // pieces. Rice sold as 4 cartons with 3 free is 4 x 12 = 48 and 3 x 12 = 36 pieces,
            // and its cost of 2.5 a carton is 0.208, printed as 0.21.
            db.Execute(
                "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
                "Qty, Bonus_Qty, Batch_id, Exp_date, Cost, Price, Disc_a, Disc_b, Deleted) "
                "Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 7, 20251231, 2.5, 4, 0.5, 0, ?)",
                {l.store, l.type, l.id, l.row, l.item, l.date, carton ? 2 : 1, Money(carton ? "12" : "1"), Money(l.qty),
                 Money(l.bonus), l.deleted});
        }
    }

    // Each line read as type/store/number/item.
    static Rows Lines(const TCriteriaReportForm& f) {
        // The four columns come from the same rows in the same order, so one index reads one line
        // across them.
        const Rows types = Column(f, "Trans_type"), stores = Column(f, "Store_id"), ids = Column(f, "Trans_id"),
                   items = Column(f, "Item_id");
        Rows lines;
        for (size_t i = 0; i < types.size(); ++i)
            lines.push_back(types[i] + "/" + stores[i] + "/" + ids[i] + "/" + items[i]);
        return lines;
    }
    void Period(TRep447& f, const std::string& from, const std::string& to) {
        Ui().SetText(f.Dates.DateRange_a, from);
        Ui().SetText(f.Dates.DateRange_b, to);
    }
    // Ticks the item, types the text and then signals the change, so that the form reacts to the
    // text as the barcode test expects.
    void OneItem(TRep447& f, const std::string& text) {
        Ui().SetChecked(f.Item.C, true);
        Ui().SetText(f.Item.F, text);
        Ui().Change(f.Item.F);
    }
};

}  // namespace

TEST_P(Rep447Test, BonusLinesOfTheChosenKindsStoresPeriodAndItem) {
    // Each case changes one thing in a common start of stores 1 and 3 and 10 to 12 July. The
    // expected lines follow the query's order of date, type, number and store, which is why 7/1/1
    // stands before 7/3/1.
    const struct {
        const char* name;
        std::function<void(TRep447&)> set;
        Rows lines;
    } cases[] = {
        // Each line once, though store 3 uses store 1's number; never a deleted or
        // bonus-less line, a voucher, another user's store or a day outside the period.
        {"purchases and sales", [](auto&) {}, {"5/1/1/A1", "6/1/1/A1", "7/1/1/A2", "7/3/1/A1", "8/1/1/A1"}},
        {"purchases", [&](auto& f) { Ui().SetItemIndex(f.F8.Combo, 1); }, {"5/1/1/A1", "6/1/1/A1"}},
        {"sales", [&](auto& f) { Ui().SetItemIndex(f.F8.Combo, 2); }, {"7/1/1/A2", "7/3/1/A1", "8/1/1/A1"}},
        {"one item", [&](auto& f) { OneItem(f, "A1"); }, {"5/1/1/A1", "6/1/1/A1", "7/3/1/A1", "8/1/1/A1"}},
        {"one store", [&](auto& f) { Ui().SetText(f.Store.F1, "3"); }, {"7/3/1/A1"}},
        {"equal dates are one day",
         [&](auto& f) { Period(f, "11-07-2024", "11-07-2024"); },
         {"6/1/1/A1", "7/1/1/A2", "7/3/1/A1"}},
        {"one date alone is one day", [&](auto& f) { Period(f, "", "12-07-2024"); }, {"8/1/1/A1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep447>();
        Ui().SetText(f.Store.F1, "1,3");
        Period(f, "10-07-2024", "12-07-2024");
        // Runs after the common values are typed, so a case can overwrite them, as the store and
        // date cases do.
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Lines(f), c.lines);
        // Each case opens its own form, so ticks and texts set by one do not reach the next.
        Ui().CloseForm(f);
    }
}

TEST_P(Rep447Test, ThePeriodIsReadInTheSessionsOrderAndNamedInTheTitle) {
    auto& f = Open<TRep447>();
    Period(f, "11-07-2024", "11-07-2024");
    ASSERT_TRUE(Confirm(f).printed);
    // Two equal dates become a single equality in the statement, not a range with the same day at
    // both ends.
    EXPECT_NE(f.LastPrint().DataSets.at(0).Sql.find("Trans_b.Trans_date = 20240711"), std::string::npos)
        << f.LastPrint().DataSets.at(0).Sql;
    Ui().CloseForm(f);

    Language(true);
    auto& arabic = Open<TRep447>();
    // The Arabic session types the year first, where the English one above types the day first.
    Period(arabic, "2024-07-10", "2024-07-12");
    ASSERT_TRUE(Confirm(arabic).printed);
    // No store is typed here, so the form's own store 1 applies and store 3's sale 7/3/1 is
    // absent, though its date is in the period.
    EXPECT_EQ(Lines(arabic), (Rows{"5/1/1/A1", "6/1/1/A1", "7/1/1/A2", "8/1/1/A1"}));
    std::map<std::string, std::string> variables;
    for (const auto& [name, value] : arabic.LastVariables()) variables[name] = value.ToText();
    // The title puts the day first even in the Arabic session, whatever order the dates were typed
    // in.
    EXPECT_EQ(variables["DateName"], "(10-07-2024)  -  (12-07-2024)");
    EXPECT_EQ(variables["StoreID"], "1");
    EXPECT_EQ(variables["QtyUnit"], "0");
    EXPECT_EQ(variables["QtyStart"], "0");
    EXPECT_EQ(variables["UNITNAM"], "");
}

TEST_P(Rep447Test, ABarcodeTypedForTheItemBecomesItsItem) {
    auto& f = Open<TRep447>();
    OneItem(f, "6281000000013");
    // The barcode itself is replaced in the field by the item's code, and the name follows from
    // that code.
    EXPECT_EQ(f.Item.F.Text(), "A1");
    EXPECT_EQ(f.Item.Name.Text(), "Sugar");
    // The picker's item replaces the one typed.
    PickItem(f.Item, "A2");
    // Had the choice been added to the text instead of replacing it, A1 would still stand in the
    // field.
    EXPECT_EQ(f.Item.F.Text(), "A2");
    EXPECT_EQ(f.Item.Name.Text(), "Rice");
    Period(f, "11-07-2024", "");
    ASSERT_TRUE(Confirm(f).printed);
    // 11 July also has two sugar lines, 6/1/1 and 7/3/1; their absence shows that the query used
    // the picked item and not the barcode's.
    EXPECT_EQ(Lines(f), (Rows{"7/1/1/A2"}));
}

TEST_P(Rep447Test, Refusals) {
    // The checks run store, item, dates, and the first failure gives the message. The item cases
    // therefore need no dates, and the cases about dates rely on the form opening with a valid
    // store and the item unticked. The three dates are counted over both fields together: two in
    // the first and one in the second.
    ExpectRefusals<TRep447>({
        {"no store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); }, "Incorrect Store number."},
        {"a store not the user's", [&](auto& f) { Ui().SetText(f.Store.F1, "1,2"); },
         "Store 2 is not one of your stores."},
        {"an item ticked and blank", [&](auto& f) { Ui().SetChecked(f.Item.C, true); }, "Incorrect item number."},
        {"an item no item has", [&](auto& f) { OneItem(f, "X9"); }, "Incorrect item number."},
        {"no date", [](auto&) {}, "No date(s) entered."},
        {"three dates", [&](auto& f) { Period(f, "1-7-2024 2-7-2024", "3-7-2024"); },
         "Incorrect date range. You can only enter one date or two dates separated by blank space."},
        {"no day of its month", [&](auto& f) { Period(f, "31-02-2024", ""); },
         "Incorrect date: 31-02-2024. Type it as dd-mm-yyyy."},
    });
}

TEST_P(Rep447Test, PrintsBothLayoutsInBothLanguages) {
    // Shared by both layouts. The form's direction decides how the dates are typed, since the same
    // steps run in an Arabic and an English session.
    const auto period = [&](auto& f) {
        Ui().SetText(f.Store.F1, "1,3");
        Period(f, f.RTL() ? "2024-07-10" : "10-07-2024", f.RTL() ? "2024-07-12" : "12-07-2024");
    };
    ExpectPrints<TRep447>("447", period, [](bool arabic) -> std::vector<std::string> {
        return {arabic ? "البونص" : "Bonus Items", arabic ? "سكر" : "Sugar", arabic ? "حبة" : "Piece", "2024"};
    });
    // Ticking C3 switches LayoutName to 447-1. The texts looked for are ones the detailed layout
    // adds, such as the vendor's name and code and the expiry year 2025.
    ExpectPrints<TRep447>(
        "447-1",
        [&](auto& f) {
            period(f);
            Ui().SetChecked(f.C3, true);
        },
        [](bool arabic) -> std::vector<std::string> {
            // Rice sold by the carton shows in pieces: 48, a bonus of 36, a cost of 2.5 / 12.
            return {arabic ? "تفصيلي" : "details", arabic ? "النور" : "Al Noor", "V5", "2025", "48", "36", "0.21"};
        });
}

TALLYRA_DB_ENGINES(Rep447Test);
