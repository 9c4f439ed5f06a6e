/*
 * Holds a tile map's centre, zoom and kind on the server and describes them to the browser. Server
 * code changes the view through the setters, which touch the widget; a drag or zoom in the browser
 * arrives through ApplyValue, which checks all three numbers before storing them. Clicks reach
 * HandleEvent as text and go on to OnMapClick once ParseCoordinate accepts both. Both ways of
 * moving the centre clamp latitude and wrap longitude, and PanBy relies on that.
 */
#include "platform/ui/Map.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/ui/SessionCore.h"

namespace tallyra::ui {
namespace {

// The square Web Mercator projection of raster tile maps: the world is 256 * 2^zoom
// pixels wide and high; latitudes beyond about 85.05 degrees are off the map.
constexpr double kMaxLatitude = 85.0511287798;
constexpr double kPi = 3.14159265358979323846;

double WorldSize(int zoom) { return 256.0 * std::pow(2.0, zoom); }

// Shifts by 180, takes the remainder and shifts back: 190 becomes 370, then 10, then -170. fmod
// keeps the sign of its argument, so -190 gives -10 and needs the extra 360 to end at 170. Exactly
// 180 comes out as -180.
double WrapLongitude(double lng) {
    double wrapped = std::fmod(lng + 180.0, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    return wrapped - 180.0;
}

}  // namespace

std::string MapTileOrigin(const std::string& url) {
    // scheme, then a host of letters, digits, dots and hyphens (or "{s}." first), an
    // optional port, then the path.
    static const std::regex origin(R"(^(https?)://(\{s\}\.)?([A-Za-z0-9][A-Za-z0-9.-]*)(:[0-9]{1,5})?(/.*)?$)");
    std::smatch m;
    // The whole text must match, so a blank, quote or semicolon in the host part gives an empty
    // result. The path is matched but left out of the origin.
    if (!std::regex_match(url, m, origin)) return {};
    return m[1].str() + "://" + (m[2].matched ? "*." : "") + m[3].str() + m[4].str();
}

bool ParseCoordinate(const std::string& text, double limit, double& value) {
    static const std::regex number(R"(^-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$)");
    // The pattern comes first because strtod alone would also take leading blanks, hex, NaN and
    // Infinity, and would stop quietly at trailing text.
    if (text.size() > 40 || !std::regex_match(text, number)) return false;
    double v = std::strtod(text.c_str(), nullptr);
    // 1e400 fits the pattern but overflows to infinity. The caller's value is written only after
    // this test.
    if (!std::isfinite(v) || v < -limit || v > limit) return false;
    value = v;
    return true;
}

TUniMap::TUniMap(TUniControl& parent, std::string name) : TUniControl(parent, "map", std::move(name)) {
    Width = 400;
    Height = 300;
}

void TUniMap::SetTiles(TMapTiles tiles) {
    tiles_ = std::move(tiles);
    // A kind that still has an address is kept; otherwise the first one in enum order that has an
    // address is taken. With none at all, kind_ stays and Describe sends an empty address.
    if (!HasKind(kind_))
        for (int k = 0; k < kMapKinds; ++k)
            if (HasKind(TMapKind(k))) {
                kind_ = TMapKind(k);
                break;
            }
    Touch();
}

void TUniMap::SetCenter(double latitude, double longitude) {
    // NaN would pass through the clamp and the wrap into the stored centre, so a non-finite point
    // leaves the view unchanged.
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return;
    lat_ = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    lng_ = WrapLongitude(longitude);
    Touch();
}

void TUniMap::PanBy(int dx, int dy) {
    const double size = WorldSize(zoom_);
    // The centre is projected to world pixels, shifted and projected back. The latitude clamp
    // keeps 1 - sinLat above zero, so the logarithm stays finite.
    const double sinLat = std::sin(lat_ * kPi / 180.0);
    double x = (lng_ + 180.0) / 360.0 * size + dx;
    double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * kPi)) * size + dy;
    // y grows southwards and stops at the map's edges; x may run past them, since SetCenter wraps
    // the longitude.
    y = std::clamp(y, 0.0, size);
    double lng = x / size * 360.0 - 180.0;
    double lat = 90.0 - 360.0 * std::atan(std::exp((y / size - 0.5) * 2 * kPi)) / kPi;
    SetCenter(lat, lng);
}

void TUniMap::SetZoom(int zoom) {
    zoom_ = std::clamp(zoom, 0, kMaxZoom);
    Touch();
}

bool TUniMap::SetKind(TMapKind kind) {
    // The range test must come before HasKind, which indexes the address array with the kind.
    if (kind < 0 || kind >= kMapKinds || !HasKind(kind)) return false;
    kind_ = kind;
    Touch();
    return true;
}

void TUniMap::SetMarker(double latitude, double longitude) {
    marker_ = true;
    markLat_ = latitude;
    markLng_ = longitude;
    Touch();
}

void TUniMap::ClearMarker() {
    marker_ = false;
    Touch();
}

void TUniMap::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["lat"] = lat_;
    p["lng"] = lng_;
    p["zoom"] = zoom_;
    p["maxzoom"] = kMaxZoom;
    p["tiles"] = tiles_.urls[kind_];
    p["attr"] = tiles_.attribution;
    p["noaddr"] = NoAddressText();
    p["nonet"] = NoNetworkText();
    // The braces build a two-element array, latitude first. After ClearMarker the member is
    // absent, and the difference sent to the browser carries null for it.
    if (marker_) p["mark"] = nlohmann::json{markLat_, markLng_};
}

// The view after the user dragged or zoomed the map: {lat, lng, zoom}.
bool TUniMap::ApplyValue(const nlohmann::json& value) {
    if (!value.is_object()) return false;
    auto lat = value.find("lat"), lng = value.find("lng"), zoom = value.find("zoom");
    if (lat == value.end() || lng == value.end() || zoom == value.end() || !lat->is_number() || !lng->is_number() ||
        !zoom->is_number_integer())
        return false;
    double la = lat->get<double>(), lo = lng->get<double>();
    int z = zoom->get<int>();
    if (!std::isfinite(la) || !std::isfinite(lo) || std::abs(la) > 90 || z < 0 || z > kMaxZoom) return false;
    lat_ = std::clamp(la, -kMaxLatitude, kMaxLatitude);
    lng_ = WrapLongitude(lo);
    zoom_ = z;
    // There is no Touch here: on true, ApplyValues records the new description as already sent, so
    // the view is not echoed back.
    return true;
}

bool TUniMap::HandlesEvent(std::string_view type) const { return type == "mapClick" || type == "view"; }

void TUniMap::HandleEvent(const detail::TUiEvent& event) {
    if (event.type == "view") {
        // RunEvent applies a request's values before its event, so the callback already reads the
        // new centre and zoom.
        if (OnViewChange) OnViewChange();
        return;
    }
    // Text gives an empty string for a missing or non-string field, which ParseCoordinate refuses,
    // so such a click is reported as rejected.
    const std::string latText = event.Text("lat"), lngText = event.Text("lng");
    double lat = 0, lng = 0;
    if (!ParseCoordinate(latText, 90, lat) || !ParseCoordinate(lngText, 180, lng)) {
        if (OnRejectedClick)
            OnRejectedClick("map click outside the map: lat=" + latText.substr(0, 40) +
                            " lng=" + lngText.substr(0, 40));
        return;
    }
    if (OnMapClick) OnMapClick(lat, lng, latText, lngText);
}

}  // namespace tallyra::ui
