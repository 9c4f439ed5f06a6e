// A data form's dataset printed by a report: its rows with their types, on both engines.
#include "common/ReportDataSet.h"

#include <gtest/gtest.h>

#include "lib/AdoTestFixture.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/Report.h"

namespace tallyra {
namespace {

// The fixture supplies conn and Run; TEST_P repeats the tests for the engines that
// TALLYRA_DB_ENGINES lists at the end.
class ReportDataSet : public tallyra::testing::AdoTest {};

TEST_P(ReportDataSet, PrintsTheRowsAndPutsTheCursorBack) {
    Run("CREATE TABLE Lines (Line_id INTEGER PRIMARY KEY, Item_name VARCHAR(40), Price " + Money() + ")");
    Run("INSERT INTO Lines VALUES (1, 'Tea', 12.5); INSERT INTO Lines VALUES (2, 'O''Hara', 0.1); "
        "INSERT INTO Lines VALUES (3, 'Rice', 7)");
    Tx60ADODataSet ds{&conn};
    ds.CommandText = "SELECT Line_id, Item_name, Price FROM Lines ORDER BY Line_id";
    ds.Open();
    // Starting on row 2 makes the restore visible: a report that left the cursor on the first or
    // the last row would fail the final check.
    ds.SetRecNo(2);
    report::Report rep;
    // The template covers three things at once: a field name in another letter case, arithmetic on
    // a typed price (12.5 * 3 = 37.5), and an unknown field, which prints as nothing and leaves
    // the trailing blank in "Tea 37.5 ".
    rep.SetLayout(std::make_shared<const report::Layout>(report::ParseLayout(
        R"(<report version="1" language="en"><page>
             <band kind="masterData" name="M" height="20" source="frxDBDataset1">
               <text name="A" bounds="0 0 300 20">[frxDBDataset1.item_name] [frxDBDataset1.Price * 3] [frxDBDataset1.None]</text>
             </band></page></report>)")));
    {
        // The inner block ends the source's life before RecNo is checked, because its destructor
        // puts the cursor back. From then on the report must not read rows; the prepared pages
        // used below already hold their texts.
        TfrxDBDataset source(ds);
        rep.SetDataSource("frxDBDataset1", &source);
        ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
    }
    std::vector<std::string> texts;
    for (const report::Box& b : rep.Prepared().pages.at(0).boxes) texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Tea 37.5 ", "O'Hara 0.3 ", "Rice 21 "}));
    EXPECT_EQ(ds.RecNo(), 2);
}
// A sum whose first group is whole prints every later group's fraction (the file database
// keeps a whole amount as an integer).
TEST_P(ReportDataSet, PrintsTheFractionsOfCalculatedAmounts) {
    Run("CREATE TABLE Lines (Line_id INTEGER PRIMARY KEY, Item_name VARCHAR(40), Price " + Money() + ")");
    Run("INSERT INTO Lines VALUES (1, 'Tea', 10); INSERT INTO Lines VALUES (2, 'Tea', 20); "
        "INSERT INTO Lines VALUES (3, 'Rice', 60.5); INSERT INTO Lines VALUES (4, 'Salt', 0.25)");
    Tx60ADODataSet ds{&conn};
    // Large counts prices above 15: Tea has 10 and 20, so its Total is 30 and its Large 20, while
    // Salt's 0.25 gives 0. Ordering by the smallest Line_id keeps the whole-number Tea group
    // first, which is the point of the test.
    ds.CommandText =
        "SELECT Item_name, SUM(Price) AS Total, SUM(CASE WHEN Price > 15 THEN Price ELSE 0 END) AS Large "
        "FROM Lines GROUP BY Item_name ORDER BY MIN(Line_id)";
    ds.Open();
    report::Report rep;
    rep.SetLayout(std::make_shared<const report::Layout>(report::ParseLayout(
        R"(<report version="1" language="en"><page>
             <band kind="masterData" name="M" height="20" source="frxDBDataset1">
               <text name="A" bounds="0 0 300 20">[frxDBDataset1.Item_name] [frxDBDataset1.Total] [frxDBDataset1.Large]</text>
             </band></page></report>)")));
    TfrxDBDataset source(ds);
    rep.SetDataSource("frxDBDataset1", &source);
    ASSERT_TRUE(rep.PrepareReport()) << rep.LastError();
    std::vector<std::string> texts;
    for (const report::Box& b : rep.Prepared().pages.at(0).boxes) texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Tea 30 20", "Rice 60.5 60.5", "Salt 0.25 0"}));
}

TALLYRA_DB_ENGINES(ReportDataSet);

}  // namespace
}  // namespace tallyra
