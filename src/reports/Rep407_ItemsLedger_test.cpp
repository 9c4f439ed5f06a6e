// The items' monthly ledger, on both engines: the months a period selects (over years,
// Hijri and Gregorian, with the other criteria applying to every year), a period of one
// month, a chosen unit, the refusals of months and years, the month's name, and both
// layouts' PDFs and contracts in both languages.
#include "reports/Rep407_ItemsLedger.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::SeedUnits;
using tallyra::testing::TPrintRun;

namespace {

// Expected for a year such as 1445, in the first or the last year. It is not one of the form's Fx
// texts, unlike the "Incorrect year." that 1979 and 2100 get.
const char* const kGregorianYear =
    "Type the year in the Gregorian calendar (as 2024): the ledgers keep Gregorian months.";

using Rows = std::vector<std::string>;

class Rep407Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped()) return;
        SeedStores(2, {1, 2});
        db::Connection& db = Db();
        db.Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (1, 'أغذية', 'Food', 0), "
            "(2, 'حبوب', 'Grains', 0)");
        // The tests below rely on unit 1 being the piece and unit 2 the carton, in both languages.
        SeedUnits(db);
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Group_id, Unit_id) Values ('A1', 'سكر أبيض', 'White sugar', "
            "1, "
            "1), ('A2', 'أرز', 'Rice', 2, 1)");
        // Every ledger row seeded below holds 24 + 48 - 12 = 60 pieces, and each figure divides
        // evenly by the carton of 12, giving 2, 4, 1 and 5.
        db.Execute(
            "Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('A1', 1, 1, 2, 3), "
            "('A1', 2, 12, 24, 36), ('A2', 1, 1, 5, 6)");
        // Both items in both stores in months of three years and of 2024.
        for (int store : {1, 2})
            for (const char* item : {"A1", "A2"})
                for (auto [year, month] : {std::pair{2019, 9},
                                           {2019, 10},
                                           {2019, 12},
                                           {2020, 6},
                                           {2021, 3},
                                           {2021, 4},
                                           {2024, 3},
                                           {2024, 5}})
                    db.Execute(
                        "Insert Into Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, "
                        "Qty_end) Values (?, ?, ?, ?, 24, 48, 12, 60)",
                        {store, item, year, month});
    }
    // Months and years as chosen and typed; a month of 0 chooses none, a year of 0 types
    // none.
    void Period(TRep407_& f, int fromMonth, int fromYear, int toMonth = 0, int toYear = 0) {
        // Index 0 of the month lists is no choice, so an index equals its month: 10 is October.
        Ui().SetItemIndex(f.Period.F6, fromMonth);
        // The form opens with the current year in F7, so a case without a first year has to empty
        // the field.
        Ui().SetText(f.Period.F7, fromYear ? std::to_string(fromYear) : "");
        Ui().SetItemIndex(f.Period.F8, toMonth);
        Ui().SetText(f.Period.F9, toYear ? std::to_string(toYear) : "");
    }
    // Each row as "year/month store item".
    static Rows Keys(const TRep407_& f) {
        // The four columns are read side by side, one entry per row and in the order of the query,
        // so comparing the keys also checks its Order By.
        const Rows years = Column(f, "Year_id"), months = Column(f, "Month_id"), stores = Column(f, "Store_id"),
                   items = Column(f, "Item_id");
        Rows keys;
        for (size_t i = 0; i < years.size(); ++i)
            keys.push_back(years[i] + "/" + months[i] + " " + stores[i] + " " + items[i]);
        return keys;
    }
    // A variable the report did not pass gives "?", which keeps it apart from one passed with an
    // empty text.
    static std::string Variable(const TCriteriaReportForm& f, const char* name) {
        for (const auto& [n, value] : f.LastVariables())
            if (n == name) return value.ToText();
        return "?";
    }
};

}  // namespace

