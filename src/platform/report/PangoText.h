#pragma once
// Text layout with pango, shared by the band engine (heights of growing texts) and the
// PDF writer, so both break lines alike. Fontconfig is set up once per process; every
// thread has its own pango font map.
#include <cairo.h>

#include <string>

#include "platform/report/PageModel.h"

namespace tallyra::report {

// The font family list of a text: the object's own, else Noto Sans Arabic (its UI cut)
// for right-to-left texts and Noto Sans otherwise (each falling back to the other).
std::string FontFamilies(const FontSpec& font, bool rtl);
// The height in pixels the box's text needs at its width: its designed height, and one
// line's height more for every line the text wraps onto.
double MeasureTextHeight(const Box& box);
// The extent in pixels of the box's text as it is laid out in the box (wrapped at the
// box's width when the box wraps): the width of its widest line and the height of all its
// lines. A caption fits its box when this extent, with the padding, lies within it.
Rect MeasureTextExtent(const Box& box);
// A figure (a number or a date alone in its box) never wraps: the box keeps it on one line,
// its type shrunk from its own size just enough for the whole figure to fit the box's width.
void FitFigureOnOneLine(Box& box);
// A text that wraps onto more lines than its box holds is never cut: its type is shrunk
// from its own size just enough for every line to fit the box's height. A text on one
// line is left as it is.
void FitWrappedTextInBox(Box& box);
// Draws the box's text on a context whose unit is one pixel at 96 dpi.
void DrawText(cairo_t* cr, const Box& box, const Rect& area);

}  // namespace tallyra::report
