// Pictures: decoding the common file formats into one in-memory bitmap, scaling it, and
// writing it back out. Every picture the system handles (item photos, logos, report
// images, camera uploads) passes through here as a `Bitmap` of 8-bit RGBA pixels, rows
// top to bottom, so the callers never meet a codec library.
//
// Contract: decoding reads the format from the bytes themselves (the file name's
// extension is not trusted); anything unreadable, truncated or too large throws
// `ImageError` with a short English reason. Nothing here keeps state between calls, so
// sessions on parallel threads may decode and encode at the same time; only the decoding
// itself is metered process-wide (see DecodeLimits), so that many visitors opening large
// pictures at once cannot take the machine's memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace image {

class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The picture may be fine, but too many are being decoded at once (see DecodeLimits).
class ImageBusy : public ImageError {
public:
    using ImageError::ImageError;
};

// 8-bit RGBA, not premultiplied, rows top to bottom without padding.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Bitmap() = default;
    Bitmap(int w, int h);  // filled with opaque white

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (std::size_t(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
};

enum class Format { Unknown, Jpeg, Png, Gif, Bmp, Tiff };

// Pictures larger than this many pixels are refused before anything is allocated, so a
// damaged or hostile header cannot make us reserve gigabytes.
inline constexpr std::int64_t kMaxPixels = 100'000'000;

// Decoders running at once, all threads together: at most atOnce of them, and at most
// `pixels` pixels held by them together (a picture counts its width by height; a format
// whose decoder keeps a second copy counts twice). A decode that cannot start within
// `wait` is refused with ImageError rather than left waiting without end.
struct DecodeLimits {
    int atOnce = 0;                        // 0: the machine's hardware threads
    std::int64_t pixels = 2 * kMaxPixels;  // about 800 MB of pixels
    std::chrono::milliseconds wait{10'000};
};
// The limits in force for the whole process (tests and benchmarks set their own).
void SetDecodeLimits(const DecodeLimits& limits);
DecodeLimits GetDecodeLimits();

Format DetectFormat(std::span<const std::uint8_t> bytes);
// ".jpg", ".jpeg", ".png", ".gif", ".bmp", ".tif", ".tiff" (any case); Unknown otherwise.
Format FormatFromFileName(std::string_view fileName);

Bitmap Decode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);  // throws ImageError
Bitmap LoadFile(const std::string& path);

struct EncodeOptions {
    int jpegQuality = 90;     // 1..100
    bool monochrome = false;  // one bit per pixel where the format allows it
    int pixelsPerInch = 96;   // recorded where the format has a field for it
};

// The bytes of a picture file in the given format; throws for Unknown.
std::vector<std::uint8_t> Encode(const Bitmap& bitmap, Format format, const EncodeOptions& options = {});
// Writes through a neighbouring temporary file and renames it, so a reader never sees
// half a picture.
void SaveFile(const Bitmap& bitmap, const std::string& path, Format format, const EncodeOptions& options = {});

// Stretches (or shrinks) to exactly width by height pixels, bilinear, alpha kept.
Bitmap Scale(const Bitmap& source, int width, int height);

// How a picture is fitted into a box of width by height pixels: stretched over the whole box,
// or as large as fits inside it with its proportions kept. A picture is never enlarged: the
// browser stretches a small one itself.
enum class Fit { Stretch, KeepAspect };
// The size the picture of sourceWidth by sourceHeight takes in the box.
void FittedSize(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, Fit fit, int& width, int& height);
// Shrinks by averaging (no pixel of a large picture is skipped, so fine patterns do not turn
// into noise), to the fitted size.
Bitmap ShrinkToFit(const Bitmap& source, int boxWidth, int boxHeight, Fit fit);
// Decodes and shrinks to fit the box in one step; a large JPEG is decoded at a half, quarter
// or eighth of its size directly, so a photo of tens of megapixels costs little memory.
Bitmap DecodeToFit(std::span<const std::uint8_t> bytes, int boxWidth, int boxHeight, Fit fit);
// True when some pixel is not fully opaque.
bool HasTransparency(const Bitmap& bitmap);

// Every pixel black or white (opaque), as a 1-bit picture shows it.
Bitmap ToMonochrome(const Bitmap& source);

}  // namespace image
