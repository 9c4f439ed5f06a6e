// The receipt's options: the width accepted, the named texts and lines laid out for the
// roll in either direction, and the screen writing the session's layout and the settings.
#include "pos/Reciept_Options.h"

#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/Registries.h"
#include "common/StoredVersions.h"
#include "platform/report/Layout.h"
#include "platform/report/LayoutFile.h"
#include "pos/PosTestSupport.h"
#include "testing/ShippedResources.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {

const fs::path kShipped = tallyra::testing::ShippedResources() / "Reports";

report::Rect BoundsOf(const report::Layout& layout, const std::string& name) {
    for (const report::Band& band : layout.pages.front().bands)
        for (const report::ReportObject& o : band.objects)
            if (o.name == name) return o.bounds;
    ADD_FAILURE() << name;
    return {};
}

}  // namespace

TEST(ReceiptWidth, IsAWholeNumberOfMillimetresFrom40To120) {
    for (const char* bad : {"8a", "0", "500", "", "39", "121", "-80", "8 0"})
        EXPECT_FALSE(ParseReceiptWidth(bad)) << bad;
    for (int good : {40, 58, 80, 120}) EXPECT_EQ(ParseReceiptWidth(std::to_string(good)), good);
}

TEST(ReceiptLayout, NamedTextsAndLinesFitTheRollInBothDirections) {
    struct TCase {
        int width;
        const char* name;
        double left, boxWidth;  // right to left
    } const cases[] = {
        {80, "mHeader1", 10, 282},  {80, "mFooter3", 10, 282}, {80, "Line2", 10, 282},     {80, "mfTotal", 10, 141},
        {80, "mfhTotal", 151, 141}, {80, "mfCasher", 10, 188}, {80, "mfhCasher", 198, 94}, {80, "mTotal", 10, 53},
        {80, "mQty", 63, 35},       {80, "mPrice", 98, 53},    {80, "mItem", 151, 141},    {80, "mDisc", 10, 53},
        {80, "mhDisc", 151, 141},   {58, "mTotal", 10, 37},    {58, "mQty", 47, 25},       {58, "mPrice", 72, 37},
        {58, "mItem", 109, 100},    {58, "mHeader2", 10, 199},
    };
    for (bool rightToLeft : {true, false}) {
        for (const TCase& c : cases) {
            report::Layout layout = report::LoadLayoutFile(kShipped / (rightToLeft ? "443.fr3" : "443e.fr3"));
            LayoutReceiptPage(layout, c.width, rightToLeft);
            const report::Rect b = BoundsOf(layout, c.name);
            const double usable = c.width == 80 ? 282 : 199;
            EXPECT_EQ(b.left, rightToLeft ? c.left : 20 + usable - c.left - c.boxWidth) << c.name << " " << c.width;
            EXPECT_EQ(b.width, c.boxWidth) << c.name;
            EXPECT_EQ(layout.pages.front().setup.widthMm, c.width);
        }
    }
    // The shipped English file is the 80 mm layout already; the others keep their places.
    const report::Layout shipped = report::LoadLayoutFile(kShipped / "443e.fr3");
    report::Layout relaid = shipped;
    LayoutReceiptPage(relaid, 80, false);
    EXPECT_EQ(report::LayoutToXml(relaid), report::LayoutToXml(shipped));
    // A named text whose top is not whole ends the layout before anything is changed.
    report::Layout broken = shipped;
    for (report::Band& band : broken.pages.front().bands)
        for (report::ReportObject& o : band.objects)
            if (o.name == "mQty") o.bounds.top = 2.5;
    EXPECT_THROW(LayoutReceiptPage(broken, 58, false), std::runtime_error);
}

class RecieptOptionsTest : public tallyra::testing::PosTest {};

