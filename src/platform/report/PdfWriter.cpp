/*
 * Draws laid-out pages into a PDF with cairo, one page at a time. The constructor opens the file,
 * each Add sizes a page, scales it from pixels to points, paints its boxes in list order and emits
 * it, and Finish closes the document; WritePdf runs that whole sequence for a prepared report.
 * Cairo reports trouble through a status rather than by throwing, so the surface's status is read
 * after opening, after each page and after finishing, and turned into an exception there.
 */
#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <stdexcept>

#include "platform/image/Image.h"
#include "platform/report/PangoText.h"
#include "platform/report/Writers.h"

namespace tallyra::report {
namespace {

// PDF surfaces measure in points, 72 to the inch, while boxes are in pixels, 96 to the inch: a
// page 400 px wide becomes 300 pt.
constexpr double kPointsPerPx = 72.0 / 96.0;

// The colour is read as 0xRRGGBB and the top byte is ignored: 0xFF8000 gives red 1.0, green
// 128/255 and blue 0.
void SetColour(cairo_t* cr, uint32_t c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
}

// The chosen edges are gathered into one path and stroked once. Cairo centres a stroke on its
// path, so half the line's width falls outside the box's bounds.
void DrawBorders(cairo_t* cr, const Box& b) {
    if (!b.borders) return;
    SetColour(cr, b.color);
    cairo_set_line_width(cr, b.lineWidth);
    const Rect& r = b.bounds;
    auto edge = [cr](double x1, double y1, double x2, double y2) {
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
    };
    if (b.borders & kBorderLeft) edge(r.left, r.top, r.left, r.Bottom());
    if (b.borders & kBorderTop) edge(r.left, r.top, r.Right(), r.top);
    if (b.borders & kBorderRight) edge(r.Right(), r.top, r.Right(), r.Bottom());
    if (b.borders & kBorderBottom) edge(r.left, r.Bottom(), r.Right(), r.Bottom());
    cairo_stroke(cr);
}

void Fill(cairo_t* cr, const Box& b) {
    // The whole word is compared, so only 0xFFFFFFFF means no fill; 0x00FFFFFF is painted as
    // white.
    if (b.fill == 0xFFFFFFFF) return;
    SetColour(cr, b.fill);
    cairo_rectangle(cr, b.bounds.left, b.bounds.top, b.bounds.width, b.bounds.height);
    cairo_fill(cr);
}

// A picture file (PNG, JPEG, GIF, BMP, TIFF) as a cairo surface; null when it does not decode.
cairo_surface_t* PictureSurface(const std::string& file) {
    image::Bitmap bitmap;
    try {
        bitmap = image::LoadFile(file);
    } catch (const image::ImageError&) {
        // A null surface makes DrawPicture leave the box blank. Exceptions other than ImageError
        // pass through to the caller.
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo hands back an error surface here, not a null pointer, and it still has to be
        // released.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Writing pixels behind cairo's back needs this flush before and the mark_dirty call after, or
    // cairo may go on using what it had cached.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows are found by cairo's stride, which is in bytes, and the product is taken in size_t
        // so that a large picture does not overflow int.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < bitmap.width; ++x) {
            const uint8_t* p = bitmap.pixel(x, y);
            // The bitmap's bytes run red, green, blue, alpha. A red of 200 under alpha 128 is
            // stored as 200 * 128 / 255 = 100.
            const uint32_t a = p[3];
            // Cairo keeps premultiplied alpha in native-endian words.
            row[x] = a << 24 | (p[0] * a / 255) << 16 | (p[1] * a / 255) << 8 | (p[2] * a / 255);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void DrawPicture(cairo_t* cr, const Box& b) {
    // Owned here, so the early returns below release it too.
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> image(PictureSurface(b.text), cairo_surface_destroy);
    if (!image) return;
    const double w = cairo_image_surface_get_width(image.get()), h = cairo_image_surface_get_height(image.get());
    if (w <= 0 || h <= 0) return;
    // Scaled to fit the box, keeping its proportions, centred.
    const double scale = std::min(b.bounds.width / w, b.bounds.height / h);
    // The saved state keeps the picture's offset, scale and source from reaching the boxes drawn
    // after it.
    cairo_save(cr);
    // A 30x30 picture in an 80x40 box is scaled by 4/3 to 40x40, which leaves 20 on either side
    // and nothing above or below.
    cairo_translate(cr, b.bounds.left + (b.bounds.width - w * scale) / 2,
                    b.bounds.top + (b.bounds.height - h * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void DrawBox(cairo_t* cr, const Box& b) {
    switch (b.kind) {
        case BoxKind::Text:
            // Fill, then text, then borders: a later step paints over an earlier one, so the fill
            // must come first.
            Fill(cr, b);
            if (!b.text.empty()) DrawText(cr, b, b.bounds);
            DrawBorders(cr, b);
            break;
        case BoxKind::Line:
            SetColour(cr, b.color);
            cairo_set_line_width(cr, b.lineWidth);
            cairo_move_to(cr, b.bounds.left, b.bounds.top);
            cairo_line_to(cr, b.bounds.Right(), b.bounds.Bottom());
            cairo_stroke(cr);
            break;
        case BoxKind::Frame:
            Fill(cr, b);
            DrawBorders(cr, b);
            break;
        case BoxKind::Picture:
            DrawPicture(cr, b);
            break;
        case BoxKind::Barcode: {
            SetColour(cr, b.color);
            for (const Rect& r : b.bars) cairo_rectangle(cr, r.left, r.top, r.width, r.height);
            cairo_fill(cr);
            if (!b.text.empty()) {
                // The caption gets the strip between the lowest bar and the box's bottom: with
                // bars ending at 38 in a box from 0 to 50 it is 12 high. Without bars it gets the
                // whole box.
                double barsBottom = b.bounds.top;
                for (const Rect& r : b.bars) barsBottom = std::max(barsBottom, r.Bottom());
                Box caption = b;
                caption.align = HAlign::Center;
                caption.wordWrap = false;
                caption.numberSpans.clear();
                DrawText(cr, caption, {b.bounds.left, barsBottom, b.bounds.width, b.bounds.Bottom() - barsBottom});
            }
            break;
        }
    }
}

}  // namespace

// Members are destroyed in reverse order, so the context goes before the surface it draws on.
struct PdfPages::Cairo {
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface{nullptr, cairo_surface_destroy};
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr{nullptr, cairo_destroy};
};

PdfPages::PdfPages(const std::filesystem::path& file, const std::string& title)
    : file_(file), cairo_(std::make_unique<Cairo>()) {
    // Every page sets its own size before anything is drawn on it; A4 until then.
    cairo_->surface.reset(cairo_pdf_surface_create(file.c_str(), 595, 842));
    if (cairo_surface_status(cairo_->surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Can't write " + file.string());
    cairo_pdf_surface_set_metadata(cairo_->surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tallyra");
    if (!title.empty()) cairo_pdf_surface_set_metadata(cairo_->surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_->cr.reset(cairo_create(cairo_->surface.get()));
}

// Defined here because destroying the unique_ptr needs the complete Cairo type.
PdfPages::~PdfPages() = default;

void PdfPages::Add(const PageOut& page) {
    cairo_t* cr = cairo_->cr.get();
    // The size has to be set before anything is drawn on the page.
    cairo_pdf_surface_set_size(cairo_->surface.get(), page.width * kPointsPerPx, page.height * kPointsPerPx);
    // Without the save and restore the scale would build up from page to page: the second would be
    // drawn at 0.75 * 0.75 = 0.5625.
    cairo_save(cr);
    cairo_scale(cr, kPointsPerPx, kPointsPerPx);
    for (const Box& b : page.boxes) DrawBox(cr, b);
    cairo_restore(cr);
    cairo_show_page(cr);
    ++count_;
    // A surface keeps its error once it has one, so a single check after the page covers its boxes
    // as well.
    if (cairo_surface_status(cairo_->surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Can't write " + file_.string());
}

// Finishing writes out the end of the document, so a failure such as a full disk may show only in
// the check after it. No page can be added afterwards, as the context is gone.
void PdfPages::Finish() {
    cairo_->cr.reset();
    cairo_surface_finish(cairo_->surface.get());
    if (cairo_surface_status(cairo_->surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("Can't write " + file_.string());
}

void WritePdf(const PreparedReport& report, const std::filesystem::path& file) {
    PdfPages pdf(file, report.title);
    for (const PageOut& page : report.pages) pdf.Add(page);
    pdf.Finish();
}

}  // namespace tallyra::report
