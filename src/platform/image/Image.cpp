/*
 * Recognises a picture's format from its first bytes, hands it to the matching codec, and scales
 * or saves the resulting bitmap. Codecs call back into the size check and the decode turn defined
 * here: a turn waits on one process-wide gate, which counts running decoders and their pixels, and
 * gives its share back when destroyed. Shrinking works out the fitted size, halves by averaging
 * while it can, and leaves the remainder to the bilinear scaler. Apart from the gate and its
 * limits, the functions share no state.
 */
#include "platform/image/Image.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/image/ImageCodecs.h"
#include "platform/rtl/StreamBytes.h"

namespace image {

// The check runs before the allocation, so a zero, negative or excessive size throws without
// reserving memory.
Bitmap::Bitmap(int w, int h) : width(w), height(h) {
    detail::CheckDimensions(w, h);
    rgba.assign(std::size_t(w) * h * 4, 0xFF);
}

// Both sides must be positive before the product is formed, or two negative ones would pass as a
// valid area. The limit itself is allowed: 10000 by 10000 is accepted.
void detail::CheckDimensions(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) throw ImageError("picture has no pixels");
    if (width * height > kMaxPixels) throw ImageError("picture is too large");
}

namespace {

// The decoders running now and the pixels they hold, against the limits in force.
struct DecodeGate {
    // Guards limits, running and pixels; hold it for every access to them.
    std::mutex lock;
    // Notified when a decoder finishes or the limits change, the two events that can let a waiting
    // decoder start.
    std::condition_variable turnFreed;
    DecodeLimits limits;
    int running = 0;
    std::int64_t pixels = 0;