// Cases that leave the store alone expect store 1 only, although store 2 has the same months. The
// seeded months 2019/9 and 2021/4 lie just outside the longest period and show that both of its
// ends hold.
TEST_P(Rep407Test, TheMonthsOfThePeriod) {
    const struct {
        const char* name;
        std::function<void(TRep407_&)> set;
        Rows rows;
    } cases[] = {
        {"over three years, one group: the group and the store hold in every year",
         [&](auto& f) {
             // The first year counts from October, 2020 in full and the last year up to March. If
             // the years were joined to the other criteria without brackets, rows of A1 or of
             // store 2 would appear in some of them.
             Period(f, 10, 2019, 3, 2021);
             Ui().SetChecked(f.Group.C, true);
             Ui().SetText(f.Group.F, "2");
         },
         {"2019/10 1 A2", "2019/12 1 A2", "2020/6 1 A2", "2021/3 1 A2"}},
        {"into the next year",
         [&](auto& f) { Period(f, 10, 2019, 6, 2020); },
         {"2019/10 1 A1", "2019/10 1 A2", "2019/12 1 A1", "2019/12 1 A2", "2020/6 1 A1", "2020/6 1 A2"}},
        {"within one year, both stores",
         [&](auto& f) {
             // The expected order puts A1 of both stores before A2, because the query sorts by
             // group ahead of store.
             Period(f, 3, 2024, 5, 2024);
             Ui().SetText(f.Store.F1, "1-2");
         },
         {"2024/3 1 A1", "2024/3 2 A1", "2024/3 1 A2", "2024/3 2 A2", "2024/5 1 A1", "2024/5 2 A1", "2024/5 1 A2",
          "2024/5 2 A2"}},
        {"without a last month: the first alone",
         [&](auto& f) { Period(f, 3, 2024, 0, 2024); },
         {"2024/3 1 A1", "2024/3 1 A2"}},
        {"without a last year: the months of the first year",
         [&](auto& f) { Period(f, 3, 2024, 5, 0); },
         {"2024/3 1 A1", "2024/3 1 A2", "2024/5 1 A1", "2024/5 1 A2"}},
        {"from the tenth month of one year to the third of the next",
         [&](auto& f) { Period(f, 10, 2023, 3, 2024); },
         {"2024/3 1 A1", "2024/3 1 A2"}},
    };
    // A form that fails to print ends the whole test at the ASSERT, while wrong rows are reported
    // and the next case still runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep407_>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Keys(f), c.rows);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep407Test, RefusalsOpenNothing) {
    // Each case has one fault, so its message can only come from the criterion it names. With the
    // last year left empty the first year stands for it: month 5 to 3 of 2024 runs backwards and
    // is refused as a period, not as a year.
    ExpectRefusals<TRep407_>({
        {"no store",
         [&](auto& f) {
             // A valid month and year leave the empty store as the only fault.
             Period(f, 3, 2024);
             Ui().SetText(f.Store.F1, "");
         },
         "Incorrect store number."},
        {"no item",
         [&](auto& f) {
             // Ticking the criterion without typing an item is what gets refused; unticked, an
             // empty item is accepted, as the other cases show.
             Period(f, 3, 2024);
             Ui().SetChecked(f.Item.C, true);
         },
         "Incorrect item number."},
        {"no first month", [&](auto& f) { Period(f, 0, 2024); }, "Incorrect month."},
        {"the year 1979", [&](auto& f) { Period(f, 3, 1979); }, "Incorrect year."},
        {"a Hijri year", [&](auto& f) { Period(f, 3, 1445); }, kGregorianYear},
        {"a last year in Hijri", [&](auto& f) { Period(f, 3, 2024, 5, 1445); }, kGregorianYear},
        {"the year 2100", [&](auto& f) { Period(f, 3, 2100); }, "Incorrect year."},
        {"no first year", [&](auto& f) { Period(f, 3, 0); }, "Incorrect year."},
        {"a last year of 1979", [&](auto& f) { Period(f, 3, 2019, 5, 1979); }, "Incorrect year."},
        {"a last year before the first", [&](auto& f) { Period(f, 3, 2020, 5, 2019); }, "Invalid duration ."},
        {"from month 5 to 3 of one year", [&](auto& f) { Period(f, 5, 2024, 3, 2024); }, "Invalid duration ."},
        {"from month 5 to 3, no last year", [&](auto& f) { Period(f, 5, 2024, 3, 0); }, "Invalid duration ."},
    });
}

TEST_P(Rep407Test, AChosenUnitAndTheMonthsName) {
    auto& f = Open<TRep407_>();
    EXPECT_EQ(f.Period.F7.Text(), std::to_string(YearOfIntDate(TodayIntDate())));
    // Without a last month or year the period is October 2019 alone, which gives DateName a single
    // month to name.
    Period(f, 10, 2019);
    Ui().SetChecked(f.Item.C, true);
    Ui().SetText(f.Item.F, "A1");
    // The change event makes the form look the item up. It has to come before the space bar, as
    // the unit picker needs a known item.
    Ui().Change(f.Item.F);
    Ui().Key(f.Item.xUnit, "Space");
    ChooseInPicker("FormSelectItemUnit", "Unit_id", 2);
    Ui().SetChecked(f.C5, true);
    const TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    // The store has A2 in this month too, so the single row shows that the ticked item limits the
    // report as well as setting the unit.
    EXPECT_EQ(Keys(f), (Rows{"2019/10 1 A1"}));
    EXPECT_EQ(f.LastLayout(), "407-2");
    EXPECT_EQ(Variable(f, "DateName"), "October 2019");
    EXPECT_EQ(Variable(f, "QTYUNIT"), "12");
    EXPECT_EQ(Variable(f, "Unitnam"), "Carton");
    // 60 pieces are 5 cartons.
    EXPECT_NE(run.text.find("Carton"), std::string::npos) << run.text;
    // The line breaks on both sides make the 5 a whole printed figure, so a digit inside another
    // number cannot satisfy the check.
    EXPECT_NE(run.text.find("\n5\n"), std::string::npos) << run.text;
}

TEST_P(Rep407Test, PrintsEachLayoutInBothLanguages) {
    for (bool arabic : {false, true})
        for (bool grouped : {false, true}) {
            SCOPED_TRACE(std::string(arabic ? "Arabic" : "English") + (grouped ? ", by groups" : ""));
            // The language is set before the form is opened and confirmed, because ReportQuery
            // picks the name columns by the language of the session.
            Language(arabic);
            auto& f = Open<TRep407_>();
            Period(f, 3, 2024);
            Ui().SetChecked(f.C5, grouped);
            const TPrintRun run = Confirm(f);
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_EQ(Variable(f, "DateName"), arabic ? "مارس 2024" : "March 2024");
            // No item is ticked here, so the factor stays 1 and the closing 60 and received 48
            // print in pieces, undivided.
            for (const char* text : {arabic ? "سكر أبيض" : "White sugar", arabic ? "حبة" : "Piece", "60", "48"})
                EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
            // Grains is the group of A2 and is looked for only in the grouped layout, 407-2;
            // nothing is asserted about group names in 407-1.
            if (grouped) {
                EXPECT_NE(run.text.find(arabic ? "حبوب" : "Grains"), std::string::npos) << run.text;
            }
            // Renaming a column in ReportQuery or a variable in AddVariables has to be matched in
            // both layouts, and this check covers each of them in each language.
            EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
            Ui().CloseForm(f);
        }
}

// The TEST_P bodies above run only through an instantiation such as this one, once for each
// engine.
TALLYRA_DB_ENGINES(Rep407Test);
