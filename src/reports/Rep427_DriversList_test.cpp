// The drivers' list, printed from the drivers' screen: every driver with the remarks and
// whether still active; without the list's right the button does nothing and says nothing.
#include "reports/Rep427_DriversList.h"

#include <gtest/gtest.h>

#include "masterdata/Driver_Edit.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class DriversListPrint : public PrintTest {};

TEST_P(DriversListPrint, PrintedFromTheScreenUnlessRefused) {
    Db().Execute(
        "Insert Into Drivers (Driver_id, Driver_name, Remarks, Is_active) Values (1, 'سعيد الغامدي', 'نوبة ليلية', 1), "
        "(2, 'Tom O''Brien', Null, 0)");
    Language(true);
    TDriverEdit* f = nullptr;
    Ui().Run([&] { f = &OpenDriverEdit(); });
    ASSERT_NE(f, nullptr);
    TPrintRun run = ClickPrint(f->btnPrint);
    ASSERT_TRUE(run.printed) << run.message;
    for (const char* shown : {"قوائم السائقين", "سعيد الغامدي", "نوبة ليلية", "Tom O'Brien"})
        EXPECT_NE(run.text.find(shown), std::string::npos) << shown << "\n" << run.text;
    // Only the first driver is still active.
    EXPECT_EQ(run.text.find("نعم"), run.text.rfind("نعم")) << run.text;
    EXPECT_NE(run.text.find("نعم"), std::string::npos) << run.text;

    LoginStaff({{"Rep427_DriversList", false, true, true, true}});
    run = ClickPrint(f->btnPrint);
    EXPECT_FALSE(run.printed);
    EXPECT_EQ(run.message, "");
}

TALLYRA_DB_ENGINES(DriversListPrint);

}  // namespace
