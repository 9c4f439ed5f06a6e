/*
 * Turns text into a barcode's dark rectangles: zint encodes the data as vector output, and
 * MakeBarcode scales each rectangle from symbol units into the caller's box. A refusal comes back
 * as text in error, with bars left empty.
 */
#include "platform/report/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace tallyra::report {

BarcodeBars MakeBarcode(Symbology symbology, const std::string& data, double width, double height) {
    BarcodeBars out;
    if (data.empty()) {
        out.error = "no data";
        return out;
    }
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        out.error = "out of memory";
        return out;
    }
    // Any symbology other than Ean13 and QrCode falls to Code 128.
    symbol->symbology = symbology == Symbology::Ean13    ? BARCODE_EANX
                        : symbology == Symbology::QrCode ? BARCODE_QRCODE
                                                         : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the report prints the text itself, in its own font
    const int rc =
        ZBarcode_Encode_and_Buffer_Vector(symbol.get(), (const unsigned char*)data.data(), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, for which zint still delivers a symbol.
    if (rc >= ZINT_ERROR) {
        out.error = symbol->errtxt;
        return out;
    }
    const zint_vector* v = symbol->vector;
    if (!v || v->width <= 0 || v->height <= 0) {
        out.error = "no symbol";
        return out;
    }
    // Two-dimensional symbols keep their square modules; linear ones fill the box.
    double sx = width / v->width, sy = height / v->height;
    double ox = 0;
    if (symbology == Symbology::QrCode) {
        // The smaller scale fits both ways: a 25 by 25 symbol in a 100 by 50 box gets 2, not 4,
        // and ox becomes 25.
        sx = sy = std::min(sx, sy);
        ox = (width - v->width * sx) / 2;
    }
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        out.bars.push_back({ox + r->x * sx, r->y * sy, r->width * sx, r->height * sy});
    return out;
}

}  // namespace tallyra::report
