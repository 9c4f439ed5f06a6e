// TIFF through libtiff, in memory. Errors are collected per file through the open options
// rather than libtiff's process-wide handlers, so parallel sessions do not share them.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/image/ImageCodecs.h"

namespace image::detail {
namespace {

// Plays the part of the file for libtiff's callbacks, for reading and for writing. It also carries
// the error text, so each decode or encode has its own.
struct MemoryFile {
    std::vector<std::uint8_t> data;
    toff_t pos = 0;
    // The first error reported, empty while there is none.
    std::string error;
};

// Gives fewer bytes than asked near the end and 0 at or past it: with 10 bytes of data and pos 8,
// a request for 4 returns 2. The check on pos comes first because the sizes are unsigned and the
// subtraction would wrap.
tmsize_t Read(thandle_t h, void* to, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (f->pos >= f->data.size()) return 0;
    tmsize_t take = std::min<tmsize_t>(n, tmsize_t(f->data.size() - f->pos));
    std::memcpy(to, f->data.data() + f->pos, std::size_t(take));
    f->pos += toff_t(take);
    return take;
}
// Overwrites in place or grows the data as needed. Writing 4 bytes at pos 10 into 8 bytes makes it
// 14 long, with the skipped bytes 8 and 9 zero.
tmsize_t Write(thandle_t h, void* from, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (f->pos + toff_t(n) > f->data.size()) f->data.resize(std::size_t(f->pos + toff_t(n)));
    std::memcpy(f->data.data() + f->pos, from, std::size_t(n));
    f->pos += toff_t(n);
    return n;
}
// The position may go past the end; Read then returns 0 and Write fills the gap. A negative offset
// arrives as a huge unsigned value, and the addition wraps to the right place: 10 plus -4 is 6.
toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0;
    f->pos = base + off;
    return f->pos;
}
// Nothing to release: the MemoryFile belongs to the caller and its data must outlive TIFFClose.
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
// Zero means mapping is not available, so libtiff goes through Read instead.
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

// Keeps the first message, cut to 255 characters, and ignores later ones. Returning 1 tells
// libtiff the error is handled, so its process-wide handler is not called.
int OnError(TIFF*, void* user, const char*, const char* fmt, va_list args) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, args);
        f->error = text;
    }
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Opens the memory file with our error collection and an allocation ceiling.
TIFF* Open(MemoryFile& file, const char* mode) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, &file);
    // Four bytes for each of kMaxPixels pixels, the most that one RGBA picture within the limit
    // takes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxPixels) * 4);
    // libtiff keeps the address of file for its callbacks, so file must stay in place until
    // TIFFClose.
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, Read, Write, Seek, Close, Size, Map, Unmap, opts);
    // The options are needed only during the open call, whether it succeeded or not.
    TIFFOpenOptionsFree(opts);
    return tif;
}

[[noreturn]] void Fail(const MemoryFile& file) {
    throw ImageError("TIFF: " + (file.error.empty() ? std::string("damaged file") : file.error));
}

}  // namespace

// Lets libtiff convert whatever layout the file has into 32-bit pixels, then unpacks those into
// the bitmap's byte order.
Bitmap DecodeTiff(std::span<const std::uint8_t> bytes) {
    MemoryFile file;
    file.data.assign(bytes.begin(), bytes.end());
    // The m turns off memory mapping.
    TIFF* tif = Open(file, "rm");
    if (!tif) Fail(file);
    // Start at zero so that a file without these tags is refused as empty by CheckDimensions.
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    Bitmap out;
    try {
        CheckDimensions(w, h);
        // The reader's raster and the picture: two copies of the pixels.
        DecodeTurn turn(2 * std::int64_t(w) * h);
        std::vector<std::uint32_t> raster(std::size_t(w) * h);
        // Top-left orientation puts the first row first, as Bitmap has it; libtiff's plain variant
        // starts at the bottom.
        if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) Fail(file);
        out = Bitmap(int(w), int(h));
        for (std::size_t i = 0; i < raster.size(); ++i) {
            std::uint8_t* p = out.rgba.data() + i * 4;
            p[0] = TIFFGetR(raster[i]), p[1] = TIFFGetG(raster[i]), p[2] = TIFFGetB(raster[i]),
            p[3] = TIFFGetA(raster[i]);
        }
    } catch (...) {
        // Every throw from the block above, including Fail, passes here, so the handle is closed
        // once on either path.
        TIFFClose(tif);
        throw;
    }
    TIFFClose(tif);
    return out;
}

// Colour pictures as LZW-compressed RGBA; 1-bit pictures as CCITT group 4, white is zero,
// the way fax and document scanners store them.
std::vector<std::uint8_t> EncodeTiff(const Bitmap& bitmap, const EncodeOptions& options) {
    MemoryFile file;
    TIFF* tif = Open(file, "w");
    if (!tif) Fail(file);
    const bool mono = options.monochrome;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(bitmap.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(bitmap.height));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(options.pixelsPerInch));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(options.pixelsPerInch));
    if (mono) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // The whole picture becomes one strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(bitmap.height));
    } else {
        std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        // Declares the fourth sample as alpha that has not been multiplied into the colours.
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Set last because the default size is worked out from the width, sample and compression
        // tags above.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    }
    // One-bit rows are rounded up to whole bytes: 10 pixels take 2.
    std::vector<std::uint8_t> row(mono ? (std::size_t(bitmap.width) + 7) / 8 : std::size_t(bitmap.width) * 4);
    bool ok = true;
    for (int y = 0; ok && y < bitmap.height; ++y) {
        const std::uint8_t* src = bitmap.pixel(0, y);
        if (mono) {
            // Zero is white here, so just the dark pixels set a bit, leftmost in the highest: x =
            // 10 sets 0x20 in byte 1. Clearing also removes the previous row's bits and leaves the
            // padding white.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < bitmap.width; ++x)
                if (!IsLightPixel(src + std::size_t(x) * 4)) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        } else {
            std::memcpy(row.data(), src, row.size());
        }
        ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(tif);
    // Closed before the checks, so that errors reported while closing are counted too.
    TIFFClose(tif);
    if (!ok || !file.error.empty()) Fail(file);
    // A member of a local is not moved implicitly; without the move the whole file would be
    // copied.
    return std::move(file.data);
}

}  // namespace image::detail
