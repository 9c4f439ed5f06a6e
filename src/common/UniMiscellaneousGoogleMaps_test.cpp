/*
 * Drives the map picker through a simulated client and checks the texts its callback receives.
 * Each test writes a map section to the ini file, opens the dialog in a new session and sends it
 * clicks, cell selections and value changes.
 */
#include "common/UniMiscellaneousGoogleMaps.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/AppLog.h"
#include "platform/ui/UiTester.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class MapPicker : public ::testing::Test {
protected:
    // May be called again within a test: the new tester replaces the old one and its session, so
    // form is fetched anew. The recorded calls and results are not reset.
    void Open(const std::string& mapSection, bool arabic = false) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the dialog reads it.
        std::ofstream(Folders().iniFile) << "[Map]\n" << mapSection;
        t = std::make_unique<TUiTester>(
            PlainSession(TSessionStart{"1.2.3.4", folder / "c"}, arabic));
        // ShowMapPicker needs a current session, hence the call inside Run.
        t->Run([&] {
            ShowMapPicker([this](TUniMiscellaneousGoogleMaps& f, TModalResult r) {
                ++calls;
                result = r;
                lat = f.PickedLatitude;
                lng = f.PickedLongitude;
            });
            form = &t->Session().Form<TUniMiscellaneousGoogleMaps>();
        });
    }
    // Declared before log, which takes its path, and before t, so that the session is destroyed
    // while the folder still exists.
    tallyra::testing::ProgramFolderScope folder;
    TAppLogFolderScope log{folder.path()};
    std::unique_ptr<TUiTester> t;
    TUniMiscellaneousGoogleMaps* form = nullptr;
    int calls = 0;
    TModalResult result = mrNone;
    std::string lat, lng;
};

// Hybrid and terrain are left out on purpose: the tests need types without an address.
const char* kTiles =
    "TileUrl=http://127.0.0.1:9/{z}/{x}/{y}.png\nSatelliteUrl=https://sat.example.com/{z}/{x}/{y}.jpg\n";

}  // namespace

TEST_F(MapPicker, OkAtOnceGivesRiyadhToFourDecimals) {
    Open(kTiles);
    EXPECT_EQ(form->UniMap1.Zoom(), 8);
    EXPECT_NEAR(form->UniMap1.Latitude(), 24.774265, 1e-9);
    t->Click(form->btnOk);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(lat, "24.7743");
    EXPECT_EQ(lng, "46.7386");
}

TEST_F(MapPicker, ClicksCitiesAndCancel) {
    Open(kTiles, true);
    EXPECT_EQ(form->ClientDataSet1.Get(4, "City").AsString(), "الدمام");
    t->SelectCell(form->UniDBGrid1, 4, 0);  // Dammam
    EXPECT_EQ(form->UniLabel1.Caption(), "Latitude: 26.3993,  Longitude: 49.9844");
    EXPECT_NEAR(form->UniMap1.Longitude(), 49.98436, 1e-9);

    t->Send(form->UniMap1, "mapClick", {{"lat", "21.123456789012"}, {"lng", "39.98765432101"}});
    EXPECT_EQ(form->UniLabel1.Caption(), "Latitude: 21.123456789012,  Longitude: 39.98765432101");
    // The longitude is no number, so the earlier point must survive; the OK further down still
    // returns 21.123456789012.
    t->Send(form->UniMap1, "mapClick", {{"lat", "21.1"}, {"lng", "javascript:1"}});  // ignored, logged
    std::ifstream logFile(AppLogFile());
    std::string logText((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_NE(logText.find("map click outside the map"), std::string::npos);

    // Pan and zoom are the dialog's own state.
    const double before = form->UniMap1.Longitude();
    t->Click(form->btnRight);
    EXPECT_GT(form->UniMap1.Longitude(), before);
    t->SetValue(form->UniTrackBar1, {{"pos", 9}});
    t->Send(form->UniTrackBar1, "change");
    EXPECT_EQ(form->UniMap1.Zoom(), 9);
    EXPECT_EQ(form->UniSpinEdit1.Text(), "9");
    t->SetValue(form->UniTrackBar1, {{"pos", 15}});  // past the slider's end: refused
    t->Send(form->UniTrackBar1, "change");
    EXPECT_EQ(form->UniMap1.Zoom(), 9);
    t->SetText(form->UniSpinEdit1, "14");
    t->Change(form->UniSpinEdit1);
    EXPECT_EQ(form->UniMap1.Zoom(), 14);
    EXPECT_EQ(form->UniTrackBar1.Position(), 14);
    // Types without an address are disabled; one with an address can be chosen.
    EXPECT_FALSE(form->btnHybrid.Enabled());
    t->Click(form->btnSatellite);
    EXPECT_EQ(form->UniMap1.Kind(), mkSatellite);

    t->Click(form->btnOk);
    EXPECT_EQ(lat, "21.123456789012");
    EXPECT_EQ(lng, "39.98765432101");

    // The new form has had no OK, so the callback overwrites the old latitude with an empty text.
    Open(kTiles);
    t->Click(form->btnCancel);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(lat, "");
}

TEST_F(MapPicker, WithoutAnAddressTheCitiesStillWork) {
    Open("TileUrl=javascript:alert(1)\n");
    // The fallback "x" makes a missing property fail, where an empty fallback would pass
    // unnoticed.
    EXPECT_EQ(t->Client(form->UniMap1).value("tiles", "x"), "");
    EXPECT_EQ(t->Client(form->UniMap1).value("noaddr", ""), "The map cannot be shown: no map address is set.");
    EXPECT_FALSE(form->btnRoadmap.Enabled());
    // Row 1 is Taif: 21.437273 and 40.512714 come back rounded to four decimals.
    t->SelectCell(form->UniDBGrid1, 1, 0);
    t->Click(form->btnOk);
    EXPECT_EQ(lat, "21.4373");
    EXPECT_EQ(lng, "40.5127");
}
