/*
 * Runs a modal dialog in which a point is chosen by selecting a city row or clicking the map, and
 * is handed back as two texts. Both routes end in SetPoint, which keeps the point chosen so far;
 * OK copies it to the Picked fields before the caller's callback reads them. UniMap1 holds the
 * zoom and the map type, and the slider, spin box and type buttons are set again from it after a
 * change.
 */
#include "common/UniMiscellaneousGoogleMaps.h"

#include <array>
#include <stdexcept>

#include "common/AppLog.h"
#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Session.h"

namespace tallyra {
namespace {

struct TCity {
    const char* arabic;
    const char* english;
    double latitude, longitude;
};
// The order here is the grid's row order: the first entry is the point the dialog opens on, so OK
// without another choice returns it.
constexpr std::array<TCity, 5> kCities{{
    {"الرياض", "Riyadh", 24.774265, 46.738586},
    {"الطائف", "Taif", 21.437273, 40.512714},
    {"ينبع", "Yanbu", 24.186848, 38.026428},
    {"حفر الباطن", "Hafar Al Batin", 28.446959, 45.948944},
    {"الدمام", "Dammam", 26.39925, 49.98436},
}};

// The ini keys of the four map types, in the order of ui::TMapKind.
constexpr std::array<const char*, ui::kMapKinds> kTileKeys{"TileUrl", "HybridUrl", "SatelliteUrl", "TerrainUrl"};

std::string Bi(bool arabic, const char* a, const char* e) { return arabic ? a : e; }

}  // namespace

ui::TMapTiles ReadMapTiles() {
    ui::TMapTiles tiles;
    for (int k = 0; k < ui::kMapKinds; ++k) {
        // The index k selects both the ini key and the url slot, so the two orders must stay
        // equal. A missing key leaves an empty address.
        std::string url = TrimCopy(ReadIni("Map", kTileKeys[k], ""));
        // An address the page policy could not admit would only show broken tiles.
        if (!url.empty() && ui::MapTileOrigin(url).empty()) {
            // Clearing the address makes a refused one equal to a missing key; the log line names
            // the key without repeating the address.
            WriteAppLog(std::string("Map: the address of ") + kTileKeys[k] + " is not an http or https address");
            url.clear();
        }
        tiles.urls[k] = url;
    }
    tiles.attribution = ReadIni("Map", "Attribution", "");
    return tiles;
}

TUniMiscellaneousGoogleMaps::TUniMiscellaneousGoogleMaps(ui::TUniSession& session)
    : TUniForm(session, "UniMiscellaneousGoogleMaps") {
    const bool arabic = session.RTL();
    SetClientSize(760, 516);
    // The Column entries name grid columns 0 to 2 before AddColumn creates them; InitUniForm
    // receives Setup once they exist, so keep it behind those calls.
    Setup.Caption(*this, "تحديد موقعى", "Get My Location")
        .Caption(FormCap, "تحديد موقعى", "Get My Location")
        .Text([this](const std::string& hint) { FormCap.Hint = hint; }, "Get My Location", "تحديد موقعى")
        .Caption(btnOk, "موافق", "OK")
        .Text([this](const std::string& hint) { btnOk.Hint = hint; }, "OK", "موافق")
        .Caption(btnCancel, "اهمال", "Cancel")
        .Text([this](const std::string& hint) { btnCancel.Hint = hint; }, "Cancel", "اهمال")
        .Caption(UniLabel1, "اضغط على الخريطة", "Click on map!")
        .Column(UniDBGrid1, 0, "المدينة", "City")
        .Column(UniDBGrid1, 1, "خط الطول", "Longitude")
        .Column(UniDBGrid1, 2, "خط العرض", "Latitude")
        .Text([this](const std::string& t) { UniMap1.NoAddressText = t; },
              "لا يمكن عرض الخريطة: لم يحدد عنوان الخريطة فى الاعدادات.",
              "The map cannot be shown: no map address is set.")
        .Text([this](const std::string& t) { UniMap1.NoNetworkText = t; },
              "لا يمكن تحميل الخريطة: تأكد من الاتصال بالشبكة.",
              "The map cannot be loaded: check the network connection.");

    FormCap.Align = ui::alTop;
    FormCap.Height = 30;

    ToolBar.Align = ui::alBottom;
    ToolBar.Height = 40;
    btnOk.SetBounds(8, 6, 100, 28);
    btnOk.Default = true;
    // The copy comes before the modal result because the callback reads the Picked fields. Cancel
    // copies nothing, so a caller must test for mrOk.
    btnOk.OnClick = [this] {
        PickedLatitude = CurrentLatitude;
        PickedLongitude = CurrentLongitude;
        SetModalResult(ui::mrOk);
    };
    btnCancel.SetBounds(116, 6, 100, 28);
    btnCancel.Cancel = true;
    btnCancel.ModalResult = ui::mrCancel;

    pnlSide.Align = ui::alRight;
    pnlSide.Width = 244;
    pnlSide.Border = false;
    // Pan steps in pixels and button positions; y grows downwards, so up is negative. The four
    // form a cross: left ends at 8 + 34 = 42, up and down start at 44 and end at 78, right starts
    // at 80.
    const struct {
        ui::TUniButton* button;
        const char* caption;
        int dx, dy, x, y;
    } pans[] = {{&btnLeft, "\u2190", -kPanStep, 0, 8, 38},
                {&btnRight, "\u2192", kPanStep, 0, 80, 38},
                {&btnUp, "\u2191", 0, -kPanStep, 44, 6},
                {&btnDown, "\u2193", 0, kPanStep, 44, 70}};
    for (const auto& p : pans) {
        p.button->SetBounds(p.x, p.y, 34, 28);
        p.button->Caption = p.caption;
        // The steps are captured by value, since the pans table is gone once the constructor
        // returns.
        p.button->OnClick = [this, dx = p.dx, dy = p.dy] { UniMap1.PanBy(dx, dy); };
    }
    // The zoom: a vertical slider from 0 to 14 and a spin box, each following the other.
    UniTrackBar1.SetBounds(124, 6, 28, 92);
    UniTrackBar1.Vertical = true;
    UniTrackBar1.Min = 0;
    UniTrackBar1.Max = ui::TUniMap::kMaxZoom;
    // ShowZoom reads the zoom back from the map, so both controls show what the map holds, not
    // what was entered.
    UniTrackBar1.OnChange = [this] {
        UniMap1.SetZoom(UniTrackBar1.Position);
        ShowZoom();
    };
    UniSpinEdit1.SetBounds(160, 40, 40, 24);
    UniSpinEdit1.AllowDecimals = false;
    UniSpinEdit1.DecimalPrecision = 0;
    UniSpinEdit1.AllowNegative = false;
    UniSpinEdit1.MaxLength = 2;
    UniSpinEdit1.OnChange = [this] {
        UniMap1.SetZoom(int(UniSpinEdit1.Value()));
        ShowZoom();
    };
    const struct {
        ui::TUniButton* button;
        const char* caption;
        ui::TMapKind kind;
    } kinds[] = {{&btnHybrid, "Hybrid", ui::mkHybrid},
                 {&btnRoadmap, "Roadmap", ui::mkRoadmap},
                 {&btnSatellite, "Satellite", ui::mkSatellite},
                 {&btnTerrain, "Terrain", ui::mkTerrain}};
    for (int i = 0; i < 4; ++i) {
        // Two buttons per row: i = 3 gives x = 8 + 104 = 112 and y = 106 + 32 = 138.
        kinds[i].button->SetBounds(8 + (i % 2) * 104, 106 + (i / 2) * 32, 100, 28);
        kinds[i].button->Caption = kinds[i].caption;
        kinds[i].button->OnClick = [this, kind = kinds[i].kind] { ChooseKind(kind); };
    }

    ClientDataSet1.SetFields({"City", "Longitude", "latitude"});
    // The values follow the SetFields order, longitude before latitude, which is the reverse of
    // TCity.
    for (const TCity& c : kCities)
        ClientDataSet1.AppendRow({Variant(Bi(arabic, c.arabic, c.english)), Variant(c.longitude), Variant(c.latitude)});
    ClientDataSet1.SetReadOnly(true);
    UniDBGrid1.SetBounds(8, 176, 228, 250);
    UniDBGrid1.ReadOnly = true;
    UniDBGrid1.SetDataSource(&ClientDataSet1);
    UniDBGrid1.AddColumn("City", "City", 92);
    // The format shortens the display alone; the row keeps the full value, which CityRowChange
    // uses to centre the map.
    UniDBGrid1.AddColumn("Longitude", "Longitude", 64).DisplayFormat = "0.####";
    UniDBGrid1.AddColumn("latitude", "Latitude", 64).DisplayFormat = "0.####";
    UniDBGrid1.OnSelect = [this] { CityRowChange(); };

    UniLabel1.Align = ui::alBottom;
    UniLabel1.Height = 24;

    UniMap1.Align = ui::alClient;
    UniMap1.SetTiles(ReadMapTiles());
    UniMap1.OnMapClick = [this](double, double, const std::string& lat, const std::string& lng) { MapClick(lat, lng); };
    UniMap1.OnViewChange = [this] { ShowZoom(); };
    UniMap1.OnRejectedClick = [](const std::string& why) { WriteAppLog(why); };
    // HasKind depends on the tiles, so SetTiles has to come first.
    for (const auto& k : kinds) k.button->Enabled = UniMap1.HasKind(k.kind);
    ChooseKind(UniMap1.Kind());
    InitUniForm(*this, Setup);

    // The map's state lives here, so the first city is shown at once (no wait for a
    // browser-side map to exist).
    UniDBGrid1.SetRow(0);
    // Called directly, so that the starting point does not depend on SetRow raising OnSelect.
    CityRowChange();
}

void TUniMiscellaneousGoogleMaps::CityRowChange() {
    const int row = ClientDataSet1.CurrentRow();
    if (row < 0) return;
    const Variant lat = ClientDataSet1.Get(row, "latitude"), lng = ClientDataSet1.Get(row, "Longitude");
    // The map gets the full numbers, while SetPoint gets rounded texts: Riyadh is centred at
    // 24.774265 but returned as "24.7743". Each city choice also sets the zoom back to kCityZoom.
    UniMap1.SetCenter(lat.AsFloat(), lng.AsFloat());
    UniMap1.SetZoom(kCityZoom);
    UniMap1.SetMarker(lat.AsFloat(), lng.AsFloat());
    ShowZoom();
    SetPoint(VarCurrText(lat), VarCurrText(lng));
}

// The numbers are parsed just to place the marker. The texts are kept as they came, so a click
// returns all its digits, unlike a city's four decimals, and neither centre nor zoom is set.
void TUniMiscellaneousGoogleMaps::MapClick(const std::string& latText, const std::string& lngText) {
    double lat = 0, lng = 0;
    ui::ParseCoordinate(latText, 90, lat);
    ui::ParseCoordinate(lngText, 180, lng);
    UniMap1.SetMarker(lat, lng);
    SetPoint(latText, lngText);
}

void TUniMiscellaneousGoogleMaps::SetPoint(const std::string& lat, const std::string& lng) {
    UniLabel1.Caption = "Latitude: " + lat + ",  Longitude: " + lng;
    CurrentLatitude = lat;
    CurrentLongitude = lng;
}

void TUniMiscellaneousGoogleMaps::ShowZoom() {
    UniSpinEdit1.SetValue(UniMap1.Zoom());
    UniTrackBar1.Position = UniMap1.Zoom();
}

// When the map refuses the type, the buttons keep their state, so the bold one still matches the
// type in force.
void TUniMiscellaneousGoogleMaps::ChooseKind(ui::TMapKind kind) {
    if (!UniMap1.SetKind(kind)) return;
    // The button of the type in force shows pressed.
    for (auto [button, k] : {std::pair{&btnHybrid, ui::mkHybrid},
                             {&btnRoadmap, ui::mkRoadmap},
                             {&btnSatellite, ui::mkSatellite},
                             {&btnTerrain, ui::mkTerrain}})
        button->FontBold = k == kind;
}

// Without a current session, or when making or opening the form throws, the callback is not run;
// the second case is logged.
void ShowMapPicker(std::function<void(TUniMiscellaneousGoogleMaps& form, ui::TModalResult result)> callback) {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) return;
    try {
        TUniMiscellaneousGoogleMaps& form = session->Form<TUniMiscellaneousGoogleMaps>();
        form.btnOk.SetFocus();  // Enter and Escape reach the dialog at once
        // The callback is moved into the handler because it has to last until the user answers. An
        // empty one is allowed.
        form.ShowModal([&form, callback = std::move(callback)](ui::TModalResult r) {
            if (callback) callback(form, r);
        });
    } catch (const std::exception& e) {
        WriteAppLog(std::string("ShowMapPicker: ") + e.what());
    }
}

}  // namespace tallyra
