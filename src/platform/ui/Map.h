#pragma once
// A slippy map of raster tiles. Centre, zoom and map type are the widget's state on the
// server; the browser draws the tiles from the configured addresses and reports the user's
// clicks and moves. The server never sends the browser script: only these values.
//
//     map.SetTiles({.urls = {"https://tiles.example.com/{z}/{x}/{y}.png"}});
//     map.SetCenter(24.7743, 46.7386);  map.Zoom = 8;
//     map.OnMapClick = [this](double lat, double lng, const std::string& latText,
//                             const std::string& lngText) { ... };
#include <array>
#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace tallyra::ui {

enum TMapKind { mkRoadmap, mkHybrid, mkSatellite, mkTerrain };
inline constexpr int kMapKinds = 4;

struct TMapTiles {
    // One address template per kind ({z}/{x}/{y}, optionally {s} for sub-domains a, b, c);
    // a kind without one cannot be chosen.
    std::array<std::string, kMapKinds> urls{};
    std::string attribution{};
};

// The origin of a tile address template as a page policy source ("https://tiles.example.com",
// "https://*.tile.example.org" for a {s} sub-domain); empty when the template is not a plain
// http or https address.
std::string MapTileOrigin(const std::string& urlTemplate);

class TUniMap : public TUniControl {
public:
    static constexpr int kMaxZoom = 14;

    explicit TUniMap(TUniControl& parent, std::string name = {});

    void SetTiles(TMapTiles tiles);
    const TMapTiles& Tiles() const { return tiles_; }
    bool HasKind(TMapKind kind) const { return !tiles_.urls[kind].empty(); }

    double Latitude() const { return lat_; }
    double Longitude() const { return lng_; }
    // Latitude is held within the map's -85.05..85.05, longitude wrapped into -180..180.
    void SetCenter(double latitude, double longitude);
    // Moves the centre by screen pixels at the current zoom (positive: right and down).
    void PanBy(int dx, int dy);
    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);  // held within 0..kMaxZoom
    TMapKind Kind() const { return kind_; }
    // False (and no change) for a kind without a tile address.
    bool SetKind(TMapKind kind);
    // A pin on the map; cleared with ClearMarker.
    void SetMarker(double latitude, double longitude);
    void ClearMarker();

    // Shown over the map in place of tiles: when the current kind has no address, and when
    // the tiles cannot be loaded.
    Prop<std::string> NoAddressText{this};
    Prop<std::string> NoNetworkText{this};

    // A click on the map: the point, and its texts as the browser sent them.
    std::function<void(double lat, double lng, const std::string& latText, const std::string& lngText)> OnMapClick;
    // The user moved or zoomed the map in the browser.
    std::function<void()> OnViewChange;
    // A click whose point was not a latitude and longitude in range: ignored, and told here.
    std::function<void(const std::string& why)> OnRejectedClick;

protected:
    void Describe(TDescription& p) const override;
    bool ApplyValue(const nlohmann::json& value) override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;

private:
    TMapTiles tiles_;
    double lat_ = 0, lng_ = 0;
    int zoom_ = 1;
    TMapKind kind_ = mkRoadmap;
    bool marker_ = false;
    double markLat_ = 0, markLng_ = 0;
};

// A coordinate text as a browser writes a number: optional minus, digits, optional
// fraction, optional exponent; nothing else. False when it is not one or lies outside
// -limit..limit.
bool ParseCoordinate(const std::string& text, double limit, double& value);

}  // namespace tallyra::ui
