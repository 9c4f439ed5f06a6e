// The area tree: rows in tree order with their depth and whether areas hang below them,
// orphans at the top, a loop of parents printed once after the tree and logged, the depth
// shown as indentation from the reading side, Arabic read back as typed, and a deep tree
// walked without recursion.
#include "reports/Rep400_AreaTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/AppLog.h"
#include "platform/rtl/Text.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class AreaTreePrint : public PrintTest {
protected:
    // Three levels under Riyadh, Jeddah with one, Makkah with no parent at all, Abha whose
    // parent is gone, 40 and 41 each other's parent with 42 below 41, and 50 its own parent.
    void SeedTree() {
        Db().Execute(
            "Insert Into Areas (Area_id, Area_name, Parent_id) Values (1, 'الرياض', 0), (2, 'جدة', 0), "
            "(10, 'العليا', 1), (11, 'الملز', 1), (100, 'حي النخيل', 10), (20, 'الحمراء', 2), "
            "(5, 'مكة', Null), (30, 'أبها', 99), (40, 'حلقة أ', 41), (41, 'حلقة ب', 40), (42, 'تحت الحلقة', 41), "
            "(50, 'ذاتي', 50)");
    }
    // "id:CurLevel:HasItems" of every row the print reads, in order.
    std::string TreeRows() {
        std::string rows;
        Ui().Run([&] {
            const std::optional<TPrintData> data = ReadPrintData(Rep400Print());
            ASSERT_TRUE(data);
            const db::RecordSet& r = data->Rows("db");
            for (size_t i = 0; i < r.RowCount(); ++i)
                rows += (rows.empty() ? "" : " ") + r.Value(i, "Area_id").AsString() + ":" +
                        r.Value(i, "CurLevel").AsString() + ":" + (r.Value(i, "HasItems").AsBool() ? "1" : "0");
        });
        return rows;
    }
    static std::string BoxText(const report::PreparedReport& pages, const std::string& name) {
        for (const report::PageOut& page : pages.pages)
            for (const report::Box& b : page.boxes)
                if (b.name == name) return b.text;
        return "";
    }
    std::string AppLog() {
        std::string text;
        Ui().Run([&] {
            std::ifstream in(AppLogFile());
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
        });
        return text;
    }
};

TEST_P(AreaTreePrint, TreeOrderDepthAndItemsWithOrphansAndLoops) {
    SeedTree();
    EXPECT_EQ(TreeRows(), "1:0:1 10:1:1 100:2:0 11:1:0 2:0:1 20:1:0 5:0:0 30:0:0 41:0:1 42:1:0 40:0:0 50:0:0");
    EXPECT_NE(AppLog().find("the parents of areas 41, 40, 50 run in a loop"), std::string::npos) << AppLog();
}

TEST_P(AreaTreePrint, DepthIndentsFromTheReadingSideAndArabicReadsAsTyped) {
    SeedTree();
    const int levels[] = {0, 1, 2, 1, 0, 1, 0, 0, 0, 1, 0, 0};
    const bool items[] = {true, true, false, false, true, false, false, false, true, false, false, false};
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        const auto pages = PreparePrint(Rep400Print);
        ASSERT_TRUE(pages);
        std::vector<const report::Box*> names;
        for (const report::Box& b : pages->pages.at(0).boxes)
            if (b.name == "Zone" || b.name == "City") names.push_back(&b);
        ASSERT_EQ(names.size(), std::size(levels));
        // The start edge: the left in English, the right in Arabic.
        auto start = [&](const report::Box* b) { return arabic ? -b->bounds.Right() : b->bounds.left; };
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_DOUBLE_EQ(start(names[i]) - start(names[0]), 24.0 * levels[i]) << i;
            EXPECT_EQ(names[i]->name == "Zone", items[i]) << i;  // areas with areas below in bold
        }
        EXPECT_EQ(BoxText(*pages, "Count"), "12");

        const TPrintRun run = RunPrint(PrintRep400);
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* shown : {"حي النخيل", "تحت الحلقة", "الرياض", "100"})
            EXPECT_NE(run.text.find(shown), std::string::npos) << shown << "\n" << run.text;
        for (char16_t c : Utf8ToUtf16(run.text))
            ASSERT_FALSE(c >= 0xFB50 && c <= 0xFEFF) << "presentation form " << int(c);
    }
}

// 5,000 areas, one chain of them 1,000 deep.
TEST_P(AreaTreePrint, ADeepTreePrintsWhole) {
    for (int from = 1; from <= 5000; from += 500) {
        std::string sql = "Insert Into Areas (Area_id, Area_name, Parent_id) Values ";
        for (int id = from; id < from + 500; ++id) {
            const int parent = id <= 1000 ? id - 1 : (id * 7) % 1000 + 1;
            sql += (id == from ? "" : ", ") + ("(" + std::to_string(id) + ", 'Area " + std::to_string(id) + "', ") +
                   std::to_string(parent) + ")";
        }
        Db().Execute(sql);
    }
    const std::string rows = TreeRows();
    EXPECT_EQ(rows.rfind("1:0:1 2:1:1 3:2:1", 0), 0u);
    EXPECT_NE(rows.find(" 1000:999:"), std::string::npos);
    const TPrintRun run = RunPrint(PrintRep400);
    ASSERT_TRUE(run.printed) << run.message;
    size_t printed = 0;
    for (size_t at = 0; (at = run.text.find("Area ", at)) != std::string::npos; ++at) ++printed;
    EXPECT_EQ(printed, 5000u);
}

TALLYRA_DB_ENGINES(AreaTreePrint);

}  // namespace
