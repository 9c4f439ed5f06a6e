#pragma once
// The map picker "Get My Location": the user clicks on the map or picks one of five
// preset cities; after OK the callback reads PickedLatitude and PickedLongitude as texts.
//
//     ShowMapPicker([this](TUniMiscellaneousGoogleMaps& f, ui::TModalResult r) {
//         if (r == ui::mrOk) edtLat.Text = f.PickedLatitude, edtLng.Text = f.PickedLongitude;
//     });
//
// The tiles come from the program ini file, section "Map": "TileUrl" (the road map, a
// {z}/{x}/{y} address), "HybridUrl", "SatelliteUrl", "TerrainUrl" (a type without an
// address cannot be chosen) and "Attribution".
#include <functional>
#include <string>

#include "common/FormSetup.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Map.h"
#include "platform/ui/TrackBar.h"
#include "platform/ui/Widgets.h"

namespace tallyra {

// The map settings of the program ini file.
ui::TMapTiles ReadMapTiles();

class TUniMiscellaneousGoogleMaps : public ui::TUniForm {
public:
    explicit TUniMiscellaneousGoogleMaps(ui::TUniSession& session);

    std::string PickedLatitude, PickedLongitude;    // the result, set on OK
    std::string CurrentLatitude, CurrentLongitude;  // the point chosen so far

    ui::TUniPanel FormCap{*this, "FormCap"};
    ui::TUniPanel ToolBar{*this, "ToolBar"};
    ui::TUniButton btnOk{ToolBar, "btnOk"}, btnCancel{ToolBar, "btnCancel"};
    ui::TUniPanel pnlSide{*this, "pnlSide"};
    ui::TUniButton btnLeft{pnlSide, "btnLeft"}, btnRight{pnlSide, "btnRight"};
    ui::TUniButton btnUp{pnlSide, "btnUp"}, btnDown{pnlSide, "btnDown"};
    ui::TUniTrackBar UniTrackBar1{pnlSide, "UniTrackBar1"};
    ui::TUniNumberEdit UniSpinEdit1{pnlSide, "UniSpinEdit1"};
    ui::TUniButton btnHybrid{pnlSide, "btnHybrid"}, btnRoadmap{pnlSide, "btnRoadmap"};
    ui::TUniButton btnSatellite{pnlSide, "btnSatellite"}, btnTerrain{pnlSide, "btnTerrain"};
    ui::TMemoryDataSource ClientDataSet1;
    ui::TUniDBGrid UniDBGrid1{pnlSide, "UniDBGrid1"};
    ui::TUniLabel UniLabel1{*this, "UniLabel1"};
    ui::TUniMap UniMap1{*this, "UniMap1"};

private:
    void CityRowChange();
    void MapClick(const std::string& latText, const std::string& lngText);
    void ShowZoom();
    void ChooseKind(ui::TMapKind kind);
    void SetPoint(const std::string& lat, const std::string& lng);

    static constexpr int kPanStep = 25;  // pixels
    static constexpr int kCityZoom = 8;
    TFormSetup Setup{*this};
};

// Opens the session's map picker; the callback runs after OK (mrOk) or Cancel (mrCancel).
void ShowMapPicker(std::function<void(TUniMiscellaneousGoogleMaps& form, ui::TModalResult result)> callback);

}  // namespace tallyra
