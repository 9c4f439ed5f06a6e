#pragma once
// Where one member of an object's JSON text lies, as offsets from the object's first byte:
// its name (without quotes) from name to value - 2, its value from value to end. The
// description writer records them as it writes, so that what changed between two texts of
// a control is found without reading either text again.
#include <cstdint>
#include <vector>

namespace tallyra::ui {

struct TMemberSpan {
    uint32_t name, value, end;
};
using TMemberSpans = std::vector<TMemberSpan>;

}  // namespace tallyra::ui
