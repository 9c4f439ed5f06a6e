/*
 * Describes a slider's range, position and events to the browser, and takes a moved position back
 * once it is checked.
 */
#include "platform/ui/TrackBar.h"

#include <nlohmann/json.hpp>

#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

TUniTrackBar::TUniTrackBar(TUniControl& parent, std::string name) : TUniControl(parent, "trackbar", std::move(name)) {
    Height = 28;
}

void TUniTrackBar::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["min"] = int(Min);
    p["max"] = int(Max);
    p["pos"] = int(Position);
    if (Vertical) p["vertical"] = true;
    if (OnChange) p["change"] = true;
}

// A position outside Min..Max (a tampered browser) is refused.
bool TUniTrackBar::ApplyValue(const nlohmann::json& value) {
    auto it = value.find("pos");
    // A missing position, or one sent as a fraction such as 3.0, leaves the slider unchanged.
    if (it == value.end() || !it->is_number_integer()) return false;
    const int pos = it->get<int>();
    if (pos < Min || pos > Max) return false;
    Position = pos;
    return true;
}

// HandleEvent calls OnChange unchecked, so this must stay false while no handler is set.
bool TUniTrackBar::HandlesEvent(std::string_view type) const { return type == "change" && OnChange; }
void TUniTrackBar::HandleEvent(const detail::TUiEvent&) { OnChange(); }

}  // namespace tallyra::ui
