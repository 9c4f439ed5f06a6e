// The shift report, on both engines: the totals per terminal of the sales or the returns
// (deleted documents and stores not the user's left out), terminal lists and a period
// limiting totals and lines alike, the summary and detailed layouts, the refusals, totals
// and lines that agree while another session sells between their reads, and the PDF and
// page models in both languages.
#include "reports/Rep444_POS_shift.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPosDocRow;

namespace {

using Rows = std::vector<std::string>;

// Seeds sales and returns on three terminals so that each rule of the report changes a figure. The
// sales that count are 100 + 10 on terminal 1, 50 on terminal 2 and 70 on terminal 3, 230 in all.
// The deleted 35 and 15 and the 999 of store 2 must not show up anywhere.
class Rep444Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // The base may have skipped the test, and its return does not end this function.
        if (IsSkipped()) return;
        // ali works in store 1, not in store 2.
        SeedStores(2, {1});
        db::Connection& db = Db();
        tallyra::testing::SeedTerminals(db);
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'سكر', 'Sugar', 1), "
            "('A2', 'شاي', 'Tea', 1)");
        struct Line {
            const char* item;
            const char *qty, *price;
        };
        // Fields a document does not name keep the defaults of TPosDocRow. The expected figures
        // rely on those meaning a sale of store 1 on 5 March 2024 that is not deleted.
        struct Doc {
            TPosDocRow doc;
            std::vector<Line> lines;
        };
        // Each document's net is its lines' value.
        for (const Doc& d : {
                 Doc{{.cashier = 1, .id = 1, .net = Money("100")}, {{"A1", "2", "30"}, {"A2", "1", "40"}}},
                 Doc{{.cashier = 2, .id = 2, .net = Money("50")}, {{"A1", "1", "50"}}},
                 Doc{{.cashier = 3, .id = 3, .net = Money("70")}, {{"A2", "1", "70"}}},
                 Doc{{.cashier = 1, .id = 4, .date = 20240306, .net = Money("10")}, {{"A2", "1", "10"}}},
                 Doc{{.type = 8, .cashier = 1, .id = 5, .net = Money("20"), .rejId = 1}, {{"A1", "1", "20"}}},
                 Doc{{.type = 8, .cashier = 2, .id = 6, .net = Money("15"), .deleted = 1}, {{"A1", "1", "15"}}},
                 Doc{{.type = 7, .cashier = 2, .id = 7, .net = Money("35"), .deleted = 1}, {{"A1", "1", "35"}}},
                 Doc{{.store = 2, .cashier = 1, .id = 8, .net = Money("999")}, {{"A1", "1", "999"}}},
             }) {
            // The lines are written with the same document row as the header, so store, kind,
            // terminal and number match in the join. Row numbers start again at 1 for each
            // document.
            tallyra::testing::InsertPosDocument(db, d.doc);
            int row = 0;
            for (const Line& l : d.lines)
                tallyra::testing::InsertPosLine(db, d.doc, ++row, l.item, Money(l.qty), Money(l.price));
        }
    }

    // The totals read last: "terminal:net" in their order.
    static Rows Totals(const TRep444& f) {
        Rows out;
        // Both columns come from the same rows, so one index pairs a terminal with its net.
        // Parsing the net and writing it with two decimals makes the comparison independent of how
        // an engine spells the number.
        const Rows terminals = Column(f, "Cashier_id"), nets = Column(f, "Net_Cost");
        for (size_t i = 0; i < terminals.size(); ++i)
            out.push_back(terminals[i] + ":" + Currency::Parse(nets[i])->ToFixed(2));
        return out;
    }
    // The lines read last: "terminal:item" in their order.
    static Rows Lines(const TRep444& f) {
        Rows out;
        const db::RecordSet& rows = f.LastData().Rows("dby");
        for (size_t r = 0; r < rows.RowCount(); ++r)
            out.push_back(rows.Value(r, rows.FieldIndex("Cashier_id")).AsString() + ":" +
                          rows.Value(r, rows.FieldIndex("Item_id")).AsString());
        return out;
    }
    // The same day at both ends shows that the period includes its limits. It leaves out the sale
    // of 10 on 6 March, so terminal 1 falls from 110 to 100.
    void PickMarch5(TRep444& f) {
        Ui().SetChecked(f.Dates.C, true);
        PickDate(f.Dates.btnPickDate_a, 2024, 3, 5);
        PickDate(f.Dates.btnPickDate_b, 2024, 3, 5);
    }
};

}  // namespace

TEST_P(Rep444Test, TotalsAndLinesOfOneKindOfTheUsersStores) {
    // The criteria to set on a new form, and the totals and lines expected from them in the order
    // of the queries: by terminal, then by document and row.
    struct Case {
        const char* name;
        std::function<void(TRep444&)> set;
        Rows totals, lines;
    };
    for (const Case& c : {
             Case{"invoices of every day",
                  [](auto&) {},
                  {"1:110.00", "2:50.00", "3:70.00"},
                  {"1:A1", "1:A2", "1:A2", "2:A1", "3:A2"}},
             Case{"returns only, the deleted one left out",
                  [&](auto& f) { Ui().SetItemIndex(f.Kind, 1); },
                  {"1:20.00"},
                  {"1:A1"}},
             Case{"terminals 2 and 3",
                  [&](auto& f) {
                      Ui().SetChecked(f.Cashier.C, true);
                      Ui().SetText(f.Cashier.F, "2,3");
                  },
                  {"2:50.00", "3:70.00"},
                  {"2:A1", "3:A2"}},
             Case{"one day",
                  [&](auto& f) { PickMarch5(f); },
                  {"1:100.00", "2:50.00", "3:70.00"},
                  {"1:A1", "1:A2", "2:A1", "3:A2"}},
         }) {
        SCOPED_TRACE(c.name);
        // Each case opens its own form, so no tick or choice is carried over from the case before.
        auto& f = Open<TRep444>();
        c.set(f);
        const auto run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Totals(f), c.totals);
        // The lines can be checked although the summary layout is the one in use, because the form
        // reads them whether or not the detailed report is ticked.
        EXPECT_EQ(Lines(f), c.lines);
        EXPECT_EQ(f.LastLayout(), "444-1");
        Ui().CloseForm(f);
    }
}

