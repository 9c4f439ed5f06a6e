// The three lists printed whole, without criteria: the area tree, the sales
// representatives and the drivers. Each refuses as it must, prints nothing from an empty
// table, runs from its catalogue leaf and its command, and its layout reads only what its
// print gives, in both languages.
#include <gtest/gtest.h>

#include "common/Registries.h"
#include "reports/PrintTestSupport.h"
#include "reports/Rep400_AreaTree.h"
#include "reports/Rep405_CommList.h"
#include "reports/Rep427_DriversList.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

struct TList {
    const char* screenKey;
    bool shown;  // a refused right is told
    const char* entry;
    const char* command;  // "" for none that prints
    std::function<bool()> print;
    std::function<TDocumentPrint()> describe;
    const char* text;  // in its English PDF
};

const std::vector<TList>& Lists() {
    static const std::vector<TList> lists{
        {"Rep400_AreaTree", false, "PrintRep400", "", PrintRep400, Rep400Print, "Zones & Cities"},
        {"Rep405_CommList", true, "PrintRep405", "PrintRep405", PrintRep405, Rep405Print, "Khalid Omar"},
        {"Rep427_DriversList", false, "PrintRep427", "PrintRep427", PrintRep427, Rep427Print, "Saeed Ali"},
    };
    return lists;
}

class DirectLists : public PrintTest {
protected:
    void Seed() {
        Db().Execute("Insert Into Areas (Area_id, Area_name, Parent_id) Values (1, 'الرياض', 0), (2, 'العليا', 1)");
        Db().Execute(
            "Insert Into Commissary (Comm_id, Comm_name, Amount, Rate, Deal_type) Values (1, 'Khalid Omar', 500, 2, "
            "0)");
        Db().Execute("Insert Into Drivers (Driver_id, Driver_name) Values (1, 'Saeed Ali')");
    }
    // A routine that shows what it prints: the PDF's text, or "" when none was shown.
    std::string PrintedBy(const std::function<void()>& routine) {
        return RunPrint([&] {
                   routine();
                   return true;
               })
            .text;
    }
};

TEST_P(DirectLists, RefusalsEmptyTablesAndEveryWayIn) {
    for (const TList& l : Lists()) {
        SCOPED_TRACE(l.screenKey);
        const TPrintRun empty = RunPrint(l.print);
        EXPECT_FALSE(empty.printed);
        EXPECT_EQ(empty.message, "No records.");
        EXPECT_TRUE(empty.pdf.empty());
    }
    Seed();
    for (const TList& l : Lists()) {
        SCOPED_TRACE(l.screenKey);
        LoginStaff();
        const TPrintRun run = RunPrint(l.print);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(run.message, "");
        EXPECT_NE(run.text.find(l.text), std::string::npos) << run.text;
        // The catalogue's leaf and the screens' command print the same list.
        EXPECT_NE(PrintedBy([&] { FindReportEntry(l.entry)->Routine(); }).find(l.text), std::string::npos);
        if (*l.command) {
            EXPECT_NE(PrintedBy([&] { CallRegisteredProc(l.command); }).find(l.text), std::string::npos);
        }

        LoginStaff({{l.screenKey, false, true, true, true}});
        const TPrintRun refused = RunPrint(l.print);
        EXPECT_FALSE(refused.printed);
        EXPECT_TRUE(refused.pdf.empty());
        EXPECT_EQ(refused.message, l.shown ? "You do not have permission to do this task" : "");
        EXPECT_EQ(PrintedBy([&] { FindReportEntry(l.entry)->Routine(); }), "");
    }
    // Refusals and empty tables in Arabic.
    Language(true);
    LoginStaff({{"Rep405_CommList", false, true, true, true}});
    EXPECT_EQ(RunPrint(PrintRep405).message, "ليس لديك الصلاحية لعمل هذه الوظيفة");
    LoginStaff();
    Db().Execute("Delete From Drivers");
    EXPECT_EQ(RunPrint(PrintRep427).message, "لا توجد سجلات.");
}

// "PrintRep400_" answers the right alone and never prints.
TEST_P(DirectLists, TheAreaTreesCommandOnlyAnswersTheRight) {
    Seed();
    bool allowed = false;
    const TPrintRun run = RunPrint([&] {
        allowed = PrintRep400_();
        CallRegisteredProc("PrintRep400_");
        return true;
    });
    EXPECT_TRUE(allowed);
    EXPECT_TRUE(run.pdf.empty());
    EXPECT_EQ(run.message, "");
    LoginStaff({{"Rep400_AreaTree", false, true, true, true}});
    Ui().Run([&] { allowed = PrintRep400_(); });
    EXPECT_FALSE(allowed);
}

TEST_P(DirectLists, LayoutsReadOnlyWhatTheirPrintsGive) {
    Seed();
    for (bool arabic : {true, false})
        for (const TList& l : Lists()) EXPECT_EQ(LayoutContractFaults(l.describe, arabic), "") << l.screenKey;
}

TALLYRA_DB_ENGINES(DirectLists);

}  // namespace
