#pragma once
// Barcodes as dark rectangles, from libzint's vector output, scaled into a box.
#include <string>
#include <vector>

#include "platform/report/Layout.h"

namespace tallyra::report {

struct BarcodeBars {
    std::vector<Rect> bars;  // relative to the box's top left corner
    std::string error;       // the symbology refused the data; no bars
};

BarcodeBars MakeBarcode(Symbology symbology, const std::string& data, double width, double height);

}  // namespace tallyra::report