TEST_P(Rep444Test, DetailedLayoutAndThePeriodsName) {
    // One form is confirmed twice, first with nothing ticked and then with the detail and the
    // period set, so the layout and the variable must follow the second state.
    auto& f = Open<TRep444>();
    ASSERT_TRUE(Confirm(f).printed);
    ASSERT_EQ(f.LastVariables().size(), 1u);
    EXPECT_EQ(f.LastVariables()[0].first, "DateName");
    EXPECT_EQ(f.LastVariables()[0].second.ToText(), "");

    Ui().SetChecked(f.cDetailed, true);
    PickMarch5(f);
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_EQ(f.LastLayout(), "444-2");
    EXPECT_EQ(f.LastVariables()[0].second.ToText(), "05-03-2024 05-03-2024");
}

TEST_P(Rep444Test, Refusals) {
    ExpectRefusals<TRep444>({
        {"a period without dates",
         [&](auto& f) {
             // Both boxes are ticked and left empty on purpose: the message about the dates has to
             // win, as they are checked first.
             Ui().SetChecked(f.Dates.C, true);
             Ui().SetChecked(f.Cashier.C, true);
         },
         "Please enter date or date range."},
        {"terminals ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Cashier.C, true); },
         "Please enter cahier number(s)."},
        {"a range of terminals",
         [&](auto& f) {
             // Terminals are given as a list such as 2,3; a range with a hyphen is refused, not
             // expanded.
             Ui().SetChecked(f.Cashier.C, true);
             Ui().SetText(f.Cashier.F, "2-3");
         },
         "No numbers."},
        // Past the box's key filter, as a forged request would put it.
        {"terminals split by a semicolon",
         [&](auto& f) {
             Ui().SetChecked(f.Cashier.C, true);
             Ui().Run([&] { f.Cashier.F.Text = "2;3"; });
         },
         "No numbers."},
    });
}

// Another session sells on terminal 2 between the totals' read and the lines' read; the
// lines still add up to the totals, as of the moment the totals were read.
TEST_P(Rep444Test, TotalsAndLinesAgreeWhileAnotherSessionSells) {
    // The first confirm is there to give LastPrint a print to repeat; its own figures are not
    // looked at.
    auto& f = Open<TRep444>();
    ASSERT_TRUE(Confirm(f).printed);
    tallyra::testing::TScreenSession writer(Session(), false);
    tallyra::testing::InstallShippedLayouts(writer);
    // The sale written in the first round comes after that round's totals were read, so it must be
    // missing there and present in the second: 230, then 255.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const TPrintData data = PrintWithAWriteBetweenReads(f.LastPrint(), writer, [round](db::Connection& db) {
            // The round is added to the number, so the two sales get 101 and 102 and do not
            // collide.
            const TPosDocRow sale{.cashier = 2, .id = 101 + round, .net = Money("25")};
            tallyra::testing::InsertPosDocument(db, sale);
            tallyra::testing::InsertPosLine(db, sale, 1, "A2", Money("1"), Money("25"));
        });
        Currency totals, lines;
        const db::RecordSet& t = data.Rows("dbx");
        for (size_t r = 0; r < t.RowCount(); ++r) totals = totals + t.Value(r, t.FieldIndex("Net_Cost")).AsCurrency();
        const db::RecordSet& l = data.Rows("dby");
        // The lines are added as quantity times price, without a discount, which equals their
        // value here because no line is inserted with one.
        for (size_t r = 0; r < l.RowCount(); ++r)
            lines =
                lines + l.Value(r, l.FieldIndex("Qty")).AsCurrency() * l.Value(r, l.FieldIndex("Price")).AsCurrency();
        // 230 seeded, and each earlier round's sale of 25.
        EXPECT_EQ(totals.ToFixed(2), Currency::Parse(std::to_string(230 + 25 * round))->ToFixed(2));
        // Had the lines been read later than the totals, the sale made in between would put them
        // 25 ahead.
        EXPECT_EQ(lines.ToFixed(2), totals.ToFixed(2));
    }
}

TEST_P(Rep444Test, PrintsInBothLanguages) {
    ExpectPrints<TRep444>(
        "444-1", [](auto&) {},
        [](bool arabic) -> std::vector<std::string> {
            // 110.00 is terminal 1's total over both days, and 230.00 is the three terminals
            // together.
            return {arabic ? "تقرير نهاية اليوم" : "Shift report", "Till 3", "110.00", "230.00"};
        });
    ExpectPrints<TRep444>(
        "444-2",
        [&](auto& f) {
            Ui().SetChecked(f.cDetailed, true);
            PickMarch5(f);
        },
        [](bool arabic) -> std::vector<std::string> {
            // 60.00 is the line of two A1 at 30. With the period on 5 March the grand total is 100
            // + 50 + 70 = 220.00.
            return {arabic ? "سكر" : "Sugar", arabic ? "إجمالي الكاشير" : "Cashier total", "60.00", "220.00",
                    "05-03-2024 05-03-2024"};  // the dates as the session's date boxes show them
        });
}

TALLYRA_DB_ENGINES(Rep444Test);
