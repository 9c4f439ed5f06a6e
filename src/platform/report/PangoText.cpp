#include "platform/report/PangoText.h"

#include <cmath>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <memory>
#include <mutex>

namespace tallyra::report {
namespace {

constexpr double kDpi = 96;

struct ThreadFonts {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;      // for measuring
    PangoContext* drawContext = nullptr;  // follows the PDF's transformation
    ThreadFonts() {
        static std::once_flag once;
        std::call_once(once, [] { FcInit(); });
        map = pango_cairo_font_map_new();
        context = pango_font_map_create_context(map);
        Configure(context);
        drawContext = pango_font_map_create_context(map);
        Configure(drawContext);
    }
    ~ThreadFonts() {
        g_object_unref(drawContext);
        g_object_unref(context);
        g_object_unref(map);
    }
    static void Configure(PangoContext* context) {
        pango_cairo_context_set_resolution(context, kDpi);
        // Unhinted metrics: a text measures the same as it draws in the PDF, at any scale.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
};

ThreadFonts& Fonts() {
    thread_local ThreadFonts fonts;
    return fonts;
}

// The text with its number spans wrapped in left-to-right isolates (U+2066 ... U+2069).
std::string IsolatedText(const Box& box) {
    if (!box.rtl || box.numberSpans.empty()) return box.text;
    std::string out;
    size_t at = 0;
    for (const auto& [start, length] : box.numberSpans) {
        if (start < at || start + length > box.text.size()) continue;
        out.append(box.text, at, start - at);
        out += "\u2066";
        out.append(box.text, start, length);
        out += "\u2069";
        at = start + length;
    }
    out.append(box.text, at, std::string::npos);
    return out;
}

using PangoLayoutPtr = std::unique_ptr<PangoLayout, void (*)(gpointer)>;

PangoLayoutPtr MakeLayout(PangoContext* context, const Box& box) {
    pango_context_set_base_dir(context, box.rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    PangoLayoutPtr layout(pango_layout_new(context), g_object_unref);
    PangoLayout* l = layout.get();
    pango_layout_set_auto_dir(l, FALSE);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, FontFamilies(box.font, box.rtl).c_str());
    pango_font_description_set_size(font, int(box.font.size * PANGO_SCALE));
    pango_font_description_set_weight(font, box.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, box.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(l, font);
    pango_font_description_free(font);
    const double width = std::max(1.0, box.bounds.width - 4);  // two pixels of padding each side
    if (box.wordWrap) {
        pango_layout_set_width(l, int(width * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(l, box.align == HAlign::Right    ? PANGO_ALIGN_RIGHT
                                      : box.align == HAlign::Center ? PANGO_ALIGN_CENTER
                                                                    : PANGO_ALIGN_LEFT);
    }
    const std::string text = IsolatedText(box);
    pango_layout_set_text(l, text.c_str(), int(text.size()));
    return layout;
}

}  // namespace

// The Arabic face is the UI cut of Noto Sans Arabic: the same letters with line metrics
// close to the Latin face's, so a line of either fits the row heights layouts are drawn
// with (a 10-point line in a 20-pixel row).
std::string FontFamilies(const FontSpec& font, bool rtl) {
    constexpr const char* arabic = "Noto Sans Arabic UI,Noto Sans Arabic";
    const std::string both = rtl ? std::string(arabic) + ",Noto Sans" : std::string("Noto Sans,") + arabic;
    return font.family.empty() ? both : font.family + "," + both;
}

double MeasureTextHeight(const Box& box) {
    PangoLayoutPtr layout = MakeLayout(Fonts().context, box);
    const int lines = pango_layout_get_line_count(layout.get());
    if (lines <= 1) return box.bounds.height;
    // Each further line adds one line's height to the designed box.
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return box.bounds.height + double(logical.height) / PANGO_SCALE / lines * (lines - 1);
}

Rect MeasureTextExtent(const Box& box) {
    PangoLayoutPtr layout = MakeLayout(Fonts().context, box);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {0, 0, double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

void FitFigureOnOneLine(Box& box) {
    box.wordWrap = false;
    const double room = std::max(1.0, box.bounds.width - 4);  // the padding MakeLayout keeps
    // The width of a line grows with its type size, so one proportional step comes close; a
    // few small steps more absorb what the glyphs' rounding leaves over.
    for (int step = 0; step < 8; ++step) {
        const double width = MeasureTextExtent(box).width;
        if (width <= room) return;
        box.font.size = std::max(1.0, box.font.size * room / width * (step == 0 ? 1.0 : 0.98));
    }
}

void FitWrappedTextInBox(Box& box) {
    const double room = std::max(1.0, box.bounds.height - 2);  // the padding DrawText keeps
    for (int step = 0; step < 12; ++step) {
        PangoLayoutPtr layout = MakeLayout(Fonts().context, box);
        if (pango_layout_get_line_count(layout.get()) <= 1) return;
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        const double height = double(logical.height) / PANGO_SCALE;
        if (height <= room) return;
        // Smaller type sets more words on a line as well as lower lines: the text's area
        // goes with the square of its size.
        box.font.size = std::max(1.0, box.font.size * std::sqrt(room / height) * (step == 0 ? 1.0 : 0.97));
    }
}

void DrawText(cairo_t* cr, const Box& box, const Rect& area) {
    PangoContext* context = Fonts().drawContext;
    pango_cairo_update_context(cr, context);
    {
        PangoLayoutPtr layout = MakeLayout(context, box);
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        const double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
        double x = area.left + 2, y = area.top + 1;
        if (!box.wordWrap) {  // a single line is placed by hand
            if (box.align == HAlign::Right)
                x = area.Right() - 2 - w;
            else if (box.align == HAlign::Center)
                x = area.left + (area.width - w) / 2;
        }
        if (box.valign == VAlign::Bottom)
            y = area.Bottom() - 1 - h;
        else if (box.valign == VAlign::Center)
            y = area.top + (area.height - h) / 2;
        cairo_save(cr);
        cairo_rectangle(cr, area.left, area.top, area.width, area.height);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, ((box.color >> 16) & 255) / 255.0, ((box.color >> 8) & 255) / 255.0,
                             (box.color & 255) / 255.0);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout.get());
        cairo_restore(cr);
    }
}

}  // namespace tallyra::report
