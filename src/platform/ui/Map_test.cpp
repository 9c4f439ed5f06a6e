/*
 * Checks the map's two text functions with tables of cases, and the widget through a form in a
 * session driven by TUiTester. The form records accepted and rejected clicks for the test to
 * count. The session test is one sequence whose later steps build on the state left by earlier
 * ones: panning, clamping, choosing a kind, clicking, then taking a view from the browser.
 */
#include "platform/ui/Map.h"

#include <gtest/gtest.h>

#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra::ui;

namespace {

// Only the first and third kinds have an address, so the tests can see SetKind refuse one kind and
// accept another.
struct TMapForm : TUniForm {
    explicit TMapForm(TUniSession& s) : TUniForm(s, "MapForm") {
        map.SetTiles({.urls = {"https://{s}.tiles.example.org/{z}/{x}/{y}.png", "",
                               "http://127.0.0.1:8080/sat/{z}/{x}/{y}.jpg", ""}});
        map.OnMapClick = [this](double lat, double lng, const std::string& latText, const std::string&) {
            clicks.push_back({lat, lng});
            lastText = latText;
        };
        map.OnRejectedClick = [this](const std::string& why) { rejected.push_back(why); };
    }
    TUniMap map{*this, "map"};
    std::vector<std::pair<double, double>> clicks;
    std::string lastText;
    std::vector<std::string> rejected;
};

}  // namespace

TEST(Map, TileOriginsForThePagePolicy) {
    struct Case {
        const char* url;
        const char* origin;
    };
    // The port is kept and the path dropped. The empty results cover other schemes, characters the
    // host pattern lacks (a semicolon, a quote) and an empty template.
    const Case cases[] = {
        {"https://tiles.example.com/{z}/{x}/{y}.png", "https://tiles.example.com"},
        {"https://{s}.tile.example.org/{z}/{x}/{y}.png", "https://*.tile.example.org"},
        {"http://127.0.0.1:8080/t/{z}/{x}/{y}.png", "http://127.0.0.1:8080"},
        {"javascript:alert(1)", ""},
        {"https://evil.example.com; script-src *", ""},
        {"https://a.example.com'/x", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MapTileOrigin(c.url), c.origin) << c.url;
}

TEST(Map, CoordinatesAsTheBrowserWritesThem) {
    struct Case {
        const char* text;
        double limit;
        bool ok;
        double value;
    };
    // 180 shows that the limit itself is accepted, and 1e1 that an exponent is read. NaN, "12,5",
    // " 12" and 0x10 fail the pattern before any conversion.
    const Case cases[] = {
        {"24.774265123456", 90, true, 24.774265123456},
        {"-33.5", 90, true, -33.5},
        {"180", 180, true, 180},
        {"1e1", 90, true, 10},
        {"90.0001", 90, false, 0},
        {"-181", 180, false, 0},
        {"NaN", 90, false, 0},
        {"Infinity", 180, false, 0},
        {"", 90, false, 0},
        {"12,5", 90, false, 0},
        {" 12", 90, false, 0},
        {"0x10", 90, false, 0},
        {"1e400", 180, false, 0},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(ParseCoordinate(c.text, c.limit, v), c.ok) << c.text;
        // A refused text leaves v alone, so the value column counts only for accepted ones.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Map, ViewStateClicksAndTamperedValues) {
    tallyra::testing::TempDir dir;
    TUiTester t(PlainSession(TSessionStart{"1.2.3.4", dir / "c"}));
    auto& f = t.Open<TMapForm>();
    // The default kind has an address, so SetTiles keeps it, and the template reaches the client
    // with {s} still unexpanded.
    EXPECT_EQ(t.Client(f.map).value("tiles", ""), "https://{s}.tiles.example.org/{z}/{x}/{y}.png");

    // Panning by pixels at zoom 1: the world is 512 pixels wide.
    t.Run([&] {
        f.map.SetCenter(0, 0);
        f.map.SetZoom(1);
        f.map.PanBy(25, 0);
    });
    // Longitude 0 lies at pixel 256, so the pan ends at 281 of 512, which is 17.578125 degrees.
    EXPECT_NEAR(f.map.Longitude(), 25 * 360.0 / 512, 1e-9);
    EXPECT_NEAR(f.map.Latitude(), 0, 1e-9);
    // A negative dy moves the centre up, to the north, so latitude rises; the opposite pan then
    // returns it to the equator within rounding.
    t.Run([&] { f.map.PanBy(0, -25); });
    EXPECT_GT(f.map.Latitude(), 0);
    t.Run([&] { f.map.PanBy(0, 25); });
    EXPECT_NEAR(f.map.Latitude(), 0, 1e-9);
    t.Run([&] {
        // 89 lies beyond the projection and is clamped, 190 wraps to -170, and zoom 20 is held at
        // 14.
        f.map.SetCenter(89, 190);
        f.map.SetZoom(20);
    });
    EXPECT_NEAR(f.map.Latitude(), 85.0511, 1e-4);
    EXPECT_NEAR(f.map.Longitude(), -170, 1e-9);
    EXPECT_EQ(f.map.Zoom(), TUniMap::kMaxZoom);
    EXPECT_EQ(t.Client(f.map).value("zoom", 0), TUniMap::kMaxZoom);

    // A type without an address cannot be chosen.
    bool hybrid = true, satellite = false;
    // Both flags start as the opposite of what is expected, so the checks would fail if the calls
    // did not run.
    t.Run([&] {
        hybrid = f.map.SetKind(mkHybrid);
        satellite = f.map.SetKind(mkSatellite);
    });
    EXPECT_FALSE(hybrid);
    EXPECT_TRUE(satellite);
    EXPECT_EQ(t.Client(f.map).value("tiles", ""), "http://127.0.0.1:8080/sat/{z}/{x}/{y}.jpg");

    // Coordinates are sent as text, and the handler passes the browser's own digits on beside the
    // parsed numbers.
    t.Send(f.map, "mapClick", {{"lat", "21.4372731234"}, {"lng", "40.5127"}});
    ASSERT_EQ(f.clicks.size(), 1u);
    EXPECT_EQ(f.lastText, "21.4372731234");
    // A latitude over 90, a longitude under -180, a word and two empty texts: each must add one
    // rejection and no click.
    for (auto [lat, lng] : {std::pair{"95", "40"}, {"21", "-200"}, {"abc", "40"}, {"", ""}})
        t.Send(f.map, "mapClick", {{"lat", lat}, {"lng", lng}});
    EXPECT_EQ(f.clicks.size(), 1u);
    EXPECT_EQ(f.rejected.size(), 4u);

    // The view the user dragged to comes back as the widget's value, checked.
    t.SetValue(f.map, {{"lat", 10.5}, {"lng", 20.25}, {"zoom", 5}});
    t.Send(f.map, "view");
    EXPECT_DOUBLE_EQ(f.map.Latitude(), 10.5);
    EXPECT_EQ(f.map.Zoom(), 5);
    // Zoom 99 makes ApplyValue refuse the whole value, so the zoom of 5 from the previous view
    // stays.
    t.SetValue(f.map, {{"lat", 10.5}, {"lng", 20.25}, {"zoom", 99}});
    t.Send(f.map, "view");
    EXPECT_EQ(f.map.Zoom(), 5);
}