    // Call with the lock held, as it reads limits. hardware_concurrency may return 0 when the
    // number is unknown, so at least one decoder is allowed.
    int AtOnce() const {
        return limits.atOnce > 0 ? limits.atOnce : std::max(1, int(std::thread::hardware_concurrency()));
    }
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive together.
DecodeGate& Gate() {
    static DecodeGate gate;
    return gate;
}

}  // namespace

// Decoders already running keep their turns even if the new limits are lower. Waiting ones are
// woken to test again, since higher limits may now admit them.
void SetDecodeLimits(const DecodeLimits& limits) {
    DecodeGate& g = Gate();
    {
        std::lock_guard guard(g.lock);
        g.limits = limits;
    }
    g.turnFreed.notify_all();
}

DecodeLimits GetDecodeLimits() {
    DecodeGate& g = Gate();
    std::lock_guard guard(g.lock);
    return g.limits;
}

// Blocks until the picture fits beside those being decoded, then books its pixels. When it throws,
// nothing has been booked, and the destructor does not run for an object that was never
// constructed. A thread should not take a second turn while holding one: with atOnce at 1 it would
// wait for itself until the time ran out.
detail::DecodeTurn::DecodeTurn(std::int64_t pixels) : pixels_(pixels) {
    DecodeGate& g = Gate();
    std::unique_lock guard(g.lock);
    // A picture over the whole allowance could not start even alone, so it is refused at once
    // instead of waiting.
    if (pixels > g.limits.pixels) throw ImageError("picture is too large");
    // With the default allowance of 200 million pixels, two pictures of 100 million fit together
    // and a third waits.
    auto fits = [&] { return g.running < g.AtOnce() && g.pixels + pixels <= g.limits.pixels; };
    // The condition is tested before any waiting and again after each wake-up, with the lock held.
    // Waiters are not queued, so a small picture may start ahead of a large one that came earlier.
    if (!g.turnFreed.wait_for(guard, g.limits.wait, fits))
        throw ImageBusy("too many pictures are being read at once; try again shortly");
    ++g.running;
    g.pixels += pixels;
}

detail::DecodeTurn::~DecodeTurn() {
    DecodeGate& g = Gate();
    {
        std::lock_guard guard(g.lock);
        --g.running;
        g.pixels -= pixels_;
    }
    // Wakes every waiter, because they need different amounts: a single one woken might still not
    // fit while another would.
    g.turnFreed.notify_all();
}

Format DetectFormat(std::span<const std::uint8_t> b) {
    // The length is compared first, so input shorter than a signature, even empty input, simply
    // does not match.
    auto starts = [&](std::initializer_list<std::uint8_t> sig) {
        return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
    };
    if (starts({0xFF, 0xD8, 0xFF})) return Format::Jpeg;
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return Format::Png;
    // Four bytes are enough for both GIF versions, 87a and 89a.
    if (starts({'G', 'I', 'F', '8'})) return Format::Gif;
    if (starts({'B', 'M'})) return Format::Bmp;
    // The two byte orders of TIFF, with the number 42 stored low byte first or high byte first.
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return Format::Tiff;
    return Format::Unknown;
}

Format FormatFromFileName(std::string_view name) {
    // Only the part after the last dot counts, so "a.png.gif" is a GIF.
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return Format::Unknown;
    std::string ext(name.substr(dot + 1));
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII letters;
    // hence the cast.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return Format::Jpeg;
    if (ext == "png") return Format::Png;
    if (ext == "gif") return Format::Gif;
    if (ext == "bmp" || ext == "dib") return Format::Bmp;
    if (ext == "tif" || ext == "tiff") return Format::Tiff;
    return Format::Unknown;
}

Bitmap Decode(std::span<const std::uint8_t> bytes) {
    switch (DetectFormat(bytes)) {
        case Format::Jpeg:
            return detail::DecodeJpeg(bytes);
        case Format::Png:
            return detail::DecodePng(bytes);
        case Format::Gif:
            return detail::DecodeGif(bytes);
        case Format::Bmp:
            return detail::DecodeBmp(bytes);
        case Format::Tiff:
            return detail::DecodeTiff(bytes);
        default:
            throw ImageError("unknown picture format");
    }
}

std::vector<std::uint8_t> Encode(const Bitmap& bitmap, Format format, const EncodeOptions& options) {
    if (bitmap.empty()) throw ImageError("nothing to write");
    switch (format) {
        case Format::Jpeg:
            return detail::EncodeJpeg(bitmap, options);
        case Format::Png:
            return detail::EncodePng(bitmap, options);
        case Format::Gif:
            return detail::EncodeGif(bitmap, options);
        case Format::Bmp:
            return detail::EncodeBmp(bitmap, options);
        case Format::Tiff:
            return detail::EncodeTiff(bitmap, options);
        default:
            throw ImageError("cannot write this picture format");
    }
}

void SaveFile(const Bitmap& bitmap, const std::string& path, Format format, const EncodeOptions& options) {
    // Encoding comes first, so a picture that cannot be encoded leaves the disk untouched.
    std::vector<std::uint8_t> bytes = Encode(bitmap, format, options);
    // The temporary file sits in the target's own directory, which lets the rename replace the
    // name without copying data.
    std::filesystem::path target(path), temp(path + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closed explicitly so that an error in the final flush shows in the stream state tested
        // next; the destructor would hide it. A failed open or write is caught by the same test.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw ImageError("cannot write " + path);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        // The overload with an error code does not throw, so the caller gets the ImageError below
        // even if the removal fails.
        std::filesystem::remove(temp, ec);
        throw ImageError("cannot write " + path);
    }
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImageError("cannot open " + path);
    std::vector<std::uint8_t> bytes = tallyra::ReadStreamBytes(in, path);
    if (in.bad()) throw ImageError("cannot read " + path);
    return bytes;
}

Bitmap LoadFile(const std::string& path) { return Decode(ReadFileBytes(path)); }

// Each output pixel blends the four source pixels around its centre, first across, then down.
// Since it looks at no more than two per direction, shrinking below half would skip pixels;
// ShrinkToFit therefore halves first. A target size that is not positive throws in the Bitmap
// constructor, before the divisions.
Bitmap Scale(const Bitmap& src, int width, int height) {
    if (src.empty()) throw ImageError("nothing to scale");
    Bitmap out(width, height);
    // Sample at pixel centres so that a 1:1 scale copies the picture unchanged.
    const double sx = double(src.width) / width, sy = double(src.height) / height;
    for (int y = 0; y < height; ++y) {
        // Going from 4 rows to 2, row 0 samples at 0.5 * 2 - 0.5 = 0.5, midway between source rows
        // 0 and 1. The clamp matters when enlarging, where the first centre falls at a negative
        // position.
        double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(src.height - 1));
        // On the last row both neighbours are the same row, which keeps the read inside the
        // picture.
        int y0 = int(fy), y1 = std::min(y0 + 1, src.height - 1);
        double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(src.width - 1));
            int x0 = int(fx), x1 = std::min(x0 + 1, src.width - 1);
            double wx = fx - x0;
            const std::uint8_t *a = src.pixel(x0, y0), *b = src.pixel(x1, y0);
            const std::uint8_t *c = src.pixel(x0, y1), *d = src.pixel(x1, y1);
            std::uint8_t* o = out.pixel(x, y);
            for (int k = 0; k < 4; ++k) {
                double top = a[k] + (b[k] - a[k]) * wx, bottom = c[k] + (d[k] - c[k]) * wx;
                o[k] = std::uint8_t(std::lround(top + (bottom - top) * wy));
            }
        }
    }
    return out;
}