TEST_P(RecieptOptionsTest, DefaultRewritesTheSessionsLayoutAndKeepsTheOptions) {
    Ui().Run([] { CallRegisteredProc("RecieptSetupOptions"); });
    auto* f = dynamic_cast<TRecieptOptions*>(tallyra::testing::ShownForm(Module(), "Reciept_Options"));
    ASSERT_NE(f, nullptr);
    const fs::path english = fs::path(Module().FilesPath) / "Reports" / "443e.fr3";
    // A fresh installation opens on the common 80 mm roll, a width the screen accepts.
    EXPECT_EQ(f->edWidth.Text(), "80");
    // A width that is no whole number of millimetres from 40 to 120 writes nothing.
    Type(Ui(), f->edWidth, "8a");
    EXPECT_EQ(TakeMessage(), "The text holds characters this box does not take.");
    for (const char* bad : {"0", "500"}) {
        Type(Ui(), f->edWidth, bad);
        Ui().Click(f->btnPreview);
        EXPECT_EQ(TakeMessage(), "Invalid receipt width: a whole number of millimetres from 40 to 120.");
        EXPECT_FALSE(fs::exists(english));
    }
    Type(Ui(), f->edWidth, "58");
    Type(Ui(), f->edHeader1, "Tallyra Market");
    Type(Ui(), f->edFooter3, "Thank you");
    Ui().Click(f->btnPreview);
    ASSERT_EQ(TakeMessage(), "");
    ASSERT_TRUE(fs::exists(english));
    EXPECT_EQ(report::LoadLayoutFile(english).pages.front().setup.widthMm, 58);
    TAppSetupDataRec stored;
    LoadSettings(Conn(), 2, stored, {});
    EXPECT_EQ(stored.RecieptInfo.rWidth, 58);
    EXPECT_EQ(stored.RecieptInfo.Header1, "Tallyra Market");
    EXPECT_EQ(stored.RecieptInfo.Footer3, "Thank you");
    // Default: 80 mm again, the shipped file's places.
    Ui().Click(f->btnDefault);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(f->edWidth.Text(), "80");
    EXPECT_EQ(report::LayoutToXml(report::LoadLayoutFile(english)),
              report::LayoutToXml(report::LoadLayoutFile(kShipped / "443e.fr3")));
    // An Arabic session rewrites its own language's file.
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff({}, 3, "sara");
    tallyra::testing::InstallShippedLayouts(arabic);
    auto& g = arabic.Open<TRecieptOptions>();
    arabic.Ui().Click(g.btnDefault);
    EXPECT_EQ(TakeMessage(arabic.Ui()), "");
    EXPECT_TRUE(fs::exists(fs::path(arabic.Module().FilesPath) / "Reports" / "443.fr3"));
}

// Save and Preview write the settings and the session's layout, as Default does: each asks
// for the screen's Edit right as it stands when pressed. Taken while the screen is open, the
// right stops all three and nothing is written.
TEST_P(RecieptOptionsTest, TheEditRightTakenWhileTheScreenIsOpenStopsEveryWrite) {
    Ui().Run([] { CallRegisteredProc("RecieptSetupOptions"); });
    auto* f = dynamic_cast<TRecieptOptions*>(tallyra::testing::ShownForm(Module(), "Reciept_Options"));
    ASSERT_NE(f, nullptr);
    const fs::path english = fs::path(Module().FilesPath) / "Reports" / "443e.fr3";
    Type(Ui(), f->edWidth, "58");
    Type(Ui(), f->edHeader1, "Tallyra Market");
    Conn().Db().Execute(
        "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Reciept_Options', ?)",
        {1 | 2 | 8});
    RaiseStoredVersion(Conn().Db(), TStoredVersion::Accounts);
    for (ui::TUniButton* write : {&f->btnSave, &f->btnPreview, &f->btnDefault}) {
        SCOPED_TRACE(write->Name());
        Ui().Click(*write);
        EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to edit.");
        EXPECT_FALSE(fs::exists(english));
        TAppSetupDataRec stored;
        LoadSettings(Conn(), 2, stored, {});
        EXPECT_NE(stored.RecieptInfo.Header1, "Tallyra Market");
        EXPECT_NE(stored.RecieptInfo.rWidth, 58);
    }
    EXPECT_EQ(f->edWidth.Text(), "58") << "the entry stays as typed";
}

TALLYRA_DB_ENGINES(RecieptOptionsTest);