void FittedSize(int sw, int sh, int bw, int bh, Fit fit, int& w, int& h) {
    bw = std::max(bw, 1), bh = std::max(bh, 1);
    if (fit == Fit::Stretch) {
        // Each side is cut to the box separately, so the proportions may change but neither side
        // grows.
        w = std::min(sw, bw), h = std::min(sh, bh);
        return;
    }
    w = sw, h = sh;
    if (sw <= bw && sh <= bh) return;
    // The side that meets its edge of the box first decides the scale.
    if (std::int64_t(sw) * bh >= std::int64_t(sh) * bw) {
        w = bw;
        // Adding half the divisor rounds to nearest: (3000 * 800 + 2000) / 4000 = 600. A very flat
        // picture would round to 0, so at least one row is kept.
        h = int(std::max<std::int64_t>(1, (std::int64_t(sh) * bw + sw / 2) / sw));
    } else {
        h = bh;
        w = int(std::max<std::int64_t>(1, (std::int64_t(sw) * bh + sh / 2) / sh));
    }
}

namespace {

// Half the size in each direction that allows it, each new pixel the mean of the two or
// four it covers (alpha-weighted, so transparent pixels lend no colour).
Bitmap Halve(const Bitmap& src, bool across, bool down) {
    const int fx = across ? 2 : 1, fy = down ? 2 : 1;
    Bitmap out(src.width / fx, src.height / fy);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < fy; ++dy)
                for (int dx = 0; dx < fx; ++dx) {
                    const std::uint8_t* p = src.pixel(x * fx + dx, y * fy + dy);
                    for (int c = 0; c < 3; ++c) sum[c] += std::uint32_t(p[c]) * p[3];
                    sum[3] += p[3];
                }
            std::uint8_t* o = out.pixel(x, y);
            // Dividing by the summed alpha undoes the weighting: one opaque pixel of value 200
            // among three transparent ones gives 51000 / 255 = 200, while its alpha averages to
            // 64. With no alpha at all the colour is set to 0, avoiding a division by zero.
            for (int c = 0; c < 3; ++c) o[c] = sum[3] ? std::uint8_t((sum[c] + sum[3] / 2) / sum[3]) : 0;
            o[3] = std::uint8_t((sum[3] + fx * fy / 2) / (fx * fy));
        }
    return out;
}

}  // namespace

Bitmap ShrinkToFit(const Bitmap& source, int boxWidth, int boxHeight, Fit fit) {
    if (source.empty()) throw ImageError("nothing to scale");
    int w = 0, h = 0;
    FittedSize(source.width, source.height, boxWidth, boxHeight, fit, w, h);
    if (w == source.width && h == source.height) return source;
    Bitmap current;
    const Bitmap* at = &source;
    // Halving until one more halving would go below the target; the last step is bilinear
    // over at most twice the target, which skips no detail.
    for (;;) {
        // The sides are judged separately, so one may stop before the other. For a width of 1000
        // and a target of 200 the steps are 500 and 250; Scale does the rest.
        bool across = at->width >= 2 * w, down = at->height >= 2 * h;
        if (!across && !down) break;
        // Halve returns a new bitmap before the assignment replaces current, so it is safe for at
        // to point to current here.
        current = Halve(*at, across, down);
        at = &current;
    }
    if (at->width == w && at->height == h) return at == &source ? source : std::move(current);
    return Scale(*at, w, h);
}

// Only the JPEG decoder is given the box; other formats are decoded at full size. ShrinkToFit then
// brings either result to its final size.
Bitmap DecodeToFit(std::span<const std::uint8_t> bytes, int boxWidth, int boxHeight, Fit fit) {
    Bitmap decoded =
        DetectFormat(bytes) == Format::Jpeg ? detail::DecodeJpeg(bytes, boxWidth, boxHeight, fit) : Decode(bytes);
    return ShrinkToFit(decoded, boxWidth, boxHeight, fit);
}

bool HasTransparency(const Bitmap& bitmap) {
    // Starts at the first alpha byte and steps a whole pixel, stopping at the first that is not
    // 255. An empty bitmap gives false.
    for (std::size_t i = 3; i < bitmap.rgba.size(); i += 4)
        if (bitmap.rgba[i] != 255) return true;
    return false;
}

Bitmap ToMonochrome(const Bitmap& src) {
    Bitmap out = src;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        // Uses the same test as the monochrome BMP and GIF encoders, so the result shows the
        // pixels they would write.
        std::uint8_t v = detail::IsLightPixel(src.rgba.data() + i) ? 255 : 0;
        out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = v;
        out.rgba[i + 3] = 255;
    }
    return out;
}

}  // namespace image
